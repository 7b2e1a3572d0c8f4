#include "TaviKit/Credits/TaviCreditsAccountStore.h"

#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Credits/TaviCreditsMicros.h"
#include "TaviKit/Localization/TaviError.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviServerURL.h"
#include "TaviKit/Utilities/TaviSleep.h"
#include "TaviKit/Utilities/TaviURLError.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <exception>

namespace {

// How often a refresh starts over because its token changed on the way, before it gives up.
constexpr int maxTokenChanges = 8;

constexpr double browserSignInSeconds = 180;
// Device sign-in: the least time polling goes on, and the pauses between polls.
constexpr qint64 minDeviceSeconds = 60;
constexpr qint64 minDevicePause = 3;
constexpr qint64 maxSlowedDevicePause = 20;
constexpr qint64 slowDownStep = 3;
// The gateway's figures are clamped here, so no time computed from them overflows.
constexpr qint64 maxDevicePause = 86400;
constexpr qint64 maxDeviceSeconds = 365LL * 86400;

QString deviceExpiredMessage()
{
    return taviText(QStringLiteral("Device approval code expired."), QStringLiteral("Onay kodunun süresi doldu."),
                    TaviLanguage::current());
}

QString deviceDeniedMessage()
{
    return taviText(QStringLiteral("Device connection was denied."), QStringLiteral("Cihaz bağlantısı reddedildi."),
                    TaviLanguage::current());
}

QString blankTokenMessage()
{
    return taviText(QStringLiteral("Please paste a valid Brimstead token."),
                    QStringLiteral("Lütfen geçerli bir Brimstead jetonu yapıştırın."), TaviLanguage::current());
}

// A page address from outside the program that may be opened: https, or http to this machine.
std::optional<QUrl> safePage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return TaviServerURL::isSafe(url) ? std::optional(url) : std::nullopt;
}

