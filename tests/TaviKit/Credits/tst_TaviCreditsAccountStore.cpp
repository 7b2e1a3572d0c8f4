// The credits store over a manager and a loopback gateway, in virtual time: refreshing, the live
// balance, the budget operations and their guards, and answers that arrive for a token that is
// gone. The derived values (budget, warnings, health) are checked on a store of the interface.
#include "CreditsTestGateway.h"
#include "TaviKit/Credits/TaviCreditsAccountStore.h"
#include "TaviKit/Credits/TaviCreditsError.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

using Reply = TaviScriptedHttpServer::Reply;
using BudgetChange = TaviCreditsAccountStoreInterface::BudgetChange;

namespace {

// These two constants feed the data tables that check how non-finite input is handled: an age
// limit, balances and budget ratios.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The gateway's model list with `count` providers.
QByteArray modelsJson(int count = 1)
{
    // The providers get the ids p1, p2 and so on, so a count of 2 yields two distinct entries,
    // which the tests then count through activeAIProviders().size().
    QByteArrayList providers;
    for (int i = 1; i <= count; ++i)
        providers << R"({"id":"p)" + QByteArray::number(i)
                         + R"(","name":"P","description":"d","status":"live","price_multiplier":1,"hold_usd":0,"models":[]})";
    // The providers are joined with commas inside a fixed envelope that also carries
    // credit_unit_micros 1000 and an empty alias list.
    return R"({"credit_unit_micros":1000,"aliases":[],"providers":[)" + providers.join(',') + "]}";
}

QByteArray profileJson(qint64 availableMicros, const QByteArray &extra = {})
{
    // `extra` is spliced in before the closing brace, so it must begin with a comma. For example,
    // `,"held_micros":1000` gives {"user_id":"u","available_micros":9000000,"held_micros":1000}.
    return R"({"user_id":"u","available_micros":)" + QByteArray::number(availableMicros) + extra + "}";
}

// A store over the fixture's manager with a clock the test moves.
struct StoreFixture
{
    CreditsTestGateway gateway;
    // The store reads the time through the lambda below at each call. Tests therefore move time by
    // assigning `now` and later compare lastSyncedAt against it.
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // This member is declared after gateway and now, so both exist when the store is built.
    // Members are destroyed in reverse order, so the store, whose lambda captures `this`, is
    // destroyed before either of them.
    std::unique_ptr<TaviCreditsAccountStore> store =
        std::make_unique<TaviCreditsAccountStore>(*gateway.manager, [this] { return now; });

    StoreFixture()
    {
        // These are the default replies: a profile with 5,000,000 available micros and a model
        // list with one provider. Individual tests replace them per route.
        gateway.gateway.setReply("GET", "/v1/me", Reply::json(200, profileJson(5000000)));
        gateway.gateway.setReply("GET", "/v1/ai/models", Reply::json(200, modelsJson()));
    }
    TaviScriptedHttpServer &server() { return gateway.gateway; }
    TaviCreditsAccountManager &manager() { return *gateway.manager; }
    // The default token is "tok". The token-swap test passes "old" and then "new", so the
    // Authorization header shows which token a request carried.
    void signIn(const QString &token = QStringLiteral("tok")) { manager().saveToken(token); }
    // creditsRun drives the store's refresh task to its end. When this returns, the store's
    // published state already reflects the scripted replies.
    void refresh() { creditsRun(store->refresh()); }
};

// The published state and derived values with nothing behind them: the health rules are read
// from this one.
class InterfaceProbe : public TaviCreditsAccountStoreInterface
{
public:
    using TaviCreditsAccountStoreInterface::setIsSignedIn;
    using TaviCreditsAccountStoreInterface::setProfile;
    // Every override is a no-op, and the budget calls answer false. The probe only exposes the
    // protected setters, so that the base class's derived getters can be tested with no manager or
    // network behind them.
    QCoro::Task<> refresh() override { co_return; }
    QCoro::Task<> refreshIfStale(double) override { co_return; }
    void applyLiveBillingBalance(std::optional<double>, std::optional<double>) override {}
    QCoro::Task<bool> saveAppBudget(BudgetChange) override { co_return false; }
    QCoro::Task<bool> deleteAppBudget(std::optional<QString>) override { co_return false; }
};

