// The store's sign-in and account actions against the loopback gateway, in virtual time: the
// device-code flow with its pauses, deadline and outcomes, the browser flow with the test as the
// browser, cancelling and superseding a sign-in, a pasted token, signing out, and the portal's
// pages. Browsers are a recorder: nothing is ever opened.
#include "CreditsTestBrowser.h"
#include "CreditsTestGateway.h"
#include "TaviKit/Credits/TaviCreditsAccountStore.h"
#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Platform/TaviURLOpener.h"
#include "TaviKit/Utilities/TaviSleep.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Reply = TaviScriptedHttpServer::Reply;
using namespace std::chrono_literals;
namespace Browser = CreditsTestBrowser;

namespace {

// Builds a device-code answer in compact JSON. The two verification addresses can be overridden,
// so tests can feed unusable ones.
QByteArray deviceStart(const QByteArray &deviceCode, qint64 interval, qint64 expiresIn,
                       const QByteArray &complete = "https://portal.test/device?code=WXYZ",
                       const QByteArray &plain = "https://portal.test/device")
{
    const QJsonObject start{
        {"device_code", QString::fromUtf8(deviceCode)},
        {"user_code", "WXYZ"},
        {"verification_uri", QString::fromUtf8(plain)},
        {"verification_uri_complete", QString::fromUtf8(complete)},
        {"expires_in", expiresIn},
        {"interval", interval},
    };
    return QJsonDocument(start).toJson(QJsonDocument::Compact);
}

// The gateway's answer to one device-token poll.
Reply pollReply(const QByteArray &outcome)
{
    // Outcome names map to the gateway's poll answers. Any other name, such as "pending", falls
    // through to authorization_pending.
    if (outcome == "approved")
        return Reply::json(200, R"({"access_token":"dev-tok"})");
    if (outcome == "denied")
        return Reply::json(403, R"({"error":"access_denied"})");
    if (outcome == "expired")
        return Reply::json(400, R"({"error":"expired_token"})");
    if (outcome == "slow")
        return Reply::json(400, R"({"error":"slow_down"})");
    if (outcome == "broken")
        return Reply::text(500, "oops");
    return Reply::json(400, R"({"error":"authorization_pending"})");
}

// A store over a manager whose browser is a recorder, a loopback gateway, a clock the pauses move
// and pauses that return at once, or wait (on the event loop) while `holdSleeps` is set.
struct FlowFixture
{
    // The manager's openURL only appends here, so the list records every page the store asked to
    // open, in order.
    QList<QUrl> opened;
    std::unique_ptr<CreditsTestGateway> gateway;
    // Virtual time starts here. Each pause moves it, and it is what the store reads as its clock.
    QDateTime now = QDateTime(QDate(2025, 5, 1), QTime(9, 0), Qt::UTC);
    QList<qint64> pauses; // seconds, in the order asked for
    bool holdSleeps = false;
    // Counts the pauses still running. The destructor and tests wait on it to know that a sign-in
    // task has left its pause.
    int heldSleeps = 0;
    // Declared after gateway, so the store, which keeps a reference to the manager, is destroyed
    // before the gateway that owns that manager.
    std::unique_ptr<TaviCreditsAccountStore> store;

