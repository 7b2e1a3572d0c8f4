/*
 * Keeps the app's view of the credits account (signed-in state, profile, active AI providers, last
 * sync time, last error) up to date from TaviCreditsAccountManager calls. refresh() reads the
 * saved token, fetches the profile and then the providers, and starts over whenever the saved
 * token changed during a wait. refreshIfStale() decides whether a refresh is due, and
 * applyLiveBillingBalance() patches the balance without any request. A budget save or delete runs
 * only when no other one is running; after it succeeds, it waits out any running refresh and then
 * runs a new one.
 */
#include "TaviKit/Credits/TaviCreditsAccountStore.h"

#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Credits/TaviCreditsMicros.h"
#include "TaviKit/Localization/TaviError.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>
#include <coroutine>
#include <exception>

namespace {

// How often a refresh starts over because its token changed on the way, before it gives up.
constexpr int maxTokenChanges = 8;

// Keeps a finite value; NaN, infinities and a missing value all become none.
std::optional<double> finiteOrNone(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// The text for the user of an error a manager call threw.
QString describe(const std::exception_ptr &failure)
{
    // The catch clauses are tried in order: a TaviError gives its description, any other
    // std::exception gives its what() read as UTF-8, and anything else falls through to "Unknown
    // error".
    try {
        std::rethrow_exception(failure);
    } catch (const TaviError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

// True only for a TaviCreditsError of kind unauthorized; every other thrown value gives false.
bool isUnauthorized(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TaviCreditsError &error) {
        return error.kind() == TaviCreditsErrorKind::unauthorized;
    } catch (...) {
    }
    return false;
}

// Waits until the store's refresh has ended (at once when none runs), or the store is gone.
class UntilRefreshEnds
{
public:
    explicit UntilRefreshEnds(TaviCreditsAccountStoreInterface *store) : m_store(store) {}
    // Moved only before it is awaited (its connections point at itself once it is).
    UntilRefreshEnds(UntilRefreshEnds &&) = default;
    UntilRefreshEnds &operator=(UntilRefreshEnds &&) = delete;
    ~UntilRefreshEnds() { disconnectAll(); }

    // Not suspended at all when no refresh is running.
    bool await_ready() const noexcept { return !m_store->isRefreshing(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        // The store is the connection's context, so the lambda goes away with it; the coroutine
        // resumes only once refreshing has turned off.
        m_changed = QObject::connect(m_store, &TaviCreditsAccountStoreInterface::isRefreshingChanged, m_store, [this] {
            if (!m_store->isRefreshing())
                resume();
        });
        // A destroyed store also resumes the waiter; the caller must then check its own QPointer
        // before using the store again.
        m_destroyed = QObject::connect(m_store, &QObject::destroyed, [this] { resume(); });
    }
    void await_resume() const noexcept {}

private:
    void disconnectAll()
    {
        QObject::disconnect(m_changed);
        QObject::disconnect(m_destroyed);
    }
    void resume()
    {
        // Both connections are cut before resuming, so neither lambda can fire again into an
        // awaiter that may no longer exist once the coroutine moves on.
        disconnectAll();
        m_handle.resume();
    }

    TaviCreditsAccountStoreInterface *m_store;
    std::coroutine_handle<> m_handle;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_destroyed;
};

} // namespace

TaviCreditsAccountStore::TaviCreditsAccountStore(TaviCreditsAccountManager &manager, Clock clock, QObject *parent)
    : TaviCreditsAccountStoreInterface(parent), m_manager(manager), m_clock(std::move(clock))
{
}

TaviCreditsAccountStore::~TaviCreditsAccountStore() = default;

TaviCreditsAccountStore &TaviCreditsAccountStore::shared()
{
    // The store is a child of the application object, so the QPointer becomes null when the
    // application object deletes it, and a later call then makes a new store.
    static QPointer<TaviCreditsAccountStore> instance;
    if (!instance)
        instance = new TaviCreditsAccountStore(TaviCreditsAccountManager::shared(), {}, QCoreApplication::instance());
    return *instance;
}

QDateTime TaviCreditsAccountStore::now() const
{
    // An empty clock falls back to the current UTC time.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Nothing is held, so balance and available are equal; lowBalance is set below 2,000,000 micros,
// so 1,500,000 gives true.
TaviCreditAccountProfile TaviCreditsAccountStore::placeholderProfile(qint64 availableMicros)
{
    return TaviCreditAccountProfile{
        .balanceMicros = availableMicros,
        .heldMicros = 0,
        .availableMicros = availableMicros,
        .creditUnitMicros = 1000,
        .lowBalance = availableMicros < 2'000'000,
        .portalUrl = TaviCreditsEndpoints::defaultPortalURL(),
    };
}

QCoro::Task<> TaviCreditsAccountStore::refresh()
{
    // A second call while a refresh runs returns at once and does not wait for it.
    if (isRefreshing())
        co_return;
    QPointer<TaviCreditsAccountStore> self(this);
    setIsRefreshing(true);

    // At most maxTokenChanges + 1 = 9 passes; if every pass hits a token change, the loop ends
    // without touching any state except the refreshing flag.
    for (int tokenChanges = 0; tokenChanges <= maxTokenChanges; ++tokenChanges) {
        const std::optional<QString> token = m_manager.savedToken();
        // No token counts as a completed sync in the signed-out state, so the sync time is set and
        // the error is cleared.
        if (!token) {
            setIsSignedIn(false);
            setProfile(std::nullopt);
            setActiveAIProviders({});
            setLastSyncedAt(now());
            setLastError(std::nullopt);
            break;
        }

        std::optional<TaviCreditAccountProfile> profile;
        std::exception_ptr failure;
        try {
            profile = co_await m_manager.fetchProfile(token);
        } catch (...) {
            failure = std::current_exception();
        }
        // The store may have been destroyed during the await; it must not be touched after that.
        if (!self)
            co_return;
        if (m_manager.savedToken() != token)
            continue; // signed out or in again meanwhile: this answer is not theirs
        if (failure) {
            // Only an unauthorized failure signs the user out; other failures keep the last
            // profile and signed-in state. In both cases lastSyncedAt is left unchanged.
            if (isUnauthorized(failure)) {
                setIsSignedIn(false);
                setProfile(std::nullopt);
            }
            setLastError(describe(failure));
            break;
        }

        // The profile is published before the providers are requested, so observers see it without
        // waiting for the second call.
        setProfile(profile);
        setIsSignedIn(true);
        setLastSyncedAt(now());
        setLastError(std::nullopt);

        std::optional<TaviGatewayAIModelsResponse> models;
        try {
            models = co_await m_manager.fetchAvailableAIProviders(token);
        } catch (...) {
            // Silent: the providers keep their last value.
        }
        if (!self)
            co_return;
        if (m_manager.savedToken() != token)
            continue;
        if (models)
            setActiveAIProviders(models->providers);
        break;
    }
    setIsRefreshing(false);
}

QCoro::Task<> TaviCreditsAccountStore::refreshIfStale(double maxAgeSeconds)
{
    if (isRefreshing())
        co_return;
    if (!lastSyncedAt()) {
        co_await refresh();
        co_return;
    }
    // A clock that went backwards gives a negative age, which is below any positive limit, so no
    // refresh is made for it.
    const double ageSeconds = double(lastSyncedAt()->msecsTo(now())) / 1000.0;
    // Also when the limit is NaN.
    if (!(ageSeconds < maxAgeSeconds)) {
        co_await refresh();
        co_return;
    }
    // Catches a sign-in or sign-out made outside the store since the last sync, even while the
    // data is still fresh.
    const bool hasToken = m_manager.savedToken().has_value();
    if (hasToken != isSignedIn())
        co_await refresh();
}

void TaviCreditsAccountStore::applyLiveBillingBalance(std::optional<double> availableUSD,
                                                      std::optional<double> creditsAvailable)
{
    availableUSD = finiteOrNone(availableUSD);
    creditsAvailable = finiteOrNone(creditsAvailable);
    if (!availableUSD && !creditsAvailable)
        return;
    if (profile()) {
        // When withLiveBalance gives none, the profile, sign-in state and sync time are all left
        // unchanged.
        const std::optional<TaviCreditAccountProfile> updated = profile()->withLiveBalance(availableUSD, creditsAvailable);
        if (!updated)
            return;
        setProfile(updated);
    } else {
        // With no profile, USD is converted at TaviCreditsMicros::perUSD; otherwise credits are
        // converted at 1000 micros each, so 2.5 credits gives 2500 before
        // TaviCreditsMicros::fromReal.
        std::optional<qint64> amount;
        if (availableUSD)
            amount = TaviCreditsMicros::fromReal(*availableUSD * double(TaviCreditsMicros::perUSD));
        if (!amount && creditsAvailable)
            amount = TaviCreditsMicros::fromReal(*creditsAvailable * 1000.0);
        if (!amount)
            return;
        // A negative amount is clamped to 0.
        setProfile(placeholderProfile(std::max<qint64>(*amount, 0)));
    }
    // A live balance counts as a sync and marks the user signed in, without any request.
    setIsSignedIn(true);
    setLastSyncedAt(now());
}

QString TaviCreditsAccountStore::budgetApp(const std::optional<QString> &app) const
{
    const QString trimmed = app.value_or(QString()).trimmed();
    // A missing or blank app falls back to currentAppName().
    return trimmed.isEmpty() ? currentAppName() : trimmed;
}

QCoro::Task<> TaviCreditsAccountStore::refreshAfterRunningOne()
{
    QPointer<TaviCreditsAccountStore> self(this);
    // refresh() returns at once while another refresh runs, so the wait is needed for the new
    // refresh to see the change. It loops because another refresh may start before this coroutine
    // resumes.
    while (self && isRefreshing())
        co_await UntilRefreshEnds(this);
    if (self)
        co_await refresh();
}

QCoro::Task<bool> TaviCreditsAccountStore::saveAppBudget(BudgetChange change)
{
    // tokenOverride is not carried over, so the manager uses the saved token.
    const BudgetOperation operation{
        .removal = false,
        .change = {.app = budgetApp(change.app),
                   .dailyLimitCredits = change.dailyLimitCredits,
                   .monthlyLimitCredits = change.monthlyLimitCredits,
                   .lowBalanceThresholdCredits = change.lowBalanceThresholdCredits},
    };
    co_return co_await runBudgetOperation(operation);
}

QCoro::Task<bool> TaviCreditsAccountStore::deleteAppBudget(std::optional<QString> app)
{
    const BudgetOperation operation{.removal = true, .change = {.app = budgetApp(app)}};
    co_return co_await runBudgetOperation(operation);
}

QCoro::Task<bool> TaviCreditsAccountStore::runBudgetOperation(BudgetOperation operation)
{
    // Gives false when a save or delete is already running, when the call failed, or when the
    // store is gone.
    if (isSavingBudget())
        co_return false;
    QPointer<TaviCreditsAccountStore> self(this);
    setIsSavingBudget(true);
    std::exception_ptr failure;
    try {
        if (operation.removal)
            co_await m_manager.deleteAppBudget(operation.change.app);
        else
            co_await m_manager.saveAppBudget(operation.change);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    // On failure, the error is recorded and the flag cleared, and no refresh is made.
    if (failure) {
        setLastError(describe(failure));
        setIsSavingBudget(false);
        co_return false;
    }
    setLastError(std::nullopt);
    // isSavingBudget stays true until the refresh that follows has ended.
    co_await refreshAfterRunningOne();
    if (!self)
        co_return false;
    setIsSavingBudget(false);
    co_return true;
}
