// The browser sign-in end to end: the manager opens the portal's connect page (taken from an
// injected opener, so no browser is ever started), the test plays the browser that the portal
// sends back to the loopback listener, and the loopback gateway issues a token only for the
// verifier whose S256 challenge the page carried.
#include "CreditsTestBrowser.h"
#include "CreditsTestGateway.h"
#include "TaviKit/Credits/TaviCreditsAccountStore.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using Reply = TaviScriptedHttpServer::Reply;
using OneClickSignIn = TaviCreditsAccountManager::OneClickSignIn;
using namespace std::chrono_literals;
namespace Browser = CreditsTestBrowser;

namespace {

// The loopback gateway redeems only this code. The "code refused" row sends a different one.
const QByteArray kIssuedCode = "issued-code";

// A manager whose browser is a recorder, over a loopback gateway that redeems kIssuedCode for
// "tok-1" when the posted verifier matches the connect page's challenge.
struct SignInFixture
{
    QList<QUrl> opened;
    std::unique_ptr<CreditsTestGateway> gateway;

    explicit SignInFixture(TaviCreditsAccountManager::Options options = {})
    {
        // The recorder replaces the browser, and the tests read the listener's port and the state
        // from the URLs it collects.
        options.openURL = [this](const QUrl &url) { opened << url; };
        options.timeouts.signIn = 3s;
        gateway = std::make_unique<CreditsTestGateway>(options);
        // The token endpoint is given the same `opened` list, so it can check the posted verifier
        // against the challenge on the latest page.
        Browser::serveConnectToken(server(), opened, kIssuedCode, "tok-1");
    }
    TaviScriptedHttpServer &server() { return gateway->gateway; }
    TaviCreditsAccountManager &manager() { return *gateway->manager; }

    static QString item(const QUrl &url, const char *name) { return Browser::queryItem(url, name); }
    // The listener's port, from the connect page's redirect_uri.
    quint16 port() const { return Browser::callbackPort(opened.last()); }
    // The target the portal sends the browser back to.
    QByteArray callback(const QByteArray &code) const { return Browser::callbackTarget(opened.last(), code); }
};

OneClickSignIn signInAt(const QString &portal)
{
    // A 120 s timeout gives each run room to finish. The cancellation test raises it, so that only
    // the cancel can end its run.
    return OneClickSignIn{.portalBase = portal, .timeoutSeconds = 120};
}

} // namespace