std::optional<double> finiteOrNone(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// The text for the user of an error a manager call threw.
QString describe(const std::exception_ptr &failure)
{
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

// A cancelled sign-in, request or wait: nothing to tell the user.
bool isCancellation(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TaviURLError &error) {
        return error.isCancellation();
    } catch (const TaviCreditsError &error) {
        return error.kind() == TaviCreditsErrorKind::signInCancelled;
    } catch (...) {
    }
    return false;
}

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

    bool await_ready() const noexcept { return !m_store->isRefreshing(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_changed = QObject::connect(m_store, &TaviCreditsAccountStoreInterface::isRefreshingChanged, m_store, [this] {
            if (!m_store->isRefreshing())
                resume();
        });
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
    : TaviCreditsAccountStore(manager, Options{.clock = std::move(clock)}, parent)
{
}

TaviCreditsAccountStore::TaviCreditsAccountStore(TaviCreditsAccountManager &manager, Options options, QObject *parent)
    : TaviCreditsAccountStoreInterface(parent)
    , m_manager(manager)
    , m_clock(std::move(options.clock))
    , m_sleep(options.sleep ? std::move(options.sleep) : Sleeper(&taviSleep))
{
}

TaviCreditsAccountStore::~TaviCreditsAccountStore()
{
    // A running sign-in stops waiting; its task finds the store gone and ends.
    m_signInCancellation.cancel();
}

TaviCreditsAccountStore &TaviCreditsAccountStore::shared()
{
    static QPointer<TaviCreditsAccountStore> instance;
    if (!instance)
        instance = new TaviCreditsAccountStore(TaviCreditsAccountManager::shared(), Clock(), QCoreApplication::instance());
    return *instance;
}

QDateTime TaviCreditsAccountStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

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
    if (isRefreshing())
        co_return;
    QPointer<TaviCreditsAccountStore> self(this);
    setIsRefreshing(true);

    for (int tokenChanges = 0; tokenChanges <= maxTokenChanges; ++tokenChanges) {
        const std::optional<QString> token = m_manager.savedToken();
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
        if (!self)
            co_return;
        if (m_manager.savedToken() != token)
            continue; // signed out or in again meanwhile: this answer is not theirs
        if (failure) {
            if (isUnauthorized(failure)) {
                setIsSignedIn(false);
                setProfile(std::nullopt);
            }
            setLastError(describe(failure));
            break;
        }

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
    const double ageSeconds = double(lastSyncedAt()->msecsTo(now())) / 1000.0;
    // Also when the limit is NaN.
    if (!(ageSeconds < maxAgeSeconds)) {
        co_await refresh();
        co_return;
    }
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
        const std::optional<TaviCreditAccountProfile> updated = profile()->withLiveBalance(availableUSD, creditsAvailable);
        if (!updated)
            return;
        setProfile(updated);
    } else {
        std::optional<qint64> amount;
        if (availableUSD)
            amount = TaviCreditsMicros::fromReal(*availableUSD * double(TaviCreditsMicros::perUSD));
        if (!amount && creditsAvailable)
            amount = TaviCreditsMicros::fromReal(*creditsAvailable * 1000.0);
        if (!amount)
            return;
        setProfile(placeholderProfile(std::max<qint64>(*amount, 0)));
    }
    setIsSignedIn(true);
    setLastSyncedAt(now());
}

QString TaviCreditsAccountStore::budgetApp(const std::optional<QString> &app) const
{
    const QString trimmed = app.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? currentAppName() : trimmed;
}

QCoro::Task<> TaviCreditsAccountStore::refreshAfterRunningOne()
{
    QPointer<TaviCreditsAccountStore> self(this);
    while (self && isRefreshing())
        co_await UntilRefreshEnds(this);
    if (self)
        co_await refresh();
}

QCoro::Task<bool> TaviCreditsAccountStore::saveAppBudget(BudgetChange change)
{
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
    if (failure) {
        setLastError(describe(failure));
        setIsSavingBudget(false);
        co_return false;
    }
    setLastError(std::nullopt);
    co_await refreshAfterRunningOne();
    if (!self)
        co_return false;
    setIsSavingBudget(false);
    co_return true;
}

// MARK: - Sign-in and account actions

QString TaviCreditsAccountStore::portalBase() const
{
    if (profile()) {
        const QString base = TaviServerURL::trimSlashes(profile()->portalUrl.trimmed());
        const QUrl url(base, QUrl::StrictMode);
        if (TaviServerURL::isSafe(url) && !url.hasQuery() && !url.hasFragment())
            return base;
    }
    return TaviCreditsAccountManager::defaultPortalURL();
}

std::optional<QUrl> TaviCreditsAccountStore::verificationPage(const TaviDeviceSignInStart &start)
{
    if (std::optional<QUrl> complete = safePage(start.verificationURIComplete))
        return complete;
    return safePage(start.verificationURI);
}

void TaviCreditsAccountStore::endSignInGeneration()
{
    m_signInCancellation.cancel();
    ++m_signInGeneration;
}

quint64 TaviCreditsAccountStore::beginSignIn()
{
    cancelPendingSignIn();
    setIsSigningIn(true);
    setLastError(std::nullopt);
    m_signInCancellation = TaviCancellation();
    return ++m_signInGeneration;
}

void TaviCreditsAccountStore::cancelPendingSignIn()
{
    endSignInGeneration();
    setIsSigningIn(false);
    setPendingConnectURL(std::nullopt);
    setPendingDeviceSignIn(std::nullopt);
}

void TaviCreditsAccountStore::startOneClickSignIn()
{
    const quint64 generation = beginSignIn();
    // Runs on its own; it ends with the store's state, never with a result for a caller.
    runBrowserSignIn(generation, m_signInCancellation, portalBase());
}

QCoro::Task<> TaviCreditsAccountStore::runBrowserSignIn(quint64 generation, TaviCancellation cancellation,
                                                        QString portal)
{
    QPointer<TaviCreditsAccountStore> self(this);
    const auto current = [&self, generation] { return self && self->isCurrentSignIn(generation); };
    TaviCreditsAccountManager::OneClickSignIn signIn{
        .portalBase = portal,
        .timeoutSeconds = browserSignInSeconds,
        .openBrowser = true,
        .syncSharedStore = false,
        .onConnectURLReady =
            [self, generation](const QUrl &url) {
                if (!self)
                    return;
                // Published from the event loop, for the sign-in that made it only.
                QMetaObject::invokeMethod(
                    self,
                    [self, generation, url] {
                        if (self && self->isCurrentSignIn(generation))
                            self->setPendingConnectURL(url);
                    },
                    Qt::QueuedConnection);
            },
        .cancellation = cancellation,
    };
    std::exception_ptr failure;
    try {
        co_await m_manager.startOneClickSignIn(signIn);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    if (!failure) {
        co_await refreshAfterRunningOne();
        if (!current())
            co_return;
    } else if (!isCancellation(failure)) {
        setLastError(describe(failure));
    }
    endSignInGeneration();
    setIsSigningIn(false);
    setPendingConnectURL(std::nullopt);
}

void TaviCreditsAccountStore::startDeviceSignIn()
{
    const quint64 generation = beginSignIn();
    runDeviceSignIn(generation, m_signInCancellation);
}

QCoro::Task<> TaviCreditsAccountStore::runDeviceSignIn(quint64 generation, TaviCancellation cancellation)
{
    QPointer<TaviCreditsAccountStore> self(this);
    const auto current = [&self, generation] { return self && self->isCurrentSignIn(generation); };
    // How the sign-in ends: approved (then refreshed), or with a message, or silently.
    bool approved = false;
    std::optional<QString> message;
    std::exception_ptr failure;
    try {
        const TaviDeviceSignInStart start =
            co_await m_manager.startDeviceSignIn(TaviCreditsEndpoints::currentAppName(), cancellation);
        if (!current())
            co_return;
        setPendingDeviceSignIn(start);
        if (const std::optional<QUrl> page = verificationPage(start))
            m_manager.openInBrowser(*page);

        const QDateTime deadline = now().addSecs(std::clamp(start.expiresIn, minDeviceSeconds, maxDeviceSeconds));
        qint64 pause = std::clamp(start.interval, minDevicePause, maxDevicePause);
        message = deviceExpiredMessage(); // unless an answer ends it first
        for (bool done = false; !done && now() < deadline;) {
            const std::chrono::milliseconds sleep = std::chrono::seconds(pause);
            const bool slept = co_await m_sleep(sleep, cancellation);
            if (!current())
                co_return;
            if (!slept) {
                message.reset(); // cut short: nothing to tell
                break;
            }
            const TaviDevicePollResult result = co_await m_manager.pollDeviceSignIn(start.deviceCode, cancellation);
            if (!current())
                co_return;
            switch (result.kind()) {
            case TaviDevicePollResult::Kind::pending:
                break;
            case TaviDevicePollResult::Kind::slowDown:
                pause = std::min(pause, maxSlowedDevicePause - slowDownStep) + slowDownStep;
                break;
            case TaviDevicePollResult::Kind::denied:
                message = deviceDeniedMessage();
                done = true;
                break;
            case TaviDevicePollResult::Kind::expired:
                message = deviceExpiredMessage();
                done = true;
                break;
            case TaviDevicePollResult::Kind::approved:
                message.reset();
                approved = true;
                done = true;
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    if (failure) {
        if (!isCancellation(failure))
            setLastError(describe(failure));
    } else if (approved) {
        setPendingDeviceSignIn(std::nullopt);
        co_await refreshAfterRunningOne();
        if (!current())
            co_return;
    } else if (message) {
        setLastError(message);
    }
    endSignInGeneration();
    setIsSigningIn(false);
    setPendingDeviceSignIn(std::nullopt);
}

QCoro::Task<bool> TaviCreditsAccountStore::saveManualToken(QString token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) {
        setLastError(blankTokenMessage());
        co_return false;
    }
    QPointer<TaviCreditsAccountStore> self(this);
    cancelPendingSignIn();
    m_manager.saveToken(trimmed);
    co_await refreshAfterRunningOne();
    co_return self && isSignedIn();
}

QCoro::Task<> TaviCreditsAccountStore::signOut()
{
    QPointer<TaviCreditsAccountStore> self(this);
    cancelPendingSignIn();
    co_await m_manager.signOut();
    if (!self)
        co_return;
    setIsSignedIn(false);
    setProfile(std::nullopt);
    setActiveAIProviders({});
    setLastSyncedAt(now());
    setLastError(std::nullopt);
}

void TaviCreditsAccountStore::openBudgetsPage(TaviLanguage language)
{
    if (const std::optional<QUrl> page = TaviCreditsAccountManager::budgetsURL(portalBase(), language))
        m_manager.openInBrowser(*page);
}

void TaviCreditsAccountStore::openTopUpPage(TaviLanguage language)
{
    if (const std::optional<QUrl> page = TaviCreditsAccountManager::topUpURL(portalBase(), language))
        m_manager.openInBrowser(*page);
}
