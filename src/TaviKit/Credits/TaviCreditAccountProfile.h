#pragma once

#include "TaviKit/Credits/TaviAppBudgetStatus.h"
#include "TaviKit/Credits/TaviBudgetWarning.h"
#include "TaviKit/Utilities/TaviJsonDecoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The signed-in account as the gateway's profile answer gives it; money in micros. Decoded
// leniently: no member is required, absent amounts are 0 (the balance: available + held), the
// credit unit is 1000 when absent and at least 1 when present, the portal is the default one;
// a member that is present must have its JSON type, and one bad budget or warning fails the
// whole profile. A balance that cannot be summed in 64 bits fails it too.
struct TaviCreditAccountProfile
{
    std::optional<QString> userId{};                            // "user_id"
    std::optional<QString> email{};                             // "email"
    std::optional<QString> name{};                              // "name"
    qint64 balanceMicros = 0;                                   // "balance_micros"
    qint64 heldMicros = 0;                                      // "held_micros"
    qint64 availableMicros = 0;                                 // "available_micros"
    qint64 creditUnitMicros = 1000;                             // "credit_unit_micros"
    bool lowBalance = false;                                    // "low_balance"
    QString portalUrl;                                          // "portal_url"
    std::optional<double> lowBalanceThresholdCredits{};         // "low_balance_threshold_credits"
    std::optional<QList<TaviAppBudgetStatus>> appBudgets{};     // "app_budgets"
    std::optional<TaviAppBudgetStatus> currentAppBudget{};      // "current_app_budget"
    std::optional<QList<TaviBudgetWarning>> budgetWarnings{};   // "budget_warnings"

    bool operator==(const TaviCreditAccountProfile &) const = default;

    // Micros divided by the credit unit (a unit below 1 counts as 1).
    double creditsAvailable() const;
    double creditsHeld() const;
    double availableUSD() const;

    // This profile with a live balance applied: the dollars when they convert to micros, else
    // the credits at this profile's unit; negative amounts become 0. The balance becomes the new
    // amount plus the held micros, the unit at least 1, and `lowBalance` true when the amount is
    // 0 or below the threshold (2000 credits when the profile names none). Nothing when neither
    // value converts, or when the new balance does not fit in 64 bits.
    std::optional<TaviCreditAccountProfile> withLiveBalance(std::optional<double> availableUSD,
                                                            std::optional<double> creditsAvailable) const;
    // The same, or this profile unchanged when nothing applies.
    TaviCreditAccountProfile updatingBalance(std::optional<double> availableUSD,
                                             std::optional<double> creditsAvailable) const;

    // Throws TaviJSONDecodingError.
    static TaviCreditAccountProfile decode(const TaviJsonDecoder &json);
    // Absent optionals are left out; nothing when a number is not finite.
    std::optional<QByteArray> toJson() const;
};
