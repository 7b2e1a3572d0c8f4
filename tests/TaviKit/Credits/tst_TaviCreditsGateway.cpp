// The credits gateway calls against a loopback gateway: what each request carries, how each
// answer is read, and how failures of the gateway and of the connection are told apart.
#include "CreditsTestGateway.h"
#include "TaviKit/Credits/TaviCreditsAccountFile.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QTest>

#include <limits>

using Reply = TaviScriptedHttpServer::Reply;
using BudgetChange = TaviCreditsAccountManager::BudgetChange;
using namespace std::chrono_literals;

namespace {

const QByteArray kProfile = R"({"user_id":"u1","available_micros":2500000,"held_micros":0})";

// Turns a poll result into one string so a data row can compare successes and failures in a single
// column. An approved result includes its token exactly as the result holds it, so the "approved
// with blanks" row shows the token untrimmed while the saved token is trimmed.
QString pollSummary(const TaviDevicePollResult &result)
{
    switch (result.kind()) {
    case TaviDevicePollResult::Kind::approved: return QStringLiteral("approved ") + result.token();
    case TaviDevicePollResult::Kind::pending: return QStringLiteral("pending");
    case TaviDevicePollResult::Kind::slowDown: return QStringLiteral("slowDown");
    case TaviDevicePollResult::Kind::denied: return QStringLiteral("denied");
    case TaviDevicePollResult::Kind::expired: return QStringLiteral("expired");
    }
    // Reached only if kind() holds a value other than the five listed cases; the empty string then
    // fails the comparison instead of matching a real outcome.
    return {};
}

// Every gateway call, sign-out last (it never fails).
struct GatewayCall
{
    // The method and path of the request, separated by one space; closedWithoutAnswerIsSentOnce
    // uses it both as the row name and as the expected method + ' ' + path the gateway records.
    const char *request;
    // Makes the call on the given manager and reduces its result to errorSummary(), so one test
    // can drive every call the same way.
    QString (*run)(TaviCreditsAccountManager &manager);
};
// Sign-out must stay the last entry: closedWithoutAnswerIsSentOnce expects "ok" only from the last
// index and "No HTTP response" from all the others.
const GatewayCall kEveryCall[] = {
    {"POST /v1/device/code",
     [](TaviCreditsAccountManager &m) { return creditsRun(m.startDeviceSignIn(QStringLiteral("Quillon"))).errorSummary(); }},
    {"POST /v1/device/token", [](TaviCreditsAccountManager &m) { return creditsRun(m.pollDeviceSignIn("d")).errorSummary(); }},
    {"POST /v1/connect/token",
     [](TaviCreditsAccountManager &m) { return creditsRun(m.redeemConnectCode("c", "v")).errorSummary(); }},
    {"GET /v1/me", [](TaviCreditsAccountManager &m) { return creditsRun(m.fetchProfile()).errorSummary(); }},
    {"GET /v1/ai/models",
     [](TaviCreditsAccountManager &m) { return creditsRun(m.fetchAvailableAIProviders()).errorSummary(); }},
    {"PUT /v1/app-budgets",
     [](TaviCreditsAccountManager &m) { return creditsRun(m.saveAppBudget({.app = QStringLiteral("a")})).errorSummary(); }},
    {"DELETE /v1/app-budgets/a",
     [](TaviCreditsAccountManager &m) { return creditsRun(m.deleteAppBudget(QStringLiteral("a"))).errorSummary(); }},
    {"POST /v1/logout", [](TaviCreditsAccountManager &m) { return creditsRun(m.signOut()).errorSummary(); }},
};

} // namespace

