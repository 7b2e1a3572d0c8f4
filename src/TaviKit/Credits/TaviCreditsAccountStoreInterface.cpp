/*
 * Computes the credits views' derived values and stores the published state. `healthStatus()`
 * builds on `currentAppBudget()` and `budgetWarnings()`, and all of them read the profile again on
 * every call, so nothing derived is cached. Each protected setter goes through `assign`, which
 * notifies without comparing old and new values. The setters for `isSignedIn` and `profile` also
 * emit `accountChanged`, the notify signal of every derived property.
 */
#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"

#include "TaviKit/Credits/TaviCreditsEndpoints.h"

#include <algorithm>

namespace {

// A budget ratio counts as a warning from this level up: 0.8 and 0.95 reach it, 0.79 does not.
constexpr double ratioWarningLevel = 0.8;

bool reachesWarningLevel(std::optional<double> ratio)
{
    // A missing ratio never reaches the level either.
    return ratio && *ratio >= ratioWarningLevel; // NaN never does
}

} // namespace

TaviCreditsAccountStoreInterface::TaviCreditsAccountStoreInterface(QObject *parent) : QObject(parent) {}

TaviCreditsAccountStoreInterface::~TaviCreditsAccountStoreInterface() = default;

QString TaviCreditsAccountStoreInterface::currentAppName() const
{
    // An app name the gateway sends empty is ignored, and the program's own name is used instead.
    if (m_profile && m_profile->currentAppBudget && !m_profile->currentAppBudget->app.isEmpty())
        return m_profile->currentAppBudget->app;
    return TaviCreditsEndpoints::currentAppName();
}

std::optional<TaviAppBudgetStatus> TaviCreditsAccountStoreInterface::currentAppBudget() const
{
    if (!m_profile)
        return std::nullopt;
    // A current budget sent by the gateway wins as it stands, even when its app differs from the
    // program's name.
    if (m_profile->currentAppBudget)
        return m_profile->currentAppBudget;
    if (!m_profile->appBudgets)
        return std::nullopt;
    const QString name = TaviCreditsEndpoints::currentAppName();
    // The match ignores letter case, so "quillon" matches "Quillon", and the first matching entry
    // in the gateway's list wins.
    const auto found = std::find_if(m_profile->appBudgets->cbegin(), m_profile->appBudgets->cend(),
                                    [&name](const TaviAppBudgetStatus &budget) {
                                        return budget.app.compare(name, Qt::CaseInsensitive) == 0;
                                    });
    if (found == m_profile->appBudgets->cend())
        return std::nullopt;
    return *found;
}

QList<TaviBudgetWarning> TaviCreditsAccountStoreInterface::budgetWarnings() const
{
    // A missing profile and a profile without a warnings list both give the empty list.
    return m_profile ? m_profile->budgetWarnings.value_or(QList<TaviBudgetWarning>()) : QList<TaviBudgetWarning>();
}

TaviCreditsHealthStatus TaviCreditsAccountStoreInterface::healthStatus() const
{
    // Both conditions are needed, so a profile still held while `isSignedIn` is false reports
    // disconnected.
    if (!m_isSignedIn || !m_profile)
        return TaviCreditsHealthStatus::disconnected;
    const TaviCreditAccountProfile &profile = *m_profile;
    const std::optional<TaviAppBudgetStatus> budget = currentAppBudget();
    const QList<TaviBudgetWarning> warnings = budgetWarnings();
    // The critical checks run first so they outrank every warning; an `availableMicros` of 0 or
    // below counts as nothing available.
    if (profile.availableMicros <= 0 || (budget && budget->exceeded)
        || std::any_of(warnings.cbegin(), warnings.cend(), [](const TaviBudgetWarning &w) { return w.isCritical(); }))
        return TaviCreditsHealthStatus::critical;
    // With a budget, its daily ratio, its near-limit flag, a low balance or its monthly ratio
    // gives a warning; without a budget, only a low balance does.
    if (budget) {
        if (reachesWarningLevel(budget->effectiveDailyRatio()) || budget->nearLimit || profile.lowBalance
            || reachesWarningLevel(budget->effectiveMonthlyRatio()))
            return TaviCreditsHealthStatus::warning;
    } else if (profile.lowBalance) {
        return TaviCreditsHealthStatus::warning;
    }
    // Any warning, even a non-critical one, turns an otherwise healthy account into a warning: a
    // budget at ratio 0.5, not near its limit, with no low balance and one non-critical warning
    // gives warning.
    if (!warnings.isEmpty())
        return TaviCreditsHealthStatus::warning;
    return TaviCreditsHealthStatus::healthy;
}

bool TaviCreditsAccountStoreInterface::hasWarningOrAlert() const
{
    const TaviCreditsHealthStatus status = healthStatus();
    // Disconnected and healthy both count as no alert.
    return status == TaviCreditsHealthStatus::warning || status == TaviCreditsHealthStatus::critical;
}

// There is no equality check, so the signal fires on every call, including when the value is
// unchanged.
template <typename T>
void TaviCreditsAccountStoreInterface::assign(T &member, const T &value, void (TaviCreditsAccountStoreInterface::*changed)())
{
    member = value;
    Q_EMIT (this->*changed)();
}

void TaviCreditsAccountStoreInterface::setIsSignedIn(bool value)
{
    assign(m_isSignedIn, value, &TaviCreditsAccountStoreInterface::isSignedInChanged);
    // `accountChanged` follows the property's own signal, so a listener on either already reads
    // the new value.
    Q_EMIT accountChanged();
}

void TaviCreditsAccountStoreInterface::setProfile(const std::optional<TaviCreditAccountProfile> &value)
{
    assign(m_profile, value, &TaviCreditsAccountStoreInterface::profileChanged);
    Q_EMIT accountChanged();
}

void TaviCreditsAccountStoreInterface::setActiveAIProviders(const QList<TaviGatewayAIProvider> &value)
{
    assign(m_activeAIProviders, value, &TaviCreditsAccountStoreInterface::activeAIProvidersChanged);
}

void TaviCreditsAccountStoreInterface::setIsRefreshing(bool value)
{
    assign(m_isRefreshing, value, &TaviCreditsAccountStoreInterface::isRefreshingChanged);
}

void TaviCreditsAccountStoreInterface::setIsSigningIn(bool value)
{
    assign(m_isSigningIn, value, &TaviCreditsAccountStoreInterface::isSigningInChanged);
}

void TaviCreditsAccountStoreInterface::setIsSavingBudget(bool value)
{
    assign(m_isSavingBudget, value, &TaviCreditsAccountStoreInterface::isSavingBudgetChanged);
}

void TaviCreditsAccountStoreInterface::setPendingConnectURL(const std::optional<QUrl> &value)
{
    assign(m_pendingConnectURL, value, &TaviCreditsAccountStoreInterface::pendingConnectURLChanged);
}

void TaviCreditsAccountStoreInterface::setPendingDeviceSignIn(const std::optional<TaviDeviceSignInStart> &value)
{
    assign(m_pendingDeviceSignIn, value, &TaviCreditsAccountStoreInterface::pendingDeviceSignInChanged);
}

void TaviCreditsAccountStoreInterface::setLastSyncedAt(const std::optional<QDateTime> &value)
{
    assign(m_lastSyncedAt, value, &TaviCreditsAccountStoreInterface::lastSyncedAtChanged);
}

void TaviCreditsAccountStoreInterface::setLastError(const std::optional<QString> &value)
{
    assign(m_lastError, value, &TaviCreditsAccountStoreInterface::lastErrorChanged);
}