    // The store takes its clock and pauses from the fixture. Default /v1/me and /v1/ai/models
    // replies let any sign-in that succeeds finish its refresh. The browser flow's token exchange
    // answers the "issued" grant with "web-tok".
    FlowFixture()
    {
        TaviCreditsAccountManager::Options options;
        options.openURL = [this](const QUrl &url) { opened << url; };
        options.timeouts.signIn = 5s;
        gateway = std::make_unique<CreditsTestGateway>(options);
        store = std::make_unique<TaviCreditsAccountStore>(
            *gateway->manager,
            TaviCreditsAccountStore::Options{
                .clock = [this] { return now; },
                .sleep = [this](std::chrono::milliseconds pause, TaviCancellation cancellation) {
                    return sleep(pause, cancellation);
                }});
        server().setReply("GET", "/v1/me", Reply::json(200, R"({"available_micros":3000000,"portal_url":"https://portal.test"})"));
        server().setReply("GET", "/v1/ai/models", Reply::json(200, R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})"));
        Browser::serveConnectToken(server(), opened, "issued", "web-tok");
    }
    ~FlowFixture()
    {
        // Every sign-in ends before the fixture goes: its sleeps, and its listeners' ports.
        store->cancelPendingSignIn();
        if (!QTest::qWaitFor([this] { return heldSleeps == 0; }, 10000))
            qWarning("a held pause did not end");
        // Only pages whose path ends in "/baglan" are browser sign-ins with a local listener. Each
        // listener's port must close before the next test reuses ports.
        for (const QUrl &page : std::as_const(opened)) {
            if (page.path().endsWith(QLatin1String("/baglan"))
                && !QTest::qWaitFor([&page] { return Browser::isClosed(Browser::callbackPort(page)); }, 10000))
                qWarning("a sign-in listener stayed open");
        }
    }

    // Records whole seconds, dropping any remainder, and moves the clock by the full pause before
    // waiting. Deadline checks therefore see the new time even while the pause is held. It returns
    // false when cancelled, whether during the hold or before.
    QCoro::Task<bool> sleep(std::chrono::milliseconds pause, TaviCancellation cancellation)
    {
        pauses << pause.count() / 1000;
        now = now.addMSecs(pause.count());
        ++heldSleeps;
        // Real waiting happens only while holdSleeps is set. It is 10 ms slices on the event loop,
        // so cancellation is noticed within one slice.
        while (holdSleeps && !cancellation.isCancelled())
            co_await taviSleep(10ms, cancellation);
        --heldSleeps;
        co_return !cancellation.isCancelled();
    }

    TaviScriptedHttpServer &server() { return gateway->gateway; }
    TaviCreditsAccountManager &manager() { return *gateway->manager; }
    bool waitUntilIdle() { return QTest::qWaitFor([this] { return !store->isSigningIn(); }, 20000); }
    // The server repeats the last reply once the list runs out, so {"pending"} answers every poll.
    void setPolls(const QByteArrayList &outcomes)
    {
        QList<Reply> replies;
        for (const QByteArray &outcome : outcomes)
            replies << pollReply(outcome);
        server().setReplies("POST", "/v1/device/token", replies);
    }
};

const QString kExpired = QStringLiteral("Device approval code expired.");
const QString kDenied = QStringLiteral("Device connection was denied.");

} // namespace

class tst_TaviCreditsSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    // Each slow_down lengthens the pause: 5 becomes 8 and then 11, while 19 and 30 both become 20.
    // Interval 1 is raised to 3, and 30 seconds of expiry still allow 20 pauses. A huge interval
    // is cut to 86400, and after its one poll the deadline has passed. Terminal answers end
    // polling with a localized error.
    void deviceFlow_data()
    {
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<QByteArrayList>("polls"); // the last one repeats
        QTest::addColumn<QList<qint64>>("pauses");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error"); // "" when signed in
        QTest::newRow("slowed down twice") << 5LL << 600LL << QByteArrayList{"slow", "slow", "approved"}
                                           << QList<qint64>{5, 8, 11} << "en" << "";
        QTest::newRow("slowed from 19") << 19LL << 600LL << QByteArrayList{"slow", "approved"}
                                        << QList<qint64>{19, 20} << "en" << "";
        QTest::newRow("slowed from 30") << 30LL << 600LL << QByteArrayList{"slow", "approved"}
                                        << QList<qint64>{30, 20} << "en" << "";
        QTest::newRow("pending until the deadline") << 1LL << 30LL << QByteArrayList{"pending"}
                                                    << QList<qint64>(20, 3) << "en" << kExpired;
        QTest::newRow("denied") << 5LL << 600LL << QByteArrayList{"pending", "denied"} << QList<qint64>{5, 5}
                                << "en" << kDenied;
        QTest::newRow("denied in Turkish") << 5LL << 600LL << QByteArrayList{"denied"} << QList<qint64>{5} << "tr"
                                           << "Cihaz bağlantısı reddedildi.";
        QTest::newRow("expired") << 5LL << 600LL << QByteArrayList{"expired"} << QList<qint64>{5} << "en" << kExpired;
        QTest::newRow("expired in Turkish") << 5LL << 600LL << QByteArrayList{"expired"} << QList<qint64>{5} << "tr"
                                            << "Onay kodunun süresi doldu.";
        QTest::newRow("poll fails") << 5LL << 600LL << QByteArrayList{"broken"} << QList<qint64>{5} << "en"
                                    << "HTTP 500: oops";
        QTest::newRow("huge interval is clamped") << 9007199254740992LL << 600LL << QByteArrayList{"pending"}
                                                  << QList<qint64>{86400} << "en" << kExpired;
    }
    void deviceFlow()
    {
        QFETCH(qint64, interval);
        QFETCH(qint64, expiresIn);
        QFETCH(QByteArrayList, polls);
        QFETCH(QList<qint64>, pauses);
        QFETCH(QString, language);
        QFETCH(QString, error);
        FlowFixture fixture;
        // The language is global, so the guard restores English even when a check fails and
        // returns early.
        TaviLanguage::setCurrent(*TaviLanguage::fromRaw(language));
        const auto restore = qScopeGuard([] { TaviLanguage::setCurrent(TaviLanguage::en); });
        fixture.server().setReply("POST", "/v1/device/code", Reply::json(200, deviceStart("dev-1", interval, expiresIn)));
        fixture.setPolls(polls);
        const QDateTime begun = fixture.now;

        fixture.store->startDeviceSignIn();
        QVERIFY(fixture.store->isSigningIn());
        QVERIFY(fixture.waitUntilIdle());
        QCOMPARE(fixture.pauses, pauses);
        // One poll follows each pause, so the counts must match.
        QCOMPARE(fixture.server().requestCount("/v1/device/token"), pauses.size());
        QCOMPARE(fixture.server().lastRequest("/v1/device/token").body, QByteArray(R"({"device_code":"dev-1"})"));
        // The client name combines the application name set in initTestCase with the platform
        // word.
        QCOMPARE(fixture.server().lastRequest("/v1/device/code").body, QByteArray(R"({"client":"Quillon Linux"})"));
        // Only the complete verification address is opened, once, whatever the outcome.
        QCOMPARE(fixture.opened, QList<QUrl>{QUrl(QStringLiteral("https://portal.test/device?code=WXYZ"))});
        QCOMPARE(fixture.store->lastError().value_or(QString()), error);
        QCOMPARE(fixture.store->isSignedIn(), error.isEmpty());
        QVERIFY(!fixture.store->pendingDeviceSignIn());
        // Only the interval-1 pending row reaches this check: 20 pauses of 3 s make 60 s, though
        // expires_in was 30.
        if (error == kExpired && polls == QByteArrayList{"pending"} && interval == 1)
            QCOMPARE(begun.secsTo(fixture.now), 60); // the deadline is at least a minute away
        if (error.isEmpty())
            QCOMPARE(fixture.store->profile()->availableMicros, 3000000);
    }