// Balance and available micros are set to the same value. `low` only sets the lowBalance flag,
// which the "low balance" health row relies on.
TaviCreditAccountProfile accountWith(qint64 available, bool low = false)
{
    return TaviCreditAccountProfile{.balanceMicros = available, .availableMicros = available, .lowBalance = low,
                                    .portalUrl = QStringLiteral("https://p.test")};
}

QString healthName(TaviCreditsHealthStatus status)
{
    // The array is indexed by the enum's integer value, so its order has to follow the enumerators
    // of TaviCreditsHealthStatus. Otherwise healthRules would compare against the wrong name.
    static const char *const names[] = {"disconnected", "healthy", "warning", "critical"};
    return QLatin1String(names[int(status)]);
}

} // namespace

class tst_TaviCreditsAccountStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application name set here is what currentAppName falls back to. It is also what a blank
    // BudgetChange.app is replaced with in the request body.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    // Merely constructing a store must send no request and must create nothing on disk.
    void newStoreKnowsNothingAndTouchesNothing()
    {
        StoreFixture fixture;
        const TaviCreditsAccountStore &store = *fixture.store;
        QVERIFY(!store.isSignedIn() && !store.profile() && store.activeAIProviders().isEmpty());
        QVERIFY(!store.isRefreshing() && !store.isSigningIn() && !store.isSavingBudget());
        QVERIFY(!store.pendingConnectURL() && !store.pendingDeviceSignIn() && !store.lastSyncedAt() && !store.lastError());
        QCOMPARE(store.healthStatus(), TaviCreditsHealthStatus::disconnected);
        // The same value must also be readable through the Qt property system, which is what
        // bindings use.
        QCOMPARE(store.property("isSignedIn"), QVariant(false));
        QCOMPARE(fixture.server().requestCount(), 0);
        // The directory of the gateway's primary account file must still not exist after
        // construction.
        QVERIFY(!QFileInfo::exists(QFileInfo(fixture.gateway.primaryFile()).absolutePath()));
    }

    void refreshWithoutTokenSignsOut()
    {
        StoreFixture fixture;
        // A live balance alone marks the store as signed in with a placeholder profile. This gives
        // the refresh below something to clear.
        fixture.store->applyLiveBillingBalance(1.0, std::nullopt);
        QVERIFY(fixture.store->isSignedIn());
        QSignalSpy errors(fixture.store.get(), &TaviCreditsAccountStoreInterface::lastErrorChanged);
        // The clock moves 5 s, so the lastSyncedAt check can tell the refresh's stamp apart from
        // the one the live balance set at the start time.
        fixture.now = fixture.now.addSecs(5);
        fixture.refresh();
        QVERIFY(!fixture.store->isSignedIn());
        QVERIFY(!fixture.store->profile());
        QVERIFY(fixture.store->activeAIProviders().isEmpty());
        QCOMPARE(fixture.store->lastSyncedAt(), std::optional<QDateTime>(fixture.now));
        QVERIFY(!fixture.store->lastError());
        QCOMPARE(errors.count(), 1); // every assignment is announced, an unchanged one too
        // With no saved token, the refresh clears the account without sending anything.
        QCOMPARE(fixture.server().requestCount(), 0);
    }

    void refreshOutcomes_data()
    {
        QTest::addColumn<int>("profileStatus");
        QTest::addColumn<QByteArray>("profileBody");
        QTest::addColumn<int>("modelsStatus");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<qint64>("available"); // -1: no profile
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("providers");
        QTest::addColumn<bool>("synced"); // lastSyncedAt moved to the refresh's time
        QTest::newRow("profile and providers") << 200 << profileJson(7000000) << 200 << true << 7000000LL << "" << 1
                                               << true;
        // The model list fails with 500. The two providers from the first refresh stay, no error
        // is reported, and the profile and sync time still update.
        QTest::newRow("providers fail silently") << 200 << profileJson(7000000) << 500 << true << 7000000LL << "" << 2
                                                 << true;
        // A 401 on the profile signs out and reports the unauthorized text in English. The
        // providers from before remain, and lastSyncedAt keeps the first refresh's time.
        QTest::newRow("unauthorized signs out")
            << 401 << QByteArray("{}") << 200 << false << -1LL
            << TaviCreditsError::unauthorized().description(TaviLanguage::en) << 2 << false;
        // Any other HTTP error keeps the previous 5,000,000 micros. The reported error is the
        // status followed by the body, "HTTP 503: down".
        QTest::newRow("server error keeps the account") << 503 << QByteArray("down") << 200 << true << 5000000LL
                                                        << "HTTP 503: down" << 2 << false;
        // A string where a number belongs makes the profile undecodable. The old profile stays and
        // a format error is reported.
        QTest::newRow("undecodable profile")
            << 200 << QByteArray(R"({"available_micros":"1"})") << 200 << true << 5000000LL
            << "The data couldn't be read because \"available_micros\" isn't in the correct format." << 2 << false;
    }
    void refreshOutcomes()
    {
        QFETCH(int, profileStatus);
        QFETCH(QByteArray, profileBody);
        QFETCH(int, modelsStatus);
        QFETCH(bool, signedIn);
        QFETCH(qint64, available);
        QFETCH(QString, error);
        QFETCH(int, providers);
        QFETCH(bool, synced);
        StoreFixture fixture;
        // The first refresh sets up a known state (5,000,000 micros, two providers, a sync time)
        // that each row's second refresh either keeps or replaces.
        fixture.signIn();
        // A first refresh: signed in with 5,000,000 micros and two providers.
        fixture.server().setReply("GET", "/v1/ai/models", Reply::json(200, modelsJson(2)));
        fixture.refresh();
        QCOMPARE(fixture.store->activeAIProviders().size(), 2);
        const QDateTime first = *fixture.store->lastSyncedAt();

        // Moving the clock 30 s makes a moved lastSyncedAt distinguishable from `first`.
        fixture.now = fixture.now.addSecs(30);
        fixture.server().setReply("GET", "/v1/me", Reply::json(profileStatus, profileBody));
        fixture.server().setReply("GET", "/v1/ai/models", Reply::json(modelsStatus, modelsJson()));
        fixture.refresh();
        QCOMPARE(fixture.store->isSignedIn(), signedIn);
        QCOMPARE(fixture.store->profile() ? fixture.store->profile()->availableMicros : -1, available);
        QCOMPARE(fixture.store->lastError().value_or(QString()), error);
        QCOMPARE(fixture.store->activeAIProviders().size(), providers);
        QCOMPARE(*fixture.store->lastSyncedAt(), synced ? fixture.now : first);
        QVERIFY(!fixture.store->isRefreshing());
    }

    // A refresh requested while another is in flight must return a ready task at once. It applies
    // nothing and sends no second profile request.
    void secondRefreshReturnsAtOnce()
    {
        StoreFixture fixture;
        fixture.signIn();
        Reply held = Reply::json(200, profileJson(1));
        // A held reply stays back until server().release(), which keeps the first refresh waiting
        // on the network.
        held.held = true;
        fixture.server().setReply("GET", "/v1/me", held);
        QSignalSpy received(&fixture.server(), &TaviScriptedHttpServer::requestReceived);
        QCoro::Task<> first = fixture.store->refresh();
        // The test waits until the request reaches the server, so isRefreshing is checked while
        // the refresh really is pending.
        QVERIFY(received.wait());
        QVERIFY(fixture.store->isRefreshing());
        QCoro::Task<> second = fixture.store->refresh();
        QVERIFY(second.isReady());
        // Nothing has been applied yet: the ready second task did not produce a profile of its
        // own.
        QVERIFY(!fixture.store->profile());
        fixture.server().release();
        creditsRun(std::move(first));
        QCOMPARE(fixture.server().requestCount("/v1/me"), 1);
        QCOMPARE(fixture.store->profile()->availableMicros, 1);
        QVERIFY(!fixture.store->isRefreshing());
    }

    void refreshIfStale_data()
    {
        QTest::addColumn<bool>("syncedBefore");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<double>("maxAge");
        QTest::addColumn<bool>("clearToken");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("never synced") << false << 0 << 60.0 << false << true;
        // After 20 s the data is younger than the 60 s limit and the token still matches, so no
        // refresh happens.
        QTest::newRow("young and agreeing") << true << 20 << 60.0 << false << false;
        // A young sync still refreshes when the manager no longer holds a token. That refresh
        // sends nothing and signs out.
        QTest::newRow("young, token gone") << true << 20 << 60.0 << true << true;
        // The limit is inclusive: data exactly 60 s old counts as stale.
        QTest::newRow("exactly as old as allowed") << true << 60 << 60.0 << false << true;
        QTest::newRow("old") << true << 600 << 60.0 << false << true;
        // A NaN limit cannot be compared, and the expected result is a refresh even after 1 s.
        QTest::newRow("NaN age limit") << true << 1 << kNaN << false << true;
        // A clock set back 300 s gives a negative age. That age does not exceed even a limit of 0,
        // so nothing refreshes.
        QTest::newRow("clock moved back") << true << -300 << 0.0 << false << false;
    }
    void refreshIfStale()
    {
        QFETCH(bool, syncedBefore);
        QFETCH(int, secondsLater);
        QFETCH(double, maxAge);
        QFETCH(bool, clearToken);
        QFETCH(bool, refreshes);
        StoreFixture fixture;
        fixture.signIn();
        if (syncedBefore)
            fixture.refresh();
        const int before = fixture.server().requestCount("/v1/me");
        fixture.now = fixture.now.addSecs(secondsLater);
        if (clearToken)
            fixture.manager().clearLocalToken();
        creditsRun(fixture.store->refreshIfStale(maxAge));
        // Whether a refresh happened is read from lastSyncedAt matching the moved clock. In the
        // "never synced" row the clock does not move, and a refresh still stamps it.
        const bool refreshed = fixture.store->lastSyncedAt() == fixture.now;
        QCOMPARE(refreshed, refreshes);
        QCOMPARE(fixture.store->isSignedIn(), !clearToken);
        // A request is counted only when the refresh had a token. The token-gone refresh signs out
        // without sending anything.
        QCOMPARE(fixture.server().requestCount("/v1/me") - before, refreshes && !clearToken ? 1 : 0);
    }

    void liveBalanceWithoutProfile_data()
    {
        QTest::addColumn<double>("usd"); // NaN rows use `usdGiven`
        QTest::addColumn<bool>("usdGiven");
        QTest::addColumn<double>("credits");
        QTest::addColumn<bool>("creditsGiven");
        QTest::addColumn<qint64>("available"); // -1: nothing changes
        QTest::addColumn<bool>("low");
        // 12.5 dollars become 12,500,000 micros, at 1,000,000 micros per dollar, and the balance
        // is not flagged low.
        QTest::newRow("dollars") << 12.5 << true << 0.0 << false << 12500000LL << false;
        // 1500 credits at the placeholder's 1000 micros per credit give 1,500,000 micros, and this
        // row expects the low flag.
        QTest::newRow("credits") << 0.0 << false << 1500.0 << true << 1500000LL << true;
        // A negative credit count is clamped to 0 micros and flagged low.
        QTest::newRow("negative credits") << 0.0 << false << -4.0 << true << 0LL << true;
        // NaN dollars are passed over and the credits are used instead: 2500 × 1000 = 2,500,000.
        QTest::newRow("NaN dollars, credits") << kNaN << true << 2500.0 << true << 2500000LL << false;
        // Dollars whose micros would not fit in 64 bits are passed over, and 5 credits give 5,000
        // micros.
        QTest::newRow("dollars beyond 64 bits, credits") << 1e300 << true << 5.0 << true << 5000LL << true;
        // In this row and the next two, no usable figure remains, so the store must stay exactly
        // as it was.
        QTest::newRow("nothing") << 0.0 << false << 0.0 << false << -1LL << false;
        QTest::newRow("nothing finite") << kInfinity << true << kNaN << true << -1LL << false;
        QTest::newRow("credits beyond 64 bits") << 0.0 << false << 1e300 << true << -1LL << false;
    }
    void liveBalanceWithoutProfile()
    {
        QFETCH(double, usd);
        QFETCH(bool, usdGiven);
        QFETCH(double, credits);
        QFETCH(bool, creditsGiven);
        QFETCH(qint64, available);
        QFETCH(bool, low);
        StoreFixture fixture;
        fixture.store->applyLiveBillingBalance(usdGiven ? std::optional(usd) : std::nullopt,
                                               creditsGiven ? std::optional(credits) : std::nullopt);
        // The -1 rows expect no profile, no sign-in and no sync time.
        if (available < 0) {
            QVERIFY(!fixture.store->profile() && !fixture.store->isSignedIn() && !fixture.store->lastSyncedAt());
            return;
        }
        // The whole profile is compared with placeholderProfile, and each field is also checked on
        // its own. A change inside placeholderProfile itself still fails here.
        QCOMPARE(*fixture.store->profile(), TaviCreditsAccountStore::placeholderProfile(available));
        QCOMPARE(fixture.store->profile()->balanceMicros, available);
        QCOMPARE(fixture.store->profile()->heldMicros, 0);
        QCOMPARE(fixture.store->profile()->creditUnitMicros, 1000);
        QCOMPARE(fixture.store->profile()->lowBalance, low);
        QCOMPARE(fixture.store->profile()->portalUrl, TaviCreditsAccountManager::defaultPortalURL());
        QVERIFY(fixture.store->isSignedIn());
        QCOMPARE(fixture.store->lastSyncedAt(), std::optional<QDateTime>(fixture.now));
        // Applying a live balance sends no request.
        QCOMPARE(fixture.server().requestCount(), 0);
    }

    void liveBalanceUpdatesTheProfile()
    {
        StoreFixture fixture;
        fixture.signIn();
        // The profile carries 1000 held micros and a unit of 500 micros per credit, so the live
        // balance below has to use these instead of the placeholder's.
        fixture.server().setReply("GET", "/v1/me", Reply::json(200, profileJson(9000000, R"(,"held_micros":1000,"credit_unit_micros":500)")));
        fixture.refresh();
        fixture.now = fixture.now.addSecs(9);
        // 4 credits × 500 = 2,000 available micros, and the balance becomes available plus held:
        // 2,000 + 1,000 = 3,000.
        fixture.store->applyLiveBillingBalance(std::nullopt, 4.0);
        QCOMPARE(fixture.store->profile()->availableMicros, 2000); // at the profile's unit
        QCOMPARE(fixture.store->profile()->balanceMicros, 3000);
        QCOMPARE(fixture.store->lastSyncedAt(), std::optional<QDateTime>(fixture.now));
    }

    void healthRules_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<TaviCreditAccountProfile>>("profile");
        QTest::addColumn<QString>("health");
        // withBudget sets the current app's budget on a copy of the profile. withWarning adds one
        // warning that names a different app.
        const auto withBudget = [](TaviCreditAccountProfile profile, const TaviAppBudgetStatus &budget) {
            profile.currentAppBudget = budget;
            return std::optional(profile);
        };
        const auto withWarning = [](TaviCreditAccountProfile profile, const QString &severity) {
            profile.budgetWarnings = QList<TaviBudgetWarning>{
                {.kind = "k", .severity = severity, .app = QStringLiteral("Elsewhere"), .message = "m"}};
            return std::optional(profile);
        };
        const TaviCreditAccountProfile rich = accountWith(5000000);
        QTest::newRow("healthy") << true << std::optional(rich) << "healthy";
        // Zero available micros is critical even though lowBalance is false.
        QTest::newRow("nothing available") << true << std::optional(accountWith(0)) << "critical";
        QTest::newRow("low balance") << true << std::optional(accountWith(5000000, true)) << "warning";
        QTest::newRow("signed out with a profile") << false << std::optional(rich) << "disconnected";
        // A profile alone is not enough, and neither is being signed in alone: both are needed for
        // any status other than disconnected.
        QTest::newRow("signed in without a profile") << true << std::optional<TaviCreditAccountProfile>()
                                                     << "disconnected";
        // 85 spent of a 100 daily limit is a ratio of 0.85. The monthly rows below place the
        // warning threshold at 0.8, inclusive.
        QTest::newRow("daily spent 85 of 100")
            << true << withBudget(rich, {.app = "Quillon", .dailyLimitCredits = 100, .spentTodayCredits = 85})
            << "warning";
        // A daily ratio sent by the gateway takes precedence over the computed one: 0.5 instead of
        // 0.85.
        QTest::newRow("gateway's daily ratio wins")
            << true
            << withBudget(rich, {.app = "Quillon", .dailyLimitCredits = 100, .spentTodayCredits = 85, .dailyRatio = 0.5})
            << "healthy";
        // A daily limit of 0 gives no ratio at all, so 85 spent stays healthy.
        QTest::newRow("daily limit 0") << true
                                       << withBudget(rich, {.app = "Quillon", .dailyLimitCredits = 0, .spentTodayCredits = 85})
                                       << "healthy";
        QTest::newRow("monthly ratio 0.8") << true << withBudget(rich, {.app = "Quillon", .monthlyRatio = 0.8})
                                           << "warning";
        QTest::newRow("monthly ratio 0.79") << true << withBudget(rich, {.app = "Quillon", .monthlyRatio = 0.79})
                                            << "healthy";
        // A NaN ratio is ignored instead of raising a warning.
        QTest::newRow("NaN ratio") << true << withBudget(rich, {.app = "Quillon", .dailyRatio = kNaN}) << "healthy";
        QTest::newRow("near limit") << true << withBudget(rich, {.app = "Quillon", .nearLimit = true}) << "warning";
        QTest::newRow("budget exceeded") << true << withBudget(rich, {.app = "Quillon", .exceeded = true})
                                         << "critical";
        // A warning of severity Critical makes the health critical even though it names another
        // app.
        QTest::newRow("critical warning for another app") << true << withWarning(rich, "Critical") << "critical";
        // A warning of any other severity gives the warning status.
        QTest::newRow("other warning") << true << withWarning(rich, "info") << "warning";
    }
    void healthRules()
    {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<TaviCreditAccountProfile>, profile);
        QFETCH(QString, health);
        InterfaceProbe store;
        QSignalSpy changed(&store, &TaviCreditsAccountStoreInterface::accountChanged);
        store.setProfile(profile);
        store.setIsSignedIn(signedIn);
        // Each setter emits accountChanged once, even when the value does not change (for example,
        // an empty profile over an empty one), so the count is always 2.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(healthName(store.healthStatus()), health);
        // hasWarningOrAlert is true exactly for the warning and critical statuses.
        QCOMPARE(store.hasWarningOrAlert(), health == "warning" || health == "critical");
    }

    void currentBudgetAndName()
    {
        InterfaceProbe store;
        TaviCreditAccountProfile profile = accountWith(1);
        // With no currentAppBudget, the budget is looked up in appBudgets by the application name,
        // ignoring case, so the "QUILLON" entry with a limit of 3 is found.
        profile.appBudgets = QList<TaviAppBudgetStatus>{{.app = "Other"}, {.app = "QUILLON", .dailyLimitCredits = 3}};
        store.setProfile(profile);
        QCOMPARE(store.currentAppName(), QStringLiteral("Quillon"));
        QCOMPARE(store.currentAppBudget()->dailyLimitCredits, std::optional<double>(3));
        // A currentAppBudget takes precedence over the list even with an empty app, and the name
        // then still falls back to the application's.
        profile.currentAppBudget = TaviAppBudgetStatus{.app = ""};
        profile.budgetWarnings = QList<TaviBudgetWarning>{{.kind = "a", .severity = "s", .message = "1"},
                                                          {.kind = "b", .severity = "s", .message = "2"}};
        store.setProfile(profile);
        QCOMPARE(store.currentAppName(), QStringLiteral("Quillon"));
        QCOMPARE(store.currentAppBudget()->app, QString());
        QCOMPARE(store.budgetWarnings().size(), 2);
        // A non-empty app in the current budget becomes currentAppName exactly as given,
        // surrounding spaces included.
        profile.currentAppBudget = TaviAppBudgetStatus{.app = " Studio "};
        store.setProfile(profile);
        QCOMPARE(store.currentAppName(), QStringLiteral(" Studio "));
    }

    void budgetSaveRefreshes()
    {
        StoreFixture fixture;
        fixture.signIn();
        fixture.server().setReply("PUT", "/v1/app-budgets", Reply::json(200, "{}"));
        // The replies are queued in order. The first serves the initial refresh, and the second
        // serves the refresh after the save, which is the one that carries the 40-credit budget.
        fixture.server().setReplies("GET", "/v1/me", {Reply::json(200, profileJson(1)),
                                                      Reply::json(200, profileJson(1, R"(,"current_app_budget":{"app":"Quillon","daily_limit_credits":40})"))});
        fixture.refresh();
        QSignalSpy saving(fixture.store.get(), &TaviCreditsAccountStoreInterface::isSavingBudgetChanged);
        // The whitespace-only app is replaced by the application name in the body, and the unset
        // monthly limit is sent as null.
        const BudgetChange change{.app = QStringLiteral(" \n "), .dailyLimitCredits = 40};
        const auto saved = creditsRun(fixture.store->saveAppBudget(change));
        QCOMPARE(saved.value, std::optional<bool>(true));
        QCOMPARE(fixture.server().lastRequest("/v1/app-budgets").body,
                 QByteArray(R"({"app":"Quillon","daily_limit_credits":40,"monthly_limit_credits":null})"));
        // The budget shown comes from the refresh that follows the save, not from the request that
        // was sent.
        QCOMPARE(fixture.store->currentAppBudget()->dailyLimitCredits, std::optional<double>(40));
        // isSavingBudgetChanged fires twice, once when the save starts and once when it ends.
        QCOMPARE(saving.count(), 2);
        QVERIFY(!fixture.store->isSavingBudget());
        QVERIFY(!fixture.store->lastError());
    }

    void budgetFailuresShowTheirText()
    {
        StoreFixture fixture;
        // Without a token, the delete fails before sending anything and records the not-signed-in
        // text.
        const auto unsigned_ = creditsRun(fixture.store->deleteAppBudget(QStringLiteral("Quillon")));
        QCOMPARE(unsigned_.value, std::optional<bool>(false));
        QCOMPARE(fixture.store->lastError(), std::optional(TaviCreditsError::notSignedIn().description()));

        fixture.signIn();
        fixture.server().setReply("DELETE", "/v1/app-budgets/Quillon", Reply::json(500, "nope"));
        // With no app given, the delete targets the current application's path.
        QCOMPARE(creditsRun(fixture.store->deleteAppBudget(std::nullopt)).value, std::optional<bool>(false));
        QCOMPARE(fixture.store->lastError(), std::optional<QString>(QStringLiteral("HTTP 500: nope")));
        QCOMPARE(fixture.server().requestCount("/v1/me"), 0); // no refresh after a failure
        QVERIFY(!fixture.store->isSavingBudget());
    }

    // While one save is in flight, another save and a delete both return false at once and send
    // nothing.
    void secondBudgetCallSendsNothing()
    {
        StoreFixture fixture;
        fixture.signIn();
        Reply held = Reply::json(200, "{}");
        held.held = true;
        fixture.server().setReply("PUT", "/v1/app-budgets", held);
        QSignalSpy received(&fixture.server(), &TaviScriptedHttpServer::requestReceived);
        const BudgetChange change{.dailyLimitCredits = 5};
        QCoro::Task<bool> first = fixture.store->saveAppBudget(change);
        QVERIFY(received.wait());
        QCOMPARE(creditsRun(fixture.store->saveAppBudget(change)).value, std::optional<bool>(false));
        QCOMPARE(creditsRun(fixture.store->deleteAppBudget(QStringLiteral("x"))).value, std::optional<bool>(false));
        QVERIFY(fixture.store->isSavingBudget());
        fixture.server().release();
        QCOMPARE(creditsRun(std::move(first)).value, std::optional<bool>(true));
        // Only the first save reached the server, and the delete path was never requested.
        QCOMPARE(fixture.server().requestCount("/v1/app-budgets"), 1);
        QCOMPARE(fixture.server().requestCount("/v1/app-budgets/x"), 0);
    }

    // A save started during a held refresh sends its PUT at once, but its task finishes only after
    // the running refresh. The refresh that follows the save then shows the exceeded budget.
    void budgetSavedDuringARefreshShows()
    {
        StoreFixture fixture;
        fixture.signIn();
        Reply heldProfile = Reply::json(200, profileJson(1));
        heldProfile.held = true;
        fixture.server().setReplies("GET", "/v1/me", {heldProfile,
                                                      Reply::json(200, profileJson(1, R"(,"current_app_budget":{"app":"Quillon","exceeded":true})"))});
        fixture.server().setReply("PUT", "/v1/app-budgets", Reply::json(200, "{}"));
        QSignalSpy received(&fixture.server(), &TaviScriptedHttpServer::requestReceived);
        QCoro::Task<> refresh = fixture.store->refresh();
        QVERIFY(received.wait());
        const BudgetChange change{.monthlyLimitCredits = 9};
        QCoro::Task<bool> save = fixture.store->saveAppBudget(change);
        // QTRY_COMPARE spins the event loop until the PUT arrives, while the profile reply is
        // still held.
        QTRY_COMPARE(fixture.server().requestCount("/v1/app-budgets"), 1);
        QVERIFY(!save.isReady()); // waits for the running refresh
        fixture.server().release();
        QCOMPARE(creditsRun(std::move(save)).value, std::optional<bool>(true));
        creditsRun(std::move(refresh));
        // There are two profile fetches: the held refresh, and the one after the save.
        QCOMPARE(fixture.server().requestCount("/v1/me"), 2);
        QVERIFY(fixture.store->currentAppBudget()->exceeded);
        // The exceeded budget from the second fetch drives the health status to critical.
        QCOMPARE(fixture.store->healthStatus(), TaviCreditsHealthStatus::critical);
    }

    // A profile that arrives after the token was cleared is discarded. The account stays empty,
    // and the model list is never requested.
    void answerForARemovedTokenIsDropped()
    {
        StoreFixture fixture;
        fixture.signIn();
        Reply held = Reply::json(200, profileJson(77));
        held.held = true;
        fixture.server().setReply("GET", "/v1/me", held);
        QSignalSpy received(&fixture.server(), &TaviScriptedHttpServer::requestReceived);
        QCoro::Task<> refresh = fixture.store->refresh();
        QVERIFY(received.wait());
        fixture.manager().clearLocalToken(); // signed out meanwhile
        fixture.server().release();
        creditsRun(std::move(refresh));
        QVERIFY(!fixture.store->isSignedIn());
        QVERIFY(!fixture.store->profile());
        QCOMPARE(fixture.server().requestCount("/v1/ai/models"), 0);
    }

    // The handler answers the old token with a held 401 and the new token with 200 and 42 micros.
    // After the token is swapped, the stale 401 must not sign out, and the profile is fetched
    // again with the new token.
    void answerForAReplacedTokenIsFetchedAgain()
    {
        StoreFixture fixture;
        fixture.signIn(QStringLiteral("old"));
        fixture.server().setHandler("GET", "/v1/me", [](const TaviScriptedHttpServer::Request &request) {
            const bool old = request.header("Authorization") == "Bearer old";
            Reply reply = Reply::json(old ? 401 : 200, profileJson(old ? 1 : 42));
            reply.held = old;
            return reply;
        });
        QSignalSpy received(&fixture.server(), &TaviScriptedHttpServer::requestReceived);
        QCoro::Task<> refresh = fixture.store->refresh();
        QVERIFY(received.wait());
        fixture.manager().saveToken(QStringLiteral("new"));
        fixture.server().release();
        creditsRun(std::move(refresh));
        // The old token's 401 does not sign the new one out.
        QVERIFY(fixture.store->isSignedIn());
        QCOMPARE(fixture.store->profile()->availableMicros, 42);
        QVERIFY(!fixture.store->lastError());
        // The model list request also carries the new token, not the one the refresh started with.
        QCOMPARE(fixture.server().lastRequest("/v1/ai/models").header("Authorization"), QByteArray("Bearer new"));
    }
};

// This creates a QCoreApplication, since the tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(tst_TaviCreditsAccountStore)
#include "tst_TaviCreditsAccountStore.moc"