// Each slot builds its own CreditsTestGateway fixture, which supplies the loopback gateway and a
// manager pointed at it. A slot first scripts replies by method and path, then runs a call through
// creditsRun and compares errorSummary() or the decoded value. Finally it inspects the recorded
// requests, the saved token or the stored account bytes.
class tst_TaviCreditsGateway : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application name feeds the client name in the device-start body and the app header.
    // appHeaderNamesTheCallingApp changes the name and sets it back to this value.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    // The rows spell out the poll rules. A token counts only on a 200 with a non-blank
    // access_token. An exact lowercase error code decides pending, slowDown, denied or expired,
    // whatever the status among 400, 401 and 403, and both expired_token and invalid_grant map to
    // expired. Everything else is a serverError carrying the status and the body text.
    void devicePoll_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        // An empty string means no token was saved, because the test compares
        // savedToken().value_or(QString()).
        QTest::addColumn<QString>("saved"); // "" for none
        QTest::newRow("approved") << 200 << QByteArray(R"({"access_token":"tok-9"})") << "approved tok-9" << "tok-9";
        // The approved outcome keeps the token as received, with its leading space and trailing
        // newline, but the saved token is the trimmed "tok-9".
        QTest::newRow("approved with blanks") << 200 << QByteArray(R"({"access_token":" tok-9\n"})")
                                              << "approved  tok-9\n" << "tok-9";
        QTest::newRow("pending on 400") << 400 << QByteArray(R"({"error":"authorization_pending"})") << "pending" << "";
        QTest::newRow("slow down on 400") << 400 << QByteArray(R"({"error":"slow_down"})") << "slowDown" << "";
        QTest::newRow("slow down on 401") << 401 << QByteArray(R"({"error":"slow_down"})") << "slowDown" << "";
        QTest::newRow("denied") << 403 << QByteArray(R"({"error":"access_denied"})") << "denied" << "";
        QTest::newRow("expired token") << 400 << QByteArray(R"({"error":"expired_token"})") << "expired" << "";
        QTest::newRow("invalid grant") << 400 << QByteArray(R"({"error":"invalid_grant"})") << "expired" << "";
        QTest::newRow("401 without error") << 401 << QByteArray(R"({"message":"no"})")
                                           << R"(serverError HTTP 401: {"message":"no"})" << "";
        QTest::newRow("empty token") << 200 << QByteArray(R"({"access_token":""})")
                                     << R"(serverError HTTP 200: {"access_token":""})" << "";
        QTest::newRow("blank token") << 200 << QByteArray(R"({"access_token":"  "})")
                                     << R"(serverError HTTP 200: {"access_token":"  "})" << "";
        // On a 200 an error field outweighs an empty token: the answer reads as pending, not as a
        // server error.
        QTest::newRow("empty token, pending") << 200
                                              << QByteArray(R"({"access_token":"","error":"authorization_pending"})")
                                              << "pending" << "";
        // Error codes are compared case-sensitively, so "Slow_Down" falls through to a server
        // error.
        QTest::newRow("error case differs") << 400 << QByteArray(R"({"error":"Slow_Down"})")
                                            << R"(serverError HTTP 400: {"error":"Slow_Down"})" << "";
        // A token is not taken from an error status: a 500 carrying access_token is still a server
        // error, and nothing is saved.
        QTest::newRow("token on an error status") << 500 << QByteArray(R"({"access_token":"t"})")
                                                  << R"(serverError HTTP 500: {"access_token":"t"})" << "";
        QTest::newRow("not JSON") << 502 << QByteArray("Bad gateway") << "serverError HTTP 502: Bad gateway" << "";
        // A body that is not valid UTF-8 adds no text after the status, leaving the summary to end
        // with "HTTP 500: ".
        QTest::newRow("not UTF-8") << 500 << QByteArray("\xff\xfe") << "serverError HTTP 500: " << "";
    }
    // Besides the outcome, checks the poll request itself. Its JSON body holds only the device
    // code and it has a JSON Content-Type. It carries neither Authorization nor the app header.
    void devicePoll()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QString, saved);
        CreditsTestGateway fixture;
        fixture.gateway.setReply("POST", "/v1/device/token", Reply::json(status, body));
        // result.value is set only on success; on failure errorSummary() describes what went
        // wrong.
        const auto result = creditsRun(fixture.manager->pollDeviceSignIn(QStringLiteral("dc-1")));
        QCOMPARE(result.value ? pollSummary(*result.value) : result.errorSummary(), outcome);
        QCOMPARE(fixture.manager->savedToken().value_or(QString()), saved);

        const TaviScriptedHttpServer::Request request = fixture.gateway.lastRequest();
        QCOMPARE(request.body, QByteArray(R"({"device_code":"dc-1"})"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("X-Lumbrel-App"));
    }

    // A full answer decodes into userCode "AB-CD" and interval 5. The request body carries the
    // client name given to startDeviceSignIn with " Linux" appended. A 200 that lacks user_code
    // fails as "json user_code", naming the missing field. A 429 is a server error with its status
    // and body.
    void deviceStart()
    {
        CreditsTestGateway fixture;
        fixture.gateway.setReply(
            "POST", "/v1/device/code",
            Reply::json(200, R"({"device_code":"d","user_code":"AB-CD","verification_uri":"https:\/\/p.test/device",)"
                             R"("verification_uri_complete":"https:\/\/p.test/device?code=AB-CD","expires_in":600,"interval":5})"));
        const auto start = creditsRun(fixture.manager->startDeviceSignIn(QStringLiteral("Quillon")));
        QCOMPARE(start.errorSummary(), QStringLiteral("ok"));
        QCOMPARE(start.value->userCode, QStringLiteral("AB-CD"));
        QCOMPARE(start.value->interval, 5);
        QCOMPARE(fixture.gateway.lastRequest().body, QByteArray(R"({"client":"Quillon Linux"})"));

        fixture.gateway.setReply("POST", "/v1/device/code", Reply::json(200, R"({"device_code":"d"})"));
        QCOMPARE(creditsRun(fixture.manager->startDeviceSignIn(QStringLiteral("Quillon"))).errorSummary(),
                 QStringLiteral("json user_code"));
        fixture.gateway.setReply("POST", "/v1/device/code", Reply::json(429, "slow"));
        QCOMPARE(creditsRun(fixture.manager->startDeviceSignIn(QStringLiteral("Quillon"))).errorSummary(),
                 QStringLiteral("serverError HTTP 429: slow"));
    }

    // Both scripted replies are served in order, one per call. The first is a 200 without
    // access_token: it fails as a server error and leaves the stored account bytes unchanged. The
    // second saves "c-tok" and returns it.
    void connectCode()
    {
        CreditsTestGateway fixture;
        fixture.gateway.setReplies("POST", "/v1/connect/token",
                                   {Reply::json(200, R"({"ok":true})"), Reply::json(200, R"({"access_token":"c-tok"})")});
        // Snapshot of the stored account contents, taken so the test can show that the failed
        // redeem wrote nothing.
        const QByteArray before = fixture.primaryBytes();
        QCOMPARE(creditsRun(fixture.manager->redeemConnectCode("code-1", "verifier-1")).errorSummary(),
                 QStringLiteral(R"(serverError HTTP 200: {"ok":true})"));
        QCOMPARE(fixture.primaryBytes(), before);
        const auto redeemed = creditsRun(fixture.manager->redeemConnectCode("code-1", "verifier-1"));
        QCOMPARE(redeemed.value, std::optional<QString>(QStringLiteral("c-tok")));
        QCOMPARE(fixture.manager->savedToken(), std::optional<QString>(QStringLiteral("c-tok")));
        // Compared as JSON objects, so the order of the two keys in the request body does not
        // matter.
        QCOMPARE(QJsonDocument::fromJson(fixture.gateway.lastRequest().body).object(),
                 QJsonDocument::fromJson(R"({"code":"code-1","code_verifier":"verifier-1"})").object());
    }

    // With a saved token, the profile request carries "Bearer tok-1" and the app header equal to
    // currentAppHeader(). As a GET, it sends no Content-Type.
    void authorisedRequestHeaders()
    {
        CreditsTestGateway fixture;
        fixture.manager->saveToken(QStringLiteral("tok-1"));
        fixture.gateway.setReply("GET", "/v1/me", Reply::json(200, kProfile));
        const auto profile = creditsRun(fixture.manager->fetchProfile());
        QCOMPARE(profile.errorSummary(), QStringLiteral("ok"));
        QCOMPARE(profile.value->availableMicros, 2500000);
        const TaviScriptedHttpServer::Request request = fixture.gateway.lastRequest();
        QCOMPARE(request.target, QByteArray("/v1/me"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(request.header("X-Lumbrel-App"), TaviCreditsAccountManager::currentAppHeader().toUtf8());
        QVERIFY(!request.hasHeader("Content-Type"));

        // An override is used exactly, an empty one included.
        creditsRun(fixture.manager->fetchProfile(QString()));
        // An empty override is not replaced by the saved "tok-1"; the header holds only the word
        // Bearer.
        QCOMPARE(fixture.gateway.lastRequest().header("Authorization"), QByteArray("Bearer"));
        creditsRun(fixture.manager->fetchProfile(QStringLiteral("other")));
        QCOMPARE(fixture.gateway.lastRequest().header("Authorization"), QByteArray("Bearer other"));
    }

    // A 401 from either authorised call becomes "unauthorized" whatever its body says. Other error
    // statuses become a server error with the body. A 200 that fails to decode names the offending
    // field: "name" with the wrong type, or "aliases" missing.
    void authorisedAnswers_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        const QByteArray models = R"({"credit_unit_micros":1000,"aliases":[],"providers":[]})";
        QTest::newRow("profile 401") << QByteArray("/v1/me") << 401 << QByteArray("{}") << "unauthorized";
        QTest::newRow("models 401") << QByteArray("/v1/ai/models") << 401 << QByteArray("{}") << "unauthorized";
        QTest::newRow("profile 503") << QByteArray("/v1/me") << 503 << QByteArray("down") << "serverError HTTP 503: down";
        QTest::newRow("profile undecodable") << QByteArray("/v1/me") << 200 << QByteArray(R"({"name":5})")
                                             << "json name";
        QTest::newRow("models") << QByteArray("/v1/ai/models") << 200 << models << "ok";
        QTest::newRow("models missing aliases") << QByteArray("/v1/ai/models") << 200
                                                << QByteArray(R"({"credit_unit_micros":1,"providers":[]})")
                                                << "json aliases";
    }
    // The path column picks the call: only "/v1/me" runs fetchProfile, and any other path runs the
    // model list.
    void authorisedAnswers()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        CreditsTestGateway fixture;
        fixture.manager->saveToken(QStringLiteral("t"));
        const QByteArray before = fixture.primaryBytes();
        fixture.gateway.setReply("GET", path, Reply::json(status, body));
        const QString summary = path == "/v1/me" ? creditsRun(fixture.manager->fetchProfile()).errorSummary()
                                                 : creditsRun(fixture.manager->fetchAvailableAIProviders()).errorSummary();
        QCOMPARE(summary, outcome);
        QCOMPARE(fixture.primaryBytes(), before); // a 401 signs nobody out here
    }

    // A 402 body of more than 20 KiB (20 * 1024 'x' characters plus the JSON around them) comes
    // back whole in the error summary, with no truncation.
    void paymentRequiredKeepsTheWholeBody()
    {
        CreditsTestGateway fixture;
        fixture.manager->saveToken(QStringLiteral("t"));
        const QByteArray body = "{\"error\":\"payment\",\"detail\":\"" + QByteArray(20 * 1024, 'x') + "\"}";
        fixture.gateway.setReply("/v1/me", Reply::json(402, body));
        QCOMPARE(creditsRun(fixture.manager->fetchProfile()).errorSummary(),
                 QStringLiteral("serverError HTTP 402: ") + QString::fromUtf8(body));
    }

    // Without a saved token every authorised call fails as notSignedIn, and this check comes
    // before the blank-app check, since a blank app still reports notSignedIn. Once a token is
    // saved, an app name that is blank or whitespace-only fails locally as a 400 "Missing app
    // identifier.". The final request count of 0 shows that none of these calls reached the
    // gateway.
    void noTokenFailsBeforeSending()
    {
        CreditsTestGateway fixture;
        QCOMPARE(creditsRun(fixture.manager->fetchProfile()).errorSummary(), QStringLiteral("notSignedIn"));
        QCOMPARE(creditsRun(fixture.manager->fetchAvailableAIProviders()).errorSummary(), QStringLiteral("notSignedIn"));
        const BudgetChange blank{.app = QStringLiteral("  ")};
        QCOMPARE(creditsRun(fixture.manager->saveAppBudget(blank)).errorSummary(), QStringLiteral("notSignedIn"));
        QCOMPARE(creditsRun(fixture.manager->deleteAppBudget(QStringLiteral("a"))).errorSummary(),
                 QStringLiteral("notSignedIn"));
        fixture.manager->saveToken(QStringLiteral("t"));
        QCOMPARE(creditsRun(fixture.manager->saveAppBudget(blank)).errorSummary(),
                 QStringLiteral("serverError HTTP 400: Missing app identifier."));
        QCOMPARE(creditsRun(fixture.manager->deleteAppBudget(QStringLiteral("\n"))).errorSummary(),
                 QStringLiteral("serverError HTTP 400: Missing app identifier."));
        QCOMPARE(fixture.gateway.requestCount(), 0);
    }

    // The rows spell out the budget body rules. The app name is trimmed. Limits of zero or below,
    // NaN and infinity are written as null. A low-balance threshold left unset is omitted, while 0
    // or infinity becomes null. Finite positive numbers are written as given, fraction included,
    // as with 2500.5.
    void budgetBodies_data()
    {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        constexpr double kInfinity = std::numeric_limits<double>::infinity();
        QTest::addColumn<BudgetChange>("change");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("non-positive limits, no threshold")
            << BudgetChange{.app = " Quillon\n", .dailyLimitCredits = 0, .monthlyLimitCredits = -1}
            << QByteArray(R"({"app":"Quillon","daily_limit_credits":null,"monthly_limit_credits":null})");
        QTest::newRow("threshold 0") << BudgetChange{.app = "Quillon", .lowBalanceThresholdCredits = 0}
                                     << QByteArray(R"({"app":"Quillon","daily_limit_credits":null,)"
                                                   R"("monthly_limit_credits":null,"low_balance_threshold_credits":null})");
        QTest::newRow("numbers") << BudgetChange{.app = "Quillon", .dailyLimitCredits = 100,
                                                 .monthlyLimitCredits = 2500.5, .lowBalanceThresholdCredits = 50}
                                 << QByteArray(R"({"app":"Quillon","daily_limit_credits":100,)"
                                               R"("monthly_limit_credits":2500.5,"low_balance_threshold_credits":50})");
        QTest::newRow("NaN and kInfinity") << BudgetChange{.app = "Quillon", .dailyLimitCredits = kNaN,
                                                          .monthlyLimitCredits = kInfinity,
                                                          .lowBalanceThresholdCredits = kInfinity}
                                          << QByteArray(R"({"app":"Quillon","daily_limit_credits":null,)"
                                                        R"("monthly_limit_credits":null,"low_balance_threshold_credits":null})");
    }
    // The body is compared byte for byte, so key order and number formatting are part of what is
    // tested. The request also has to be a PUT with a JSON Content-Type and the saved bearer
    // token.
    void budgetBodies()
    {
        QFETCH(BudgetChange, change);
        QFETCH(QByteArray, body);
        CreditsTestGateway fixture;
        fixture.manager->saveToken(QStringLiteral("t"));
        fixture.gateway.setReply("PUT", "/v1/app-budgets", Reply::json(200, "{}"));
        QCOMPARE(creditsRun(fixture.manager->saveAppBudget(change)).errorSummary(), QStringLiteral("ok"));
        const TaviScriptedHttpServer::Request request = fixture.gateway.lastRequest();
        QCOMPARE(request.method, QByteArray("PUT"));
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer t"));
    }

    // The budget in an answer may be bare, or wrapped under "budget" or "app_budget"; "budget" is
    // tried first. A "budget" that is present but fails to decode gives no budget, with no
    // fallback to "app_budget". An answer with no budget, an empty body or an array also gives no
    // budget, while the save itself still succeeds.
    void budgetAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("app"); // "<none>": no budget
        QTest::newRow("bare") << QByteArray(R"({"app":"Bare","exceeded":true})") << "Bare";
        QTest::newRow("wrapped as budget") << QByteArray(R"({"budget":{"app":"Inner"}})") << "Inner";
        QTest::newRow("wrapped as app_budget") << QByteArray(R"({"app_budget":{"app":"Other"}})") << "Other";
        QTest::newRow("budget wins") << QByteArray(R"({"budget":{"app":"B"},"app_budget":{"app":"A"}})") << "B";
        QTest::newRow("bad budget") << QByteArray(R"({"budget":{"app":1},"app_budget":{"app":"A"}})") << "<none>";
        QTest::newRow("no budget") << QByteArray(R"({"ok":true})") << "<none>";
        QTest::newRow("empty body") << QByteArray() << "<none>";
        QTest::newRow("array") << QByteArray("[]") << "<none>";
    }
    // No token is saved here; tokenOverride supplies one, and a 201 counts as success. saved.value
    // is set for the successful call, and the optional inside it holds the budget only when one
    // was decoded.
    void budgetAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, app);
        CreditsTestGateway fixture;
        fixture.gateway.setReply("PUT", "/v1/app-budgets", Reply::json(201, body));
        const BudgetChange change{.app = "Quillon", .tokenOverride = QStringLiteral("t")};
        const auto saved = creditsRun(fixture.manager->saveAppBudget(change));
        QCOMPARE(saved.errorSummary(), QStringLiteral("ok"));
        QCOMPARE(saved.value->has_value() ? saved.value->value().app : QStringLiteral("<none>"), app);
    }

    // The app name is trimmed, then percent-encoded as a single path segment: " a/b c " becomes
    // "a/b c" and then "a%2Fb%20c", with the slash encoded so it cannot add a segment. A DELETE
    // sends no Content-Type, and a 204 with no body counts as ok.
    void deleteEncodesTheAppIntoOnePathSegment()
    {
        CreditsTestGateway fixture;
        fixture.manager->saveToken(QStringLiteral("t"));
        fixture.gateway.setReply("DELETE", "/v1/app-budgets/a%2Fb%20c", Reply{.status = 204});
        QCOMPARE(creditsRun(fixture.manager->deleteAppBudget(QStringLiteral(" a/b c "))).errorSummary(),
                 QStringLiteral("ok"));
        QCOMPARE(fixture.gateway.lastRequest().target, QByteArray("/v1/app-budgets/a%2Fb%20c"));
        QVERIFY(!fixture.gateway.lastRequest().hasHeader("Content-Type"));
        // No reply is scripted for this path, so only the target is checked. "ä" is encoded as its
        // UTF-8 bytes %C3%A4, and ?, # and % as %3F, %23 and %25.
        creditsRun(fixture.manager->deleteAppBudget(QStringLiteral("ä?#%")));
        QCOMPARE(fixture.gateway.lastRequest().target, QByteArray("/v1/app-budgets/%C3%A4%3F%23%25"));
    }

    // The calling app names itself with the name and version it set on its application object;
    // the kit's own version stands in only for a program that set none.
    void appHeaderNamesTheCallingApp_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("header");
        QTest::newRow("its own version") << "3.4.5" << "Lanternfish/3.4.5 Linux";
        // The expected header joins the application name, the kit's version macro and " Linux" by
        // string-literal concatenation.
        QTest::newRow("none set") << "" << "Lanternfish/" QUILLON_VERSION_STRING " Linux";
    }
    // The same header string is checked in three places: currentAppHeader(), the app header on a
    // real request, and the "client" query item of the connect page URL. The scope guard restores
    // the name from initTestCase and clears the version even when a failing QCOMPARE returns
    // early, so later slots still see the original name.
    void appHeaderNamesTheCallingApp()
    {
        QFETCH(QString, version);
        QFETCH(QString, header);
        QCoreApplication::setApplicationName(QStringLiteral("Lanternfish"));
        QCoreApplication::setApplicationVersion(version);
        const auto restore = qScopeGuard([] {
            QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
            QCoreApplication::setApplicationVersion(QString());
        });
        QCOMPARE(TaviCreditsAccountManager::currentAppHeader(), header);

        CreditsTestGateway fixture;
        fixture.gateway.setReply("GET", "/v1/me", Reply::json(200, kProfile));
        QCOMPARE(creditsRun(fixture.manager->fetchProfile(QStringLiteral("t"))).errorSummary(), QStringLiteral("ok"));
        QCOMPARE(fixture.gateway.lastRequest().header("X-Lumbrel-App"), header.toUtf8());
        // connectURL returns no URL when it cannot build one, which QVERIFY catches. The client
        // item is read fully decoded because the header's slash and spaces are encoded in the
        // query.
        const std::optional<QUrl> page =
            TaviCreditsEndpoints::connectURL(TaviCreditsAccountManager::defaultPortalURL(), 4242, "c", "s");
        QVERIFY(page);
        QCOMPARE(QUrlQuery(*page).queryItemValue(QStringLiteral("client"), QUrl::FullyDecoded), header);
    }

    // A gateway URL of just "/", or one with a raw space in its path, fails as invalidGatewayURL
    // for both an authorised call and a sign-in call.
    void unusableGatewayURL()
    {
        CreditsTestGateway fixture;
        TaviCreditsAccountManager manager({.gatewayURLOverride = QStringLiteral("/")});
        QCOMPARE(creditsRun(manager.fetchProfile(QStringLiteral("t"))).errorSummary(), QStringLiteral("invalidGatewayURL"));
        QCOMPARE(creditsRun(manager.pollDeviceSignIn("d")).errorSummary(), QStringLiteral("invalidGatewayURL"));
        TaviCreditsAccountManager spaced({.gatewayURLOverride = QStringLiteral("http://127.0.0.1:1/a b")});
        QCOMPARE(creditsRun(spaced.fetchProfile(QStringLiteral("t"))).errorSummary(), QStringLiteral("invalidGatewayURL"));
    }

    // Connection failures come back as "url" kinds: a refused connection gives
    // cannotConnectToHost, no answer within the time-out gives timedOut, and a connection closed
    // after 5 body bytes gives networkConnectionLost. A reply that is not HTTP at all is reported
    // as a server error with status 0.
    void brokenGateways_data()
    {
        QTest::addColumn<QString>("gateway"); // "refused", or a scripted reply
        QTest::addColumn<QString>("outcome");
        QTest::newRow("refused") << "refused" << "url cannotConnectToHost";
        QTest::newRow("silent") << "silent" << "url timedOut";
        QTest::newRow("not HTTP") << "garbage" << "serverError HTTP 0: No HTTP response";
        QTest::newRow("closed mid-body") << "broken" << "url networkConnectionLost";
    }
    // The same failure has to come from one authorised call and two sign-in calls. None of them
    // may change the stored bytes, so a connection failure never costs the saved "kept" token.
    void brokenGateways()
    {
        QFETCH(QString, gateway);
        QFETCH(QString, outcome);
        // A short time-out only where the gateway falls silent: elsewhere the answer decides.
        TaviCreditsAccountManager::Options options;
        // Both time-outs are shortened because this row runs one account call and two sign-in
        // calls against a gateway that never answers.
        if (gateway == "silent")
            options.timeouts = {.signIn = 400ms, .account = 400ms};
        CreditsTestGateway fixture(options);
        // The reply that closes after 5 body bytes is built for every row but only served in the
        // "broken" row. The fallback handler answers every path with the chosen reply.
        Reply broken = Reply::json(200, kProfile);
        broken.closeAfterBodyBytes = 5;
        const Reply reply = gateway == "silent" ? Reply::silence() : gateway == "garbage" ? Reply::notHttp() : broken;
        fixture.gateway.setFallbackHandler([reply](const TaviScriptedHttpServer::Request &) { return reply; });
        // Points the manager at an address where nothing listens. The token is saved after this
        // switch so that it lands in the slot of the gateway now in use.
        if (gateway == "refused")
            fixture.setGatewayURL(TaviScriptedHttpServer::refusedUrl());
        fixture.manager->saveToken(QStringLiteral("kept"));
        const QByteArray before = fixture.primaryBytes();

        QCOMPARE(creditsRun(fixture.manager->fetchProfile()).errorSummary(), outcome);
        QCOMPARE(creditsRun(fixture.manager->pollDeviceSignIn("d")).errorSummary(), outcome);
        QCOMPARE(creditsRun(fixture.manager->redeemConnectCode("c", "v")).errorSummary(), outcome);
        QCOMPARE(fixture.primaryBytes(), before);
    }

    // A gateway that closes every connection as soon as the request came: each call goes out
    // once (a second connect code or device poll would be refused, or count as too early) and
    // ends with what happened.
    void closedWithoutAnswerIsSentOnce_data()
    {
        // One row per gateway call, each named by its request line.
        QTest::addColumn<int>("call");
        for (int i = 0; i < int(std::size(kEveryCall)); ++i)
            QTest::newRow(kEveryCall[i].request) << i;
    }
    // Every call except sign-out reports "serverError HTTP 0: No HTTP response"; sign-out reports
    // ok despite the failure. A request count of exactly 1 shows the call was not retried, and the
    // last check confirms which method and path went out.
    void closedWithoutAnswerIsSentOnce()
    {
        QFETCH(int, call);
        CreditsTestGateway fixture;
        fixture.gateway.setFallbackHandler([](const TaviScriptedHttpServer::Request &) { return Reply::hangingUp(); });
        fixture.manager->saveToken(QStringLiteral("t"));
        const QString outcome = kEveryCall[call].run(*fixture.manager);
        QCOMPARE(outcome, call == int(std::size(kEveryCall)) - 1 ? QStringLiteral("ok")
                                                                 : QStringLiteral("serverError HTTP 0: No HTTP response"));
        QCOMPARE(fixture.gateway.requestCount(), 1);
        const TaviScriptedHttpServer::Request request = fixture.gateway.lastRequest();
        QCOMPARE(request.method + ' ' + request.path, QByteArray(kEveryCall[call].request));
    }

    // The gateway stays silent. The test waits until the request has arrived, then cancels, and
    // the call ends as "url cancelled". The gateway sees exactly one connection close; the count
    // check covers a close that was signalled before the wait began.
    void cancellingEndsTheRequest()
    {
        CreditsTestGateway fixture;
        fixture.gateway.setReply("/v1/me", Reply::silence());
        QSignalSpy received(&fixture.gateway, &TaviScriptedHttpServer::requestReceived);
        QSignalSpy closed(&fixture.gateway, &TaviScriptedHttpServer::clientClosed);
        TaviCancellation cancellation;
        QCoro::Task<TaviCreditAccountProfile> task = fixture.manager->fetchProfile(QStringLiteral("t"), cancellation);
        // The task has already begun, so the request goes out while wait() runs the event loop.
        QVERIFY(received.wait());
        cancellation.cancel();
        QCOMPARE(creditsRun(std::move(task)).errorSummary(), QStringLiteral("url cancelled"));
        QVERIFY(closed.count() == 1 || closed.wait());

        // A cancelled token sends nothing.
        QCOMPARE(creditsRun(fixture.manager->fetchProfile(QStringLiteral("t"), cancellation)).errorSummary(),
                 QStringLiteral("url cancelled"));
        // The count stays at one, which shows the second call with an already-cancelled token
        // never reached the gateway.
        QCOMPARE(fixture.gateway.requestCount(), 1);
    }

    // Sign-out posts to /v1/logout with the bearer token and an empty body. It clears the local
    // token and reports ok even though the gateway answered 500. A second sign-out, with no token
    // left, reports ok and sends nothing.
    void signOut()
    {
        CreditsTestGateway fixture;
        fixture.gateway.setReply("POST", "/v1/logout", Reply::json(500, "ignored"));
        fixture.manager->saveToken(QStringLiteral("t-out"));
        QCOMPARE(creditsRun(fixture.manager->signOut()).errorSummary(), QStringLiteral("ok"));
        QVERIFY(!fixture.manager->savedToken());
        const TaviScriptedHttpServer::Request request = fixture.gateway.lastRequest();
        QCOMPARE(request.target, QByteArray("/v1/logout"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer t-out"));
        QCOMPARE(request.body, QByteArray());

        // Without a token nothing is sent.
        QCOMPARE(creditsRun(fixture.manager->signOut()).errorSummary(), QStringLiteral("ok"));
        QCOMPARE(fixture.gateway.requestCount(), 1);
    }

    void signOutWithTheGatewayDown()
    {
        CreditsTestGateway fixture;
        fixture.manager->saveToken(QStringLiteral("t"));
        fixture.setGatewayURL(TaviScriptedHttpServer::refusedUrl());
        fixture.manager->saveToken(QStringLiteral("t")); // the slot of the gateway now in use
        // Even with nothing listening, sign-out reports ok and the token saved for the gateway now
        // in use is gone.
        QCOMPARE(creditsRun(fixture.manager->signOut()).errorSummary(), QStringLiteral("ok"));
        QVERIFY(!fixture.manager->savedToken());
    }

    // The second server listens on another loopback port, which makes it a different origin. A 302
    // pointing there is not followed: it ends as a server error with status 302 and no body text,
    // and that server receives no request, so the token never leaves. A 307 to a relative path on
    // the same gateway is followed.
    void tokenStaysWithItsOrigin()
    {
        CreditsTestGateway fixture;
        TaviScriptedHttpServer elsewhere;
        QVERIFY(elsewhere.start());
        elsewhere.setFallbackHandler([](const TaviScriptedHttpServer::Request &) { return Reply::json(200, kProfile); });
        fixture.gateway.setReply("/v1/me", Reply{.status = 302, .headers = {{"Location", elsewhere.url("/v1/me").toEncoded()}}});
        fixture.gateway.setReply("/v1/ai/models", Reply{.status = 307, .headers = {{"Location", "/v1/models-moved"}}});
        fixture.gateway.setReply("/v1/models-moved",
                                 Reply::json(200, R"({"credit_unit_micros":1,"aliases":[],"providers":[]})"));
        fixture.manager->saveToken(QStringLiteral("secret"));

        QCOMPARE(creditsRun(fixture.manager->fetchProfile()).errorSummary(), QStringLiteral("serverError HTTP 302: "));
        QCOMPARE(elsewhere.requestCount(), 0);
        // Within its own origin a redirect is followed, token and all.
        QCOMPARE(creditsRun(fixture.manager->fetchAvailableAIProviders()).errorSummary(), QStringLiteral("ok"));
        QCOMPARE(fixture.gateway.lastRequest().header("Authorization"), QByteArray("Bearer secret"));
    }

    // The sign-in secrets carry no token, and follow no redirect to another origin either: a
    // token from there would be saved as the gateway's.
    void signInSecretsStayWithTheirOrigin_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("connect code") << QByteArray("/v1/connect/token");
        QTest::newRow("device poll") << QByteArray("/v1/device/token");
    }
    void signInSecretsStayWithTheirOrigin()
    {
        QFETCH(QByteArray, path);
        CreditsTestGateway fixture;
        TaviScriptedHttpServer elsewhere;
        QVERIFY(elsewhere.start());
        elsewhere.setFallbackHandler(
            [](const TaviScriptedHttpServer::Request &) { return Reply::json(200, R"({"access_token":"theirs"})"); });
        // The path picks which sign-in call runs, so both sign-in routes share the same checks.
        const auto redeem = [&] {
            return path == "/v1/connect/token" ? creditsRun(fixture.manager->redeemConnectCode("c", "v")).errorSummary()
                                               : creditsRun(fixture.manager->pollDeviceSignIn("d")).errorSummary();
        };

        // A 307 to the other origin ends as an error with no body text. Nothing is sent there and
        // no token is saved, so the other server's "theirs" can never be stored.
        fixture.gateway.setReply(path, Reply{.status = 307, .headers = {{"Location", elsewhere.url(path).toEncoded()}}});
        QCOMPARE(redeem(), QStringLiteral("serverError HTTP 307: "));
        QCOMPARE(elsewhere.requestCount(), 0);
        QVERIFY(!fixture.manager->savedToken());

        // Within the gateway's origin the secret is posted on, once.
        fixture.gateway.setReply(path, Reply{.status = 307, .headers = {{"Location", "/moved"}}, .closeConnection = true});
        fixture.gateway.setReply("/moved", Reply::json(200, R"({"access_token":"ours"})"));
        const QString outcome = redeem();
        QVERIFY2(outcome == "ok", qPrintable(outcome));
        // The moved address receives the secret exactly once and with the same body as the
        // original request, and the token from the end of the redirect is the one saved.
        QCOMPARE(fixture.gateway.requestCount("/moved"), 1);
        QCOMPARE(fixture.gateway.lastRequest("/moved").body, fixture.gateway.lastRequest(path).body);
        QCOMPARE(fixture.manager->savedToken(), std::optional<QString>(QStringLiteral("ours")));
    }

    // A code exchange that the gateway moves within its origin, over the connection it keeps open:
    // the code goes to each address once, and the token from the last one is saved. Run several
    // times, since a second send depends on how Qt's thread and the gateway interleave.
    void movedCodeExchangeIsPostedOncePerAddress()
    {
        CreditsTestGateway fixture;
        fixture.gateway.setReply("POST", "/v1/connect/token", Reply{.status = 307}.withHeader("Location", "/landing"));
        fixture.gateway.setReply("POST", "/landing", Reply::json(200, R"({"access_token":"landed"})"));
        const QJsonObject secrets = QJsonDocument::fromJson(R"({"code":"c","code_verifier":"v"})").object();
        // Each round clears the local token, so a "landed" left from the previous round cannot
        // satisfy the check. After round n each address has exactly n requests and the total is
        // 2n, so any resend in any round shows up.
        for (int round = 1; round <= 8; ++round) {
            fixture.manager->clearLocalToken();
            const auto redeemed = creditsRun(fixture.manager->redeemConnectCode("c", "v"));
            QCOMPARE(redeemed.errorSummary(), QStringLiteral("ok"));
            QCOMPARE(fixture.manager->savedToken(), std::optional<QString>(QStringLiteral("landed")));
            QCOMPARE(fixture.gateway.requestCount("/v1/connect/token"), round);
            QCOMPARE(fixture.gateway.requestCount("/landing"), round);
            QCOMPARE(fixture.gateway.requestCount(), 2 * round);
            // The 307 keeps the method as POST and forwards the same JSON secrets.
            QCOMPARE(fixture.gateway.lastRequest("/landing").method, QByteArray("POST"));
            QCOMPARE(QJsonDocument::fromJson(fixture.gateway.lastRequest("/landing").body).object(), secrets);
        }
    }
};

// Runs the tests with a QCoreApplication and no GUI; the application name and version the tests
// set live on that object.
QTEST_GUILESS_MAIN(tst_TaviCreditsGateway)
#include "tst_TaviCreditsGateway.moc"