    void deviceFlowPublishesItsCode()
    {
        FlowFixture fixture;
        // Holding the first pause freezes the flow after the code is published and before the
        // first poll.
        fixture.holdSleeps = true;
        fixture.server().setReply("POST", "/v1/device/code", Reply::json(200, deviceStart("dev-1", 5, 600)));
        fixture.setPolls({"approved"});
        fixture.store->startDeviceSignIn();
        QTRY_COMPARE(fixture.heldSleeps, 1);
        QVERIFY(fixture.store->isSigningIn());
        QCOMPARE(fixture.store->pendingDeviceSignIn()->userCode, QStringLiteral("WXYZ"));
        QCOMPARE(fixture.server().requestCount("/v1/device/token"), 0); // the first poll comes one pause later
        fixture.holdSleeps = false;
        QVERIFY(fixture.waitUntilIdle());
        QVERIFY(fixture.store->isSignedIn());
    }

    // An https complete address is opened as given. Otherwise the https plain address is used.
    // http is accepted only for 127.0.0.1. When neither qualifies nothing is opened, yet polling
    // still goes on.
    void verificationPageMustBeAWebPage_data()
    {
        QTest::addColumn<QByteArray>("complete");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("opened"); // "" for none
        QTest::newRow("complete") << QByteArray("https://p.test/d?c=1") << QByteArray("https://p.test/d")
                                  << "https://p.test/d?c=1";
        QTest::newRow("complete is no URL") << QByteArray("not a url") << QByteArray("https://p.test/d")
                                            << "https://p.test/d";
        QTest::newRow("complete is a file") << QByteArray("file:///etc/passwd") << QByteArray("https://p.test/d")
                                            << "https://p.test/d";
        QTest::newRow("complete is plain http") << QByteArray("http://p.test/d?c=1") << QByteArray("https://p.test/d")
                                                << "https://p.test/d";
        QTest::newRow("http to this machine") << QByteArray("http://127.0.0.1:8/d?c=1") << QByteArray("")
                                              << "http://127.0.0.1:8/d?c=1";
        QTest::newRow("neither") << QByteArray("javascript:alert(1)") << QByteArray("") << "";
    }
    void verificationPageMustBeAWebPage()
    {
        QFETCH(QByteArray, complete);
        QFETCH(QByteArray, plain);
        QFETCH(QString, opened);
        FlowFixture fixture;
        fixture.server().setReply("POST", "/v1/device/code", Reply::json(200, deviceStart("d", 5, 600, complete, plain)));
        fixture.setPolls({"approved"});
        fixture.store->startDeviceSignIn();
        QVERIFY(fixture.waitUntilIdle());
        QCOMPARE(fixture.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QVERIFY(fixture.store->isSignedIn()); // polling went on either way
    }

    // A failed code request ends the flow at once, with no pause, no page and no pending code. The
    // server's text becomes the error.
    void refusedDeviceCodeRequest()
    {
        FlowFixture fixture;
        fixture.server().setReply("POST", "/v1/device/code", Reply::text(500, "nope"));
        fixture.store->startDeviceSignIn();
        QVERIFY(fixture.waitUntilIdle());
        QCOMPARE(fixture.store->lastError(), std::optional<QString>(QStringLiteral("HTTP 500: nope")));
        QVERIFY(fixture.pauses.isEmpty());
        QVERIFY(fixture.opened.isEmpty());
        QVERIFY(!fixture.store->pendingDeviceSignIn());
    }

    // The spy starts after the flow is running, so it counts only what cancelling emits.
    // Cancelling during a pause must report no error and send no poll.
    void cancelDuringAPauseIsSilent()
    {
        FlowFixture fixture;
        fixture.holdSleeps = true;
        fixture.server().setReply("POST", "/v1/device/code", Reply::json(200, deviceStart("dev-1", 5, 600)));
        fixture.setPolls({"denied"});
        fixture.store->startDeviceSignIn();
        QTRY_COMPARE(fixture.heldSleeps, 1);
        QSignalSpy errors(fixture.store.get(), &TaviCreditsAccountStoreInterface::lastErrorChanged);
        fixture.store->cancelPendingSignIn();
        QVERIFY(!fixture.store->isSigningIn());
        QVERIFY(!fixture.store->pendingDeviceSignIn());
        QTRY_COMPARE(fixture.heldSleeps, 0);
        QCOMPARE(errors.count(), 0);
        QVERIFY(!fixture.store->lastError());
        QCOMPARE(fixture.server().requestCount("/v1/device/token"), 0);
    }

    // Both starts are held at their pauses. The first start's pause must end, leaving only the
    // second one running, before its pending code can read "second".
    void secondStartSupersedesTheFirstSilently()
    {
        FlowFixture fixture;
        fixture.holdSleeps = true;
        fixture.server().setReplies("POST", "/v1/device/code", {Reply::json(200, deviceStart("first", 5, 600)),
                                                                Reply::json(200, deviceStart("second", 7, 600))});
        fixture.setPolls({"approved"});
        fixture.store->startDeviceSignIn();
        QTRY_COMPARE(fixture.heldSleeps, 1);
        fixture.store->startDeviceSignIn();
        QTRY_COMPARE(fixture.pauses.size(), 2);
        QTRY_COMPARE(fixture.heldSleeps, 1); // the first pause ended, the second runs
        // These spies are created after both starts, so they count only what follows releasing the
        // second pause.
        QSignalSpy signingIn(fixture.store.get(), &TaviCreditsAccountStoreInterface::isSigningInChanged);
        QSignalSpy errors(fixture.store.get(), &TaviCreditsAccountStoreInterface::lastErrorChanged);
        // The first task has ended without touching the second sign-in.
        QVERIFY(fixture.store->isSigningIn());
        QCOMPARE(fixture.store->pendingDeviceSignIn()->deviceCode, QStringLiteral("second"));
        QCOMPARE(fixture.server().requestCount("/v1/device/token"), 0);

        fixture.holdSleeps = false;
        QVERIFY(fixture.waitUntilIdle());
        QCOMPARE(fixture.pauses, (QList<qint64>{5, 7}));
        QCOMPARE(fixture.server().requestCount("/v1/device/token"), 1);
        QCOMPARE(fixture.server().lastRequest("/v1/device/token").body, QByteArray(R"({"device_code":"second"})"));
        QCOMPARE(signingIn.count(), 1); // only the second's final step
        QCOMPARE(errors.count(), 1);    // the refresh's
        QVERIFY(!fixture.store->lastError());
        QVERIFY(fixture.store->isSignedIn());
    }

    // With no profile loaded yet, the page goes to the default portal host. The connect URL is
    // published only once its listener is ready, so the test waits for it before acting as the
    // browser.
    void browserSignInWithTheTestAsTheBrowser()
    {
        FlowFixture fixture;
        fixture.store->startOneClickSignIn();
        QVERIFY(fixture.store->isSigningIn());
        QCOMPARE(fixture.opened.size(), 1);
        const QUrl page = fixture.opened.first();
        QCOMPARE(page.host(), QUrl(TaviCreditsAccountManager::defaultPortalURL()).host()); // no profile yet
        QTRY_COMPARE(fixture.store->pendingConnectURL(), std::optional<QUrl>(page));

        // The test plays the browser: it requests the callback with the "issued" grant, and the
        // listener must answer 200 before the store exchanges the grant for "web-tok".
        const Browser::Page answer = Browser::get(Browser::callbackPort(page), Browser::callbackTarget(page, "issued"));
        QCOMPARE(answer.status, 200);
        QVERIFY(fixture.waitUntilIdle());
        QVERIFY(fixture.store->isSignedIn());
        QCOMPARE(fixture.manager().savedToken(), std::optional<QString>(QStringLiteral("web-tok")));
        QCOMPARE(fixture.store->profile()->availableMicros, 3000000);
        QVERIFY(!fixture.store->pendingConnectURL());
        QVERIFY(!fixture.store->lastError());
    }

    // The gateway rejects the "forged" grant. The listener then answers 400, and the gateway's
    // status and body become the error text.
    void browserSignInFailureShowsItsText()
    {
        FlowFixture fixture;
        fixture.store->startOneClickSignIn();
        const QUrl page = fixture.opened.first();
        QCOMPARE(Browser::get(Browser::callbackPort(page), Browser::callbackTarget(page, "forged")).status, 400);
        QVERIFY(fixture.waitUntilIdle());
        QCOMPARE(fixture.store->lastError(), std::optional<QString>(QStringLiteral(R"(HTTP 400: {"error":"invalid_grant"})")));
        QVERIFY(!fixture.store->isSignedIn());
        QVERIFY(!fixture.store->pendingConnectURL());
    }

    // A second start opens a new page and closes the first listener without reporting an error.
    // Only the second one can complete the sign-in.
    void secondBrowserSignInCancelsTheFirst()
    {
        FlowFixture fixture;
        fixture.store->startOneClickSignIn();
        const QUrl first = fixture.opened.first();
        fixture.store->startOneClickSignIn();
        QCOMPARE(fixture.opened.size(), 2);
        const QUrl second = fixture.opened.last();
        QTRY_COMPARE(fixture.store->pendingConnectURL(), std::optional<QUrl>(second));
        QTRY_VERIFY(Browser::isClosed(Browser::callbackPort(first)));
        QVERIFY(fixture.store->isSigningIn());
        QVERIFY(!fixture.store->lastError());

        QCOMPARE(Browser::get(Browser::callbackPort(second), Browser::callbackTarget(second, "issued")).status, 200);
        QVERIFY(fixture.waitUntilIdle());
        QVERIFY(fixture.store->isSignedIn());
        QVERIFY(!fixture.store->lastError());
    }

    // Cancelling clears the pending URL at once. The port closes shortly after, with no error.
    void cancellingABrowserSignInClosesItsPort()
    {
        FlowFixture fixture;
        fixture.store->startOneClickSignIn();
        const quint16 port = Browser::callbackPort(fixture.opened.first());
        QTRY_VERIFY(fixture.store->pendingConnectURL());
        fixture.store->cancelPendingSignIn();
        QVERIFY(!fixture.store->isSigningIn());
        QVERIFY(!fixture.store->pendingConnectURL());
        QTRY_VERIFY(Browser::isClosed(port));
        QVERIFY(!fixture.store->lastError());
    }

    // Whitespace-only text is refused with a message. A padded token is trimmed to "tok-m" before
    // it is used.
    void pastedToken_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << " \t\n " << false << "Please paste a valid Brimstead token.";
        QTest::newRow("padded") << "  tok-m \n" << true << "";
    }
    void pastedToken()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, result);
        QFETCH(QString, error);
        FlowFixture fixture;
        fixture.holdSleeps = true;
        fixture.server().setReply("POST", "/v1/device/code", Reply::json(200, deviceStart("dev-1", 5, 600)));
        fixture.store->startDeviceSignIn();
        QTRY_COMPARE(fixture.heldSleeps, 1);