class tst_TaviCreditsBrowserSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    void signsInWithTheTestAsTheBrowser()
    {
        SignInFixture fixture;
        QCoro::Task<QString> run = fixture.manager().startOneClickSignIn(signInAt(QStringLiteral("https://portal.test//")));
        QCOMPARE(fixture.opened.size(), 1);
        const QUrl page = fixture.opened.first();
        QCOMPARE(page.adjusted(QUrl::RemoveQuery), QUrl(QStringLiteral("https://portal.test/baglan")));
        QStringList names;
        for (const auto &[name, value] : QUrlQuery(page).queryItems())
            names << name;
        // Both the names of the query items and their order are fixed.
        QCOMPARE(names, QStringList({"redirect_uri", "code_challenge", "code_challenge_method", "state", "client"}));
        QCOMPARE(SignInFixture::item(page, "redirect_uri"),
                 QStringLiteral("http://127.0.0.1:") + QString::number(fixture.port()));
        // An S256 challenge is the base64url SHA-256 of the verifier without padding: 32 bytes
        // become 43 characters.
        QCOMPARE(SignInFixture::item(page, "code_challenge").size(), 43);
        QCOMPARE(SignInFixture::item(page, "code_challenge_method"), QStringLiteral("S256"));
        QCOMPARE(SignInFixture::item(page, "state").size(), 22);
        QCOMPARE(SignInFixture::item(page, "client"), TaviCreditsAccountManager::currentAppHeader());
        // The client header ends with the platform name, and this expectation holds only on Linux.
        QVERIFY(SignInFixture::item(page, "client").endsWith(QLatin1String(" Linux")));

        // The browser asks for the favicon first, then comes back with the code.
        QCOMPARE(Browser::get(fixture.port(), "/favicon.ico").status, 204);
        const std::unique_ptr<QTcpSocket> browser =
            Browser::send(fixture.port(), Browser::getRequest(fixture.callback(kIssuedCode)));
        std::optional<QString> savedWhenThePageCame;
        // The first readyRead records the saved token at the moment the page starts to arrive.
        // This shows the token is saved before the success page is sent.
        connect(browser.get(), &QTcpSocket::readyRead, this, [&] {
            if (!savedWhenThePageCame)
                savedWhenThePageCame = fixture.manager().savedToken().value_or(QString());
        });
        const Browser::Page answer = Browser::parse(Browser::readUntilClosed(*browser));
        QCOMPARE(answer.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(answer.title, QStringLiteral("✓ Brimstead Account Connected"));
        // The Content-Length header must match the body that is actually read.
        QCOMPARE(answer.contentLength, answer.body.size());
        QCOMPARE(savedWhenThePageCame, std::optional<QString>(QStringLiteral("tok-1")));

        const auto outcome = creditsRun(std::move(run));
        QCOMPARE(outcome.errorSummary(), QStringLiteral("ok"));
        QCOMPARE(*outcome.value, QStringLiteral("tok-1"));
        QCOMPARE(fixture.server().requestCount("/v1/connect/token"), 1);
        // The listener is closed once the run ends.
        QVERIFY(Browser::isClosed(fixture.port()));
    }

    void failedRedemptionShowsTheFailurePage_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("gateway"); // "refused", "silent", "garbage" or "" (the fake)
        QTest::addColumn<QString>("error");
        // The gateway rejects the forged code with 400, and the error summary includes the
        // gateway's body.
        QTest::newRow("code refused") << QByteArray("forged") << ""
                                      << R"(serverError HTTP 400: {"error":"invalid_grant"})";
        QTest::newRow("gateway refuses connections") << kIssuedCode << "refused" << "url cannotConnectToHost";
        QTest::newRow("gateway never answers") << kIssuedCode << "silent" << "url timedOut";
        QTest::newRow("gateway speaks garbage") << kIssuedCode << "garbage" << "serverError HTTP 0: No HTTP response";
    }
    void failedRedemptionShowsTheFailurePage()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, gateway);
        QFETCH(QString, error);
        SignInFixture fixture;
        // Each row sets up one way for the token exchange to fail. The empty row keeps the default
        // gateway with a bad code.
        if (gateway == QLatin1String("refused"))
            fixture.gateway->setGatewayURL(TaviScriptedHttpServer::refusedUrl());
        else if (gateway == QLatin1String("silent"))
            fixture.server().setReply("POST", "/v1/connect/token", Reply::silence());
        else if (gateway == QLatin1String("garbage"))
            fixture.server().setReply("POST", "/v1/connect/token", Reply::notHttp());
        QCoro::Task<QString> run = fixture.manager().startOneClickSignIn(signInAt(TaviCreditsAccountManager::defaultPortalURL()));
        const Browser::Page answer = Browser::get(fixture.port(), fixture.callback(code));
        // Every failure shows the same 400 page, whatever caused it.
        QCOMPARE(answer.statusLine, QByteArray("HTTP/1.1 400 Bad Request"));
        QCOMPARE(answer.title, QStringLiteral("Connection code expired or invalid"));
        QCOMPARE(answer.message, QStringLiteral("Please return to your Brimstead app and click Connect again."));
        QCOMPARE(creditsRun(std::move(run)).errorSummary(), error);
        // No token is saved after a failed exchange.
        QVERIFY(!fixture.manager().savedToken());
        QVERIFY(Browser::isClosed(fixture.port()));
    }

    // A refusal ends the run at once, with the portal's state or without one (it grants nothing).
    void refusedSignInEndsTheRun_data()
    {
        QTest::addColumn<bool>("withState");
        QTest::newRow("with the state") << true;
        QTest::newRow("without a state") << false;
    }
    // The denial is accepted whether or not it carries the state from the connect page.
    void refusedSignInEndsTheRun()
    {
        QFETCH(bool, withState);
        SignInFixture fixture;
        QCoro::Task<QString> run = fixture.manager().startOneClickSignIn(signInAt(TaviCreditsAccountManager::defaultPortalURL()));
        const QByteArray state = SignInFixture::item(fixture.opened.last(), "state").toUtf8();
        const Browser::Page answer =
            Browser::get(fixture.port(), "/?error=access_denied" + (withState ? "&state=" + state : QByteArray()));
        QCOMPARE(answer.title, QStringLiteral("Connection declined"));
        QCOMPARE(creditsRun(std::move(run)).errorSummary(), QStringLiteral("signInFailed"));
        // A refusal sends no token request.
        QCOMPARE(fixture.server().requestCount("/v1/connect/token"), 0);
    }

    void cancellingEndsTheRunAtOnce()
    {
        SignInFixture fixture;
        OneClickSignIn signIn = signInAt(TaviCreditsAccountManager::defaultPortalURL());
        signIn.timeoutSeconds = 3600;
        QCoro::Task<QString> run = fixture.manager().startOneClickSignIn(signIn);
        const quint16 port = fixture.port();
        QCOMPARE(Browser::get(port, "/robots.txt").status, 204); // the listener waits
        // The run waits on the listener and is ended only by this cancellation.
        signIn.cancellation.cancel();
        QCOMPARE(creditsRun(std::move(run)).errorSummary(), QStringLiteral("signInCancelled"));
        QVERIFY(Browser::isClosed(port));
        // Nothing reaches the gateway when the run is cancelled.
        QCOMPARE(fixture.server().requestCount(), 0);
    }

    void withoutBrowserTheCallerShowsThePage()
    {
        SignInFixture fixture;
        QList<QUrl> ready;
        OneClickSignIn signIn = signInAt(QStringLiteral("http://127.0.0.1:9/portal"));
        // With openBrowser off, the recorder receives nothing, and the URL goes only to
        // onConnectURLReady.
        signIn.openBrowser = false;
        signIn.onConnectURLReady = [&ready](const QUrl &url) { ready << url; };
        QCoro::Task<QString> run = fixture.manager().startOneClickSignIn(signIn);
        QVERIFY(fixture.opened.isEmpty());
        QCOMPARE(ready.size(), 1);
        // The path below the portal's own path gets /baglan appended.
        QCOMPARE(ready.first().path(), QStringLiteral("/portal/baglan"));
        fixture.opened = ready; // the fixture reads the port and the state from here
        QCOMPARE(Browser::get(fixture.port(), fixture.callback(kIssuedCode)).status, 200);
        QCOMPARE(*creditsRun(std::move(run)).value, QStringLiteral("tok-1"));
    }

    void portalWithoutWebPageIsRefused_data()
    {
        QTest::addColumn<QString>("portal");
        // Each row lacks an http or https page (empty, slashes only, a file URL, no scheme) or
        // carries a query. All of them are refused before anything is opened.
        QTest::newRow("empty") << "";
        QTest::newRow("slashes") << "///";
        QTest::newRow("file") << "file:///x";
        QTest::newRow("no scheme") << "portal.test";
        QTest::newRow("with a query") << "https://portal.test/?next=1";
    }
    void portalWithoutWebPageIsRefused()
    {
        QFETCH(QString, portal);
        SignInFixture fixture;
        QCOMPARE(creditsRun(fixture.manager().startOneClickSignIn(signInAt(portal))).errorSummary(),
                 QStringLiteral("invalidGatewayURL"));
        QVERIFY(fixture.opened.isEmpty());
    }

    void successPageFollowsTheLanguageOfTheCallback()
    {
        SignInFixture fixture;
        QCoro::Task<QString> run = fixture.manager().startOneClickSignIn(signInAt(TaviCreditsAccountManager::defaultPortalURL()));
        // The language is switched after the run starts but before the callback arrives, so the
        // page follows the language current at callback time.
        TaviLanguage::setCurrent(TaviLanguage::tr);
        // The guard restores English when the test ends, so later tests keep English texts.
        const auto restore = qScopeGuard([] { TaviLanguage::setCurrent(TaviLanguage::en); });
        const Browser::Page answer = Browser::get(fixture.port(), fixture.callback(kIssuedCode));
        QCOMPARE(answer.title, QStringLiteral("✓ Brimstead Hesabı Bağlandı"));
        QCOMPARE(creditsRun(std::move(run)).errorSummary(), QStringLiteral("ok"));
    }

    void syncingTheSharedStoreEndsBeforeTheRun()
    {
        SignInFixture fixture; // the default account files, which the shared manager reads too
        fixture.server().setReply("GET", "/v1/me", Reply::json(200, R"({"available_micros":4000000})"));
        fixture.server().setReply("GET", "/v1/ai/models",
                                  Reply::json(200, R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})"));
        OneClickSignIn signIn = signInAt(TaviCreditsAccountManager::defaultPortalURL());
        // With syncSharedStore on, the shared store is refreshed with the new token before the
        // run's task completes.
        signIn.syncSharedStore = true;
        QCoro::Task<QString> run = fixture.manager().startOneClickSignIn(signIn);
        QCOMPARE(Browser::get(fixture.port(), fixture.callback(kIssuedCode)).status, 200);
        QCOMPARE(creditsRun(std::move(run)).errorSummary(), QStringLiteral("ok"));
        const TaviCreditsAccountStore &shared = TaviCreditsAccountStore::shared();
        QVERIFY(shared.isSignedIn());
        QCOMPARE(shared.profile()->availableMicros, 4000000);
        // The shared store's profile request used the token that was just issued.
        QCOMPARE(fixture.server().lastRequest("/v1/me").header("Authorization"), QByteArray("Bearer tok-1"));
    }
};

QTEST_GUILESS_MAIN(tst_TaviCreditsBrowserSignIn)
#include "tst_TaviCreditsBrowserSignIn.moc"
