#pragma once

#include "TaviKit/Credits/TaviAppBudgetStatus.h"
#include "TaviKit/Credits/TaviBudgetWarning.h"
#include "TaviKit/Design/Credits/TaviBudgetSpendRow.h"
#include "TaviKit/Design/Credits/TaviCreditsNotice.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// How much of its spending caps the current app has used: a title with a badge, today's and this
// month's lines (or a line saying that no cap is set), and the gateway's budget warnings.
struct TaviBudgetSummaryView
{
    Q_GADGET
    QML_VALUE_TYPE(budgetSummaryView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool showBadge MEMBER showBadge)
    Q_PROPERTY(QString badgeText MEMBER badgeText)
    Q_PROPERTY(QColor badgeTint MEMBER badgeTint)
    Q_PROPERTY(QColor badgeFill MEMBER badgeFill)
    Q_PROPERTY(bool hasBudget MEMBER hasBudget)
    Q_PROPERTY(TaviBudgetSpendRow daily MEMBER daily)
    Q_PROPERTY(TaviBudgetSpendRow monthly MEMBER monthly)
    Q_PROPERTY(QString noBudgetText MEMBER noBudgetText)
    Q_PROPERTY(QList<TaviCreditsNotice> warnings MEMBER warnings)

public:
    QString title{};
    bool showBadge = false;
    QString badgeText{};
    QColor badgeTint{};
    QColor badgeFill{};
    bool hasBudget = false; // the two lines; else noBudgetText
    TaviBudgetSpendRow daily{};
    TaviBudgetSpendRow monthly{};
    QString noBudgetText{};
    QList<TaviCreditsNotice> warnings{};

    bool operator==(const TaviBudgetSummaryView &) const = default;

    static TaviBudgetSummaryView present(const QString &appName, const std::optional<TaviAppBudgetStatus> &budget,
                                         const QList<TaviBudgetWarning> &warnings, TaviLanguage language);
};
