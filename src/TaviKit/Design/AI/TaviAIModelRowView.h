#pragma once

#include "TaviKit/Design/AI/TaviAIModelChip.h"
#include "TaviKit/Design/AI/TaviUnifiedModelRowItem.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

// One row of the model list as shown: the name with the Recommended and Ready chips, the
// vendor, a check mark when it is the configured model, the summary, and the chips of price
// tier, memory need or size on disk, and vision and reasoning.
struct TaviAIModelRowView
{
    Q_GADGET
    QML_VALUE_TYPE(aiModelRowView)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString vendor MEMBER vendor)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QList<TaviAIModelChip> badges MEMBER badges)
    Q_PROPERTY(QList<TaviAIModelChip> chips MEMBER chips)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString id{};
    QString name{};
    QString vendor{};
    QString summary{}; // "" hides it
    QList<TaviAIModelChip> badges{}; // beside the name
    QList<TaviAIModelChip> chips{};  // under the summary
    bool selected = false;

    bool operator==(const TaviAIModelRowView &) const = default;

    static TaviAIModelRowView present(const TaviUnifiedModelRowItem &row, bool selected, TaviLanguage language,
                                      const QColor &accent);

    // "Free · Local", "Smart · Economical", "Credits / API", "Free", then the tier of the input
    // price per million tokens: up to 0.35 "Very Economical", 1.25 "Economical", 4 "Standard",
    // above "Premium" (a missing input price with a priced output counts as very economical).
    static QString priceTier(const TaviUnifiedModelRowItem &row, TaviLanguage language);
    // "8+ GB RAM" for a minimum of 7.5 GB (halves away from zero); none for a minimum that is
    // missing, not above 0, or too large to round to a whole number.
    static std::optional<QString> ramText(std::optional<double> minRamGb);
};

struct TaviAIModelRowViewList
{
    Q_GADGET
    QML_FOREIGN(QList<TaviAIModelRowView>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(TaviAIModelRowView)
};
