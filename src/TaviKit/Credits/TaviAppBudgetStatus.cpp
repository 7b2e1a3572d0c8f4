/*
 * Derives budget ratios and limit checks from a decoded budget record, and moves the record
 * between the gateway's JSON and bytes. decode reads each member by its key through
 * TaviJsonDecoder, and toJson writes the same keys back through TaviJsonObjectWriter. The two
 * ratio methods share one fallback rule.
 */
#include "TaviKit/Credits/TaviAppBudgetStatus.h"

#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

namespace {

// The gateway's ratio wins whenever it is present, even 0 or above 1, and only without it is a
// ratio computed. Example: no ratio, limit 500, spent 125 gives 0.25. A limit that is absent, 0,
// negative or NaN gives nothing, so there is never a division by zero.
std::optional<double> effectiveRatio(std::optional<double> ratio, std::optional<double> limit, double spent)
{
    if (ratio)
        return ratio;
    if (limit && *limit > 0) // NaN is not above 0
        return spent / *limit;
    return std::nullopt;
}

} // namespace

std::optional<double> TaviAppBudgetStatus::effectiveDailyRatio() const
{
    return effectiveRatio(dailyRatio, dailyLimitCredits, spentTodayCredits);
}

std::optional<double> TaviAppBudgetStatus::effectiveMonthlyRatio() const
{
    return effectiveRatio(monthlyRatio, monthlyLimitCredits, spentMonthCredits);
}

bool TaviAppBudgetStatus::hasAnyLimit() const
{
    // This is the same test as effectiveRatio's, so a record whose limits are all 0 or NaN reports
    // no limit.
    return (dailyLimitCredits && *dailyLimitCredits > 0) || (monthlyLimitCredits && *monthlyLimitCredits > 0);
}

TaviAppBudgetStatus TaviAppBudgetStatus::decode(const TaviJsonDecoder &json)
{
    TaviAppBudgetStatus budget;
    budget.app = json.string("app");
    budget.dailyLimitCredits = json.optionalNumber("daily_limit_credits");
    budget.monthlyLimitCredits = json.optionalNumber("monthly_limit_credits");
    // The spent amounts fall back to 0 so that computed ratios stay defined, while limits and
    // ratios keep their absence.
    budget.spentTodayCredits = json.optionalNumber("spent_today_credits").value_or(0);
    budget.spentMonthCredits = json.optionalNumber("spent_month_credits").value_or(0);
    budget.dailyRatio = json.optionalNumber("daily_ratio");
    budget.monthlyRatio = json.optionalNumber("monthly_ratio");
    budget.nearLimit = json.optionalBoolean("near_limit").value_or(false);
    budget.exceeded = json.optionalBoolean("exceeded").value_or(false);
    budget.lowBalanceThresholdCredits = json.optionalNumber("low_balance_threshold_credits");
    return budget;
}

std::optional<QByteArray> TaviAppBudgetStatus::toJson() const
{
    TaviJsonObjectWriter writer;
    writer.string("app", app)
        .number("daily_limit_credits", dailyLimitCredits)
        .number("monthly_limit_credits", monthlyLimitCredits)
        .number("spent_today_credits", spentTodayCredits)
        .number("spent_month_credits", spentMonthCredits)
        .number("daily_ratio", dailyRatio)
        .number("monthly_ratio", monthlyRatio)
        .boolean("near_limit", nearLimit)
        .boolean("exceeded", exceeded)
        .number("low_balance_threshold_credits", lowBalanceThresholdCredits);
    // finish() gives nothing when a number cannot be written, such as an infinite ratio, so the
    // caller learns that the record could not be encoded instead of getting partial text.
    return writer.finish();
}