        // creditsRun drives the store's task to completion on the event loop and exposes its
        // result.
        QCOMPARE(creditsRun(fixture.store->saveManualToken(pasted)).value, std::optional<bool>(result));
        QCOMPARE(fixture.store->lastError().value_or(QString()), error);
        // A blank text leaves the running sign-in alone; a token replaces it.
        QCOMPARE(fixture.store->isSigningIn(), !result);
        QCOMPARE(fixture.store->pendingDeviceSignIn().has_value(), !result);
        if (result) {
            QCOMPARE(fixture.manager().savedToken(), std::optional<QString>(QStringLiteral("tok-m")));
            QCOMPARE(fixture.server().lastRequest("/v1/me").header("Authorization"), QByteArray("Bearer tok-m"));
            QTRY_COMPARE(fixture.heldSleeps, 0);
            QVERIFY(!fixture.store->lastError());
        } else {
            QVERIFY(!fixture.manager().savedToken());
            // A refused paste leaves the held device pause running.
            QCOMPARE(fixture.heldSleeps, 1);
        }
    }

    void signOutWithTheGatewayDown()
    {
        FlowFixture fixture;
        QVERIFY(*creditsRun(fixture.store->saveManualToken(QStringLiteral("tok-m"))).value);
        QVERIFY(fixture.store->profile());
        // The logout call fails below HTTP, yet signing out must still clear everything locally
        // without an error.
        fixture.server().setReply("POST", "/v1/logout", Reply::notHttp());
        // The clock moves 42 s, so lastSyncedAt is shown to take the sign-out's time, not the
        // earlier sign-in's.
        fixture.now = fixture.now.addSecs(42);
        creditsRun(fixture.store->signOut());
        QVERIFY(!fixture.store->isSignedIn());
        QVERIFY(!fixture.store->profile());
        QVERIFY(fixture.store->activeAIProviders().isEmpty());
        QCOMPARE(fixture.store->lastSyncedAt(), std::optional<QDateTime>(fixture.now));
        QVERIFY(!fixture.store->lastError());
        // The logout request still carries the token, which is removed from storage only
        // afterwards.
        QCOMPARE(fixture.server().lastRequest("/v1/logout").header("Authorization"), QByteArray("Bearer tok-m"));
        QVERIFY(!fixture.manager().savedToken());
    }

    // Without a usable portal the default host is used. English uses /en/credits and /en/usage,
    // and other languages such as "de" fall back to those paths. Turkish has its own paths. A
    // profile portal counts only when it is https, or http on 127.0.0.1. A trailing slash does not
    // double.
    void portalPages_data()
    {
        QTest::addColumn<QByteArray>("portal"); // the profile's "portal_url"; empty: no profile
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("topUp");
        QTest::addColumn<QString>("usage");
        QTest::newRow("no profile, English") << QByteArray() << "en" << "https://account.brimstead.com/en/credits"
                                             << "https://account.brimstead.com/en/usage";
        QTest::newRow("no profile, Turkish") << QByteArray() << "tr" << "https://account.brimstead.com/kredi"
                                             << "https://account.brimstead.com/kullanim";
        QTest::newRow("profile's portal") << QByteArray("\"https://portal.test/\"") << "de"
                                          << "https://portal.test/en/credits" << "https://portal.test/en/usage";
        QTest::newRow("empty portal") << QByteArray("\"\"") << "en" << "https://account.brimstead.com/en/credits"
                                      << "https://account.brimstead.com/en/usage";
        QTest::newRow("file portal") << QByteArray("\"file:///x\"") << "tr" << "https://account.brimstead.com/kredi"
                                     << "https://account.brimstead.com/kullanim";
        QTest::newRow("plain http portal") << QByteArray("\"http://portal.test\"") << "en"
                                           << "https://account.brimstead.com/en/credits"
                                           << "https://account.brimstead.com/en/usage";
        QTest::newRow("portal on this machine") << QByteArray("\"http://127.0.0.1:3000\"") << "en"
                                                << "http://127.0.0.1:3000/en/credits"
                                                << "http://127.0.0.1:3000/en/usage";
    }
    void portalPages()
    {
        QFETCH(QByteArray, portal);
        QFETCH(QString, language);
        QFETCH(QString, topUp);
        QFETCH(QString, usage);
        FlowFixture fixture;
        // A manual sign-in loads a profile carrying the row's portal before the pages are opened.
        if (!portal.isEmpty()) {
            fixture.server().setReply("GET", "/v1/me", Reply::json(200, "{\"portal_url\":" + portal + "}"));
            QVERIFY(*creditsRun(fixture.store->saveManualToken(QStringLiteral("tok"))).value);
        }
        const TaviLanguage pageLanguage = *TaviLanguage::fromRaw(language);
        fixture.store->openTopUpPage(pageLanguage);
        fixture.store->openBudgetsPage(pageLanguage);
        QCOMPARE(fixture.opened, (QList<QUrl>{QUrl(topUp), QUrl(usage)}));

        // The browser sign-in starts from the same portal.
        fixture.store->startOneClickSignIn();
        QCOMPARE(fixture.opened.size(), 3);
        // Only scheme, host and port are compared, because the sign-in page's path and query
        // differ from the top-up page's.
        QCOMPARE(fixture.opened.last().adjusted(QUrl::RemoveQuery | QUrl::RemovePath),
                 QUrl(topUp).adjusted(QUrl::RemoveQuery | QUrl::RemovePath));
    }

    void withoutItsOwnOpenerThePagesGoToTheProcessOpener()
    {
        // This manager has no opener of its own, so the store falls back to the process-wide
        // TaviURLOpener. With none installed, it only logs the warning.
        CreditsTestGateway gateway; // a manager without an opener of its own
        TaviCreditsAccountStore store(*gateway.manager);
        QTest::ignoreMessage(QtWarningMsg,
                             "no browser opener is installed; not opening a page of account.brimstead.com");
        store.openTopUpPage(TaviLanguage::en); // nothing is opened

        QList<QUrl> opened;
        TaviURLOpener::install([&opened](const QUrl &url) { opened << url; });
        // The opener is process-wide, so the guard uninstalls it for the tests that follow.
        const auto uninstall = qScopeGuard([] { TaviURLOpener::install({}); });
        store.openBudgetsPage(TaviLanguage::tr);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://account.brimstead.com/kullanim"))});
    }
};

QTEST_GUILESS_MAIN(tst_TaviCreditsSignIn)
#include "tst_TaviCreditsSignIn.moc"
