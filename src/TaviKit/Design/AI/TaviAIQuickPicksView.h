#pragma once

#include "TaviKit/Design/AI/TaviAIQuickPickTileView.h"
#include "TaviKit/Design/AI/TaviUnifiedModelRowItem.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqml.h>

// The quick picks section: its title and hint, the capsule naming the active model, and up to
// four tiles (Auto, Fast & Economical, Most Capable, Free (Local)); a tile without a row is left
// out and the next ones move up.
struct TaviAIQuickPicksView
{
    Q_GADGET
    QML_VALUE_TYPE(aiQuickPicksView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString activeText MEMBER activeText)
    Q_PROPERTY(QList<TaviAIQuickPickTileView> tiles MEMBER tiles)

public:
    QString title{};
    QString subtitle{};
    QString activeText{}; // "Active: Brimstead Auto (Smart Cost Router)"
    QList<TaviAIQuickPickTileView> tiles{};

    bool operator==(const TaviAIQuickPicksView &) const = default;

    static TaviAIQuickPicksView present(const QList<TaviUnifiedModelRowItem> &rows, const QString &configuredModel,
                                        TaviLanguage language, const QColor &accent);
};
