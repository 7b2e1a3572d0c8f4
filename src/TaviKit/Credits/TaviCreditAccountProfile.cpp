/*
 * Converts the profile's micro amounts to credits and dollars, applies a live balance, and moves
 * the profile to and from JSON. Wherever the credit unit divides, it is raised to at least 1, so a
 * unit of 0 or below never divides by zero. withLiveBalance builds the changed copy through
 * withAmounts, and updatingBalance falls back to the unchanged profile when no update applies.
 * toJson nests each budget's and warning's own encoding and gives nothing when any budget cannot
 * be encoded.
 */
#include "TaviKit/Credits/TaviCreditAccountProfile.h"

#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Credits/TaviCreditsMicros.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

#include <algorithm>

namespace {

// This threshold is used only when the profile names none, and it is compared in credits, not
// micros.
constexpr double defaultLowBalanceThresholdCredits = 2000;

// `profile` with a new balance (the copy is taken here, by value, and handed back whole).
TaviCreditAccountProfile withAmounts(TaviCreditAccountProfile profile, qint64 available, qint64 balance, qint64 unit,
                                     bool low)
{
    profile.availableMicros = available;
    profile.balanceMicros = balance;
    profile.creditUnitMicros = unit;
    profile.lowBalance = low;
    return profile;
}

double unitOf(qint64 creditUnitMicros)
{
    // Example: a unit of 0 or -5 becomes 1, so the credit amounts then equal the micros.
    return double(std::max<qint64>(creditUnitMicros, 1));
}

} // namespace

double TaviCreditAccountProfile::creditsAvailable() const
{
    return double(availableMicros) / unitOf(creditUnitMicros);
}

double TaviCreditAccountProfile::creditsHeld() const
{
    return double(heldMicros) / unitOf(creditUnitMicros);
}

double TaviCreditAccountProfile::availableUSD() const
{
    // Dollars come straight from the micros, and the credit unit plays no part.
    return double(availableMicros) / double(TaviCreditsMicros::perUSD);
}

std::optional<TaviCreditAccountProfile> TaviCreditAccountProfile::withLiveBalance(
    std::optional<double> availableUSD, std::optional<double> creditsAvailable) const
{
    const qint64 unit = std::max<qint64>(creditUnitMicros, 1);
    std::optional<qint64> amount;
    if (availableUSD)
        amount = TaviCreditsMicros::fromReal(*availableUSD * double(TaviCreditsMicros::perUSD));
    // Credits are tried only when the dollar figure is absent or does not convert, so dollars win
    // when both are given.
    if (!amount && creditsAvailable)
        amount = TaviCreditsMicros::fromReal(*creditsAvailable * double(unit));
    if (!amount)
        return std::nullopt;
    // A negative amount is raised to 0 before summing. For example, -300 becomes 0, and the
    // balance then equals heldMicros.
    const qint64 available = std::max<qint64>(*amount, 0);
    const std::optional<qint64> balance = TaviCreditsMicros::sum(available, heldMicros);
    // When available plus held does not fit in 64 bits, the whole update is refused and no member
    // changes.
    if (!balance)
        return std::nullopt;

    const double threshold = lowBalanceThresholdCredits.value_or(defaultLowBalanceThresholdCredits);
    // A NaN threshold compares false.
    const bool low = available == 0 || double(available) / double(unit) < threshold;
    // The unit passed on is the raised one, so the result's unit is at least 1 even when this
    // profile's unit was not.
    return withAmounts(*this, available, *balance, unit, low);
}

TaviCreditAccountProfile TaviCreditAccountProfile::updatingBalance(std::optional<double> availableUSD,
                                                                   std::optional<double> creditsAvailable) const
{
    // If neither value converts, or the sum overflows, every member stays as it was.
    return withLiveBalance(availableUSD, creditsAvailable).value_or(*this);
}

TaviCreditAccountProfile TaviCreditAccountProfile::decode(const TaviJsonDecoder &json)
{
    TaviCreditAccountProfile profile;
    profile.userId = json.optionalString("user_id");
    profile.email = json.optionalString("email");
    profile.name = json.optionalString("name");
    profile.availableMicros = json.optionalInt64("available_micros").value_or(0);
    profile.heldMicros = json.optionalInt64("held_micros").value_or(0);
    // A stated balance is taken as given, even when it differs from available plus held. The
    // balance is derived only when it is absent.
    if (const std::optional<qint64> balance = json.optionalInt64("balance_micros")) {
        profile.balanceMicros = *balance;
    } else {
        const std::optional<qint64> sum = TaviCreditsMicros::sum(profile.availableMicros, profile.heldMicros);
        // The error names the balance_micros path, the member that could not be formed.
        if (!sum)
            throw TaviJSONDecodingError::dataCorrupted(json.pathOf("balance_micros"));
        profile.balanceMicros = *sum;
    }
    // An absent unit gives 1000, and a present unit of 0 or below becomes 1.
    profile.creditUnitMicros = std::max<qint64>(json.optionalInt64("credit_unit_micros").value_or(1000), 1);
    profile.lowBalance = json.optionalBoolean("low_balance").value_or(false);
    profile.portalUrl = json.optionalString("portal_url").value_or(TaviCreditsEndpoints::defaultPortalURL());
    profile.lowBalanceThresholdCredits = json.optionalNumber("low_balance_threshold_credits");
    // A bad element throws out of decode, so it fails the whole profile instead of being dropped.
    profile.appBudgets = json.optionalRecords("app_budgets", &TaviAppBudgetStatus::decode);
    profile.currentAppBudget = json.optionalRecord("current_app_budget", &TaviAppBudgetStatus::decode);
    profile.budgetWarnings = json.optionalRecords("budget_warnings", &TaviBudgetWarning::decode);
    return profile;
}

std::optional<QByteArray> TaviCreditAccountProfile::toJson() const
{
    TaviJsonObjectWriter writer;
    writer.string("user_id", userId)
        .string("email", email)
        .string("name", name)
        .integer("balance_micros", balanceMicros)
        .integer("held_micros", heldMicros)
        .integer("available_micros", availableMicros)
        .integer("credit_unit_micros", creditUnitMicros)
        .boolean("low_balance", lowBalance)
        .string("portal_url", portalUrl)
        .number("low_balance_threshold_credits", lowBalanceThresholdCredits);
    // An absent list is left out, and a present list is passed on even when it is empty.
    if (appBudgets) {
        QList<QByteArray> budgets;
        for (const TaviAppBudgetStatus &budget : *appBudgets) {
            const std::optional<QByteArray> text = budget.toJson();
            // One budget with a non-finite number fails the encoding of the whole profile, so no
            // partial list is written.
            if (!text)
                return std::nullopt;
            budgets << *text;
        }
        writer.objects("app_budgets", budgets);
    }
    if (currentAppBudget) {
        const std::optional<QByteArray> text = currentAppBudget->toJson();
        if (!text)
            return std::nullopt;
        writer.object("current_app_budget", *text);
    }
    if (budgetWarnings) {
        QList<QByteArray> warnings;
        for (const TaviBudgetWarning &warning : *budgetWarnings)
            warnings << warning.toJson();
        writer.objects("budget_warnings", warnings);
    }
    return writer.finish();
}
