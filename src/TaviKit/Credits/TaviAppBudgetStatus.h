#pragma once

#include "TaviKit/Utilities/TaviJsonDecoder.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The spending budget of one app of the account, keyed by the app's name. Decoded leniently:
// only "app" is required, the other members are optional or default (spent 0, flags false),
// but a member that is present must have its JSON type.
struct TaviAppBudgetStatus
{
    QString app;                                       // "app"
    std::optional<double> dailyLimitCredits{};          // "daily_limit_credits"
    std::optional<double> monthlyLimitCredits{};        // "monthly_limit_credits"
    double spentTodayCredits = 0;                       // "spent_today_credits"
    double spentMonthCredits = 0;                       // "spent_month_credits"
    std::optional<double> dailyRatio{};                 // "daily_ratio"
    std::optional<double> monthlyRatio{};               // "monthly_ratio"
    bool nearLimit = false;                             // "near_limit"
    bool exceeded = false;                              // "exceeded"
    std::optional<double> lowBalanceThresholdCredits{}; // "low_balance_threshold_credits"

    bool operator==(const TaviAppBudgetStatus &) const = default;

    const QString &id() const { return app; }
    // The gateway's ratio when given; else spent / limit when the limit is above 0; else nothing.
    std::optional<double> effectiveDailyRatio() const;
    std::optional<double> effectiveMonthlyRatio() const;
    // A daily or monthly limit above 0.
    bool hasAnyLimit() const;

    // Throws TaviJSONDecodingError.
    static TaviAppBudgetStatus decode(const TaviJsonDecoder &json);
    // Absent optionals are left out; nothing when a number is not finite.
    std::optional<QByteArray> toJson() const;
};
