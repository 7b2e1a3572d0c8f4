/*
 * Builds the budget summary view for one app from its optional budget status and the gateway
 * warnings, in English or Turkish. Warnings become notices whether or not a budget exists. With no
 * budget, only the title, the warnings and a no-cap sentence are filled, and hasBudget stays
 * false. With a budget, an exceeded or near-limit status adds a tinted badge, and
 * TaviBudgetSpendRow::present builds the daily and monthly lines from the status's spent amounts,
 * limits and effective ratios.
 */
#include "TaviKit/Design/Credits/TaviBudgetSummaryView.h"

#include "TaviKit/Design/Credits/TaviCreditsTone.h"
#include "TaviKit/Localization/TaviText.h"

namespace {

// A missing ratio counts as 0, so a line without a ratio never reaches its cap; 1.0 gives true and
// 0.99 gives false.
bool reachesCap(std::optional<double> ratio)
{
    return ratio.value_or(0) >= 1;
}

} // namespace

TaviBudgetSummaryView TaviBudgetSummaryView::present(const QString &appName,
                                                     const std::optional<TaviAppBudgetStatus> &budget,
                                                     const QList<TaviBudgetWarning> &warnings, TaviLanguage language)
{
    const auto t = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    TaviBudgetSummaryView view;
    view.title = appName + t(" Spending", " Harcaması");
    for (const TaviBudgetWarning &warning : warnings)
        view.warnings << TaviCreditsNotice::warning(warning);
    if (!budget) {
        view.noBudgetText = taviText(QStringLiteral("No spending cap configured for ") + appName + QStringLiteral(" yet."),
                                     appName + QStringLiteral(" için henüz harcama limiti tanımlanmadı."), language);
        return view;
    }
    // Exceeded wins over near-limit: with both true the badge is the danger "Cap Reached"; the
    // fill is the same tone at 0.16 opacity.
    if (budget->exceeded || budget->nearLimit) {
        const TaviCreditsTone tone = budget->exceeded ? TaviCreditsTone::danger : TaviCreditsTone::warning;
        view.showBadge = true;
        view.badgeText = budget->exceeded ? t("Cap Reached", "Limit Doldu") : t("Near Cap", "Limite Yakın");
        view.badgeTint = TaviCreditsTones::color(tone);
        view.badgeFill = TaviCreditsTones::color(tone, 0.16);
    }
    view.hasBudget = true;
    const std::optional<double> dailyRatio = budget->effectiveDailyRatio();
    const std::optional<double> monthlyRatio = budget->effectiveMonthlyRatio();
    // A line is marked exceeded only when the whole budget is exceeded and that line's own ratio
    // is at 1 or above. For example, an exceeded budget with a daily ratio of 0.4 and a monthly
    // ratio of 1.1 marks only the monthly line.
    view.daily = TaviBudgetSpendRow::present({.label = t("Today", "Bugün"),
                                              .spent = budget->spentTodayCredits,
                                              .limit = budget->dailyLimitCredits,
                                              .ratio = dailyRatio,
                                              .exceeded = budget->exceeded && reachesCap(dailyRatio)},
                                             language);
    view.monthly = TaviBudgetSpendRow::present({.label = t("This Month", "Bu Ay"),
                                                .spent = budget->spentMonthCredits,
                                                .limit = budget->monthlyLimitCredits,
                                                .ratio = monthlyRatio,
                                                .exceeded = budget->exceeded && reachesCap(monthlyRatio)},
                                               language);
    return view;
}
