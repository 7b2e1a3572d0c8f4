// The kit's requests against loopback servers that count what reached them: the kit follows
// redirects itself, under the rule each request carries, and sends every request (the first and
// each redirect it follows) exactly once, whatever the connection does.
#include "TaviScriptedHttpServer.h"
#include "TaviKit/Utilities/TaviCancellation.h"
#include "TaviKit/Utilities/TaviHttpRequests.h"
#include "TaviKit/Utilities/TaviURLError.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

using Reply = TaviScriptedHttpServer::Reply;
using TaviHttpRequests::Redirects;

// Each exchange runs this often over one session: whether Qt sends a request again depends on
// how its thread and the server interleave, so a fault shows in some runs only. Later runs go
// over the connection the earlier ones left open.
constexpr int kRounds = 8;

// Body of every request; each server's record is compared with it byte for byte, so a redirect
// that drops or changes the body shows up.
const QByteArray kSecret = R"({"code":"c-1","code_verifier":"v-1"})";
// Answer of the landing page; a caller that reads exactly this got its reply from the redirect
// target and not from the first server.
const QByteArray kLanded = R"({"landed":true})";

// Two loopback servers on ports of their own: two origins.
struct OriginPair
{
    // Serves the redirecting "/start" page.
    TaviScriptedHttpServer origin;
    // A different port on the same loopback host, which is enough to count as another origin for
    // the redirect and credential rules.
    TaviScriptedHttpServer elsewhere;

    // Both servers must be listening before any URL is built from them; a failure stops the test
    // at QVERIFY instead of sending requests to a dead port.
    bool start() { return origin.start() && elsewhere.start(); }
    // "elsewhere" names the second server, anything else the first.
    TaviScriptedHttpServer &named(const QByteArray &name) { return name == "elsewhere" ? elsewhere : origin; }
};

// What the caller observes after one exchange, copied out before the reply is released when
// exchange returns.
struct ExchangeOutcome
{
    // Optional so that no HTTP answer at all (a hang-up) stays distinct from a real status;
    // callers map none to 0 with value_or.
    std::optional<int> status; // of the last answer; none when no HTTP came
    QNetworkReply::NetworkError error = QNetworkReply::NoError; // as errorOf() tells it
    QByteArray body;
    QUrl url;
};

// Sends one request the way the kit's users do (prepare, send, waitForReply) and blocks until it
// is done; the session comes from the caller so that repeated calls reuse its open connections.
ExchangeOutcome exchange(QNetworkAccessManager &session, const QUrl &url, Redirects rule, const QByteArray &verb,
                         const QByteArray &body)
{
    QNetworkRequest request(url);
    // Puts the redirect rule on the request before it is sent; credentialsStayWithTheFirstOrigin
    // shows that a request without a rule follows same-origin redirects only.
    TaviHttpRequests::prepare(request, rule);
    // The redirect tests use this header on the landing request to tell a forwarded body (header
    // present) from one dropped on a switch to GET (header absent).
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The reply is held only inside this function, so its status, body and URL are read before it
    // goes out of scope.
    const TaviHttpRequests::ReplyPointer reply(TaviHttpRequests::send(session, request, verb, body));
    // Blocks until the reply is finished, including any redirects the kit follows; this
    // cancellation is never triggered.
    taviWaitFor(TaviHttpRequests::waitForReply(reply.get(), TaviCancellation()));
    ExchangeOutcome outcome;
    // The attribute is invalid only when no HTTP answer came, for example when the target closed
    // the connection.
    if (const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute); status.isValid())
        outcome.status = status.toInt();
    outcome.error = TaviHttpRequests::errorOf(*reply);
    outcome.body = reply->readAll();
    // After a followed redirect this is the final target's URL; the 200 rows compare it with the
    // landing page.
    outcome.url = reply->url();
    return outcome;
}

} // namespace

class TestTaviHttpRequests : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Trace of "301 turns POST into GET": POST /start answers 301 to /landing on the same server,
    // the landing page must see one GET with no body and no Content-Type, and the caller gets 200
    // with NoError.
    void redirects_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<int>("redirect"); // the first answer's status
        QTest::addColumn<QByteArray>("to"); // "here" (same origin), "elsewhere" (another port), "nowhere" (no Location)
        QTest::addColumn<int>("rule");     // Redirects
        QTest::addColumn<bool>("hangsUp"); // the target closes the connection without an answer
        QTest::addColumn<QByteArray>("arrives"); // the method the target sees; empty: never reached
        QTest::addColumn<bool>("bodyKept");
        QTest::addColumn<int>("status"); // the caller's answer; 0: none
        QTest::addColumn<int>("error");  // QNetworkReply::NetworkError

        // Rules and errors are stored as int so that QTest can carry them without registering the
        // enum types; redirects() casts them back.
        const int same = int(Redirects::sameOrigin);
        const int noLessSafe = int(Redirects::noLessSafe);
        const int none = QNetworkReply::NoError;
        const int closed = QNetworkReply::RemoteHostClosedError;
        const int insecure = QNetworkReply::InsecureRedirectError;
        QTest::newRow("307 keeps POST and body") << QByteArray("POST") << 307 << QByteArray("here") << same << false
                                                 << QByteArray("POST") << true << 200 << none;
        QTest::newRow("308 keeps PUT and body") << QByteArray("PUT") << 308 << QByteArray("here") << same << false
                                                << QByteArray("PUT") << true << 200 << none;
        QTest::newRow("301 turns POST into GET") << QByteArray("POST") << 301 << QByteArray("here") << same << false
                                                 << QByteArray("GET") << false << 200 << none;
        QTest::newRow("302 turns POST into GET") << QByteArray("POST") << 302 << QByteArray("here") << same << false
                                                 << QByteArray("GET") << false << 200 << none;
        QTest::newRow("303 turns POST into GET") << QByteArray("POST") << 303 << QByteArray("here") << same << false
                                                 << QByteArray("GET") << false << 200 << none;
        QTest::newRow("303 turns PUT into GET") << QByteArray("PUT") << 303 << QByteArray("here") << same << false
                                                << QByteArray("GET") << false << 200 << none;
        // Only POST turns into GET on 301 or 302: PUT keeps its method and body, while 303 turns
        // any method into GET, as the row above shows.
        QTest::newRow("301 keeps PUT and body") << QByteArray("PUT") << 301 << QByteArray("here") << same << false
                                                << QByteArray("PUT") << true << 200 << none;
        // Qt would send the request to a target that closes unanswered up to three times.
        QTest::newRow("307, target hangs up") << QByteArray("POST") << 307 << QByteArray("here") << same << true
                                              << QByteArray("POST") << true << 0 << closed;
        // After the switch to GET, the target that hangs up must still have received exactly one
        // request per round.
        QTest::newRow("301, target hangs up") << QByteArray("POST") << 301 << QByteArray("here") << same << true
                                              << QByteArray("GET") << false << 0 << closed;
        QTest::newRow("302, target hangs up") << QByteArray("POST") << 302 << QByteArray("here") << same << true
                                              << QByteArray("GET") << false << 0 << closed;
        QTest::newRow("303, target hangs up") << QByteArray("POST") << 303 << QByteArray("here") << same << true
                                              << QByteArray("GET") << false << 0 << closed;
        // Under the same-origin rule a Location on another port is not followed: the landing page
        // is never reached, and the caller gets the 307 itself together with
        // InsecureRedirectError.
        QTest::newRow("307 elsewhere, same origin only") << QByteArray("POST") << 307 << QByteArray("elsewhere") << same
                                                         << false << QByteArray() << false << 307 << insecure;
        QTest::newRow("303 elsewhere, same origin only") << QByteArray("POST") << 303 << QByteArray("elsewhere") << same
                                                         << false << QByteArray() << false << 303 << insecure;
        QTest::newRow("307 elsewhere, no less safe") << QByteArray("POST") << 307 << QByteArray("elsewhere")
                                                     << noLessSafe << false << QByteArray("POST") << true << 200 << none;
        // A cross-origin target that closes the connection is still reached once per round, and
        // the caller gets no status.
        QTest::newRow("307 elsewhere hangs up, no less safe") << QByteArray("POST") << 307 << QByteArray("elsewhere")
                                                              << noLessSafe << true << QByteArray("POST") << true << 0
                                                              << closed;
        // With no Location there is nothing to follow, so the 307 is handed back as the final
        // answer with no error.
        QTest::newRow("307 without Location") << QByteArray("POST") << 307 << QByteArray("nowhere") << same << false
                                              << QByteArray() << false << 307 << none;
    }
    // Repeats each row kRounds times over one session and checks cumulative counts after every
    // round, so a request sent twice shows up as a count above the round number.
    void redirects()
    {
        QFETCH(QByteArray, verb);
        QFETCH(int, redirect);
        QFETCH(QByteArray, to);
        QFETCH(int, rule);
        QFETCH(bool, hangsUp);
        QFETCH(QByteArray, arrives);
        QFETCH(bool, bodyKept);
        QFETCH(int, status);
        QFETCH(int, error);

        OriginPair servers;
        QVERIFY(servers.start());
        TaviScriptedHttpServer &origin = servers.origin;
        TaviScriptedHttpServer &target = servers.named(to);
        Reply moved{.status = redirect};
        // "here" gives a relative Location that the kit must resolve against the /start URL,
        // "elsewhere" an absolute URL on the other port, and "nowhere" no Location at all.
        if (to != "nowhere")
            moved = moved.withHeader("Location", to == "here" ? QByteArray("/landing") : target.url("/landing").toEncoded());
        origin.setReply("/start", moved);
        target.setReply("/landing", hangsUp ? Reply::hangingUp() : Reply::json(200, kLanded));
        // One session for all rounds, so that later rounds run over the connection the earlier
        // ones left open.
        QNetworkAccessManager session;

        for (int round = 1; round <= kRounds; ++round) {
            const ExchangeOutcome outcome = exchange(session, origin.url("/start"), Redirects(rule), verb, kSecret);
            // The count equals the round number only if each exchange sent /start exactly once.
            QCOMPARE(origin.requestCount("/start"), round);
            QCOMPARE(origin.lastRequest("/start").method, verb);
            QCOMPARE(origin.lastRequest("/start").body, kSecret);
            // The landing page's count is either zero in every round or equal to the round number:
            // one arrival per exchange, never a resend.
            QCOMPARE(target.requestCount("/landing"), arrives.isEmpty() ? 0 : round);
            if (!arrives.isEmpty()) {
                const TaviScriptedHttpServer::Request landed = target.lastRequest("/landing");
                QCOMPARE(landed.method, arrives);
                QCOMPARE(landed.body, bodyKept ? kSecret : QByteArray());
                // Content-Type must travel with the body and be dropped together with it.
                QCOMPARE(landed.hasHeader("Content-Type"), bodyKept);
            }
            // 0 stands for no HTTP answer, matching the hang-up rows.
            QCOMPARE(outcome.status.value_or(0), status);
            QCOMPARE(int(outcome.error), error);
            // Only a 200 from the target leaves a body and a final URL worth checking.
            if (status == 200) {
                QCOMPARE(outcome.body, kLanded);
                QCOMPARE(outcome.url, target.url("/landing"));
            }
        }
    }

    // Credentials go to the first origin only: once a redirect leads elsewhere, that request and
    // every later one (one back to the first origin too) go without Authorization,
    // Proxy-Authorization, Cookie and the headers the caller marked secret; the body and the
    // other headers go along. A request that never named a rule follows same-origin redirects
    // only.
    void credentialsStayWithTheFirstOrigin_data()
    {
        // -1 leaves out prepare(), to show the default rule.
        QTest::addColumn<int>("rule");     // Redirects; -1: prepare() never called
        QTest::addColumn<QByteArray>("to"); // "here", "elsewhere", "elsewhere and back"
        QTest::addColumn<bool>("reached"); // the landing page got the request
        QTest::addColumn<bool>("secrets"); // with the credentials
        const int same = int(Redirects::sameOrigin);
        const int noLessSafe = int(Redirects::noLessSafe);
        QTest::newRow("same origin") << same << QByteArray("here") << true << true;
        QTest::newRow("same origin, no less safe") << noLessSafe << QByteArray("here") << true << true;
        QTest::newRow("other origin, no less safe") << noLessSafe << QByteArray("elsewhere") << true << false;
        // The request goes to /bounce on the other port and then back to /landing on the first;
        // both redirected requests must lack the credentials, even the one that returns to the
        // first origin.
        QTest::newRow("other origin and back, no less safe") << noLessSafe << QByteArray("elsewhere and back") << true
                                                             << false;
        QTest::newRow("same origin, no rule named") << -1 << QByteArray("here") << true << true;
        // With no rule named, the cross-port redirect is refused, so the landing page never gets
        // the request.
        QTest::newRow("other origin, no rule named") << -1 << QByteArray("elsewhere") << false << false;
    }
    // POSTs once with four credential headers and a harmless X-Trace, then checks that the first
    // server saw all of them and that each redirected request carries or lacks the credentials as
    // the row says.
    void credentialsStayWithTheFirstOrigin()
    {
        QFETCH(int, rule);
        QFETCH(QByteArray, to);
        QFETCH(bool, reached);
        QFETCH(bool, secrets);
        OriginPair servers;
        QVERIFY(servers.start());
        TaviScriptedHttpServer &origin = servers.origin;
        TaviScriptedHttpServer &elsewhere = servers.elsewhere;
        // The landing page is on the first server for "here" and "elsewhere and back", and on the
        // second only for "elsewhere".
        TaviScriptedHttpServer &landing = servers.named(to);
        const auto moved = [](const QUrl &target) {
            return Reply{.status = 307}.withHeader("Location", target.toEncoded());
        };
        // For "elsewhere and back", /start points at /bounce on the other server, which answers
        // 307 back to /landing on the first.
        origin.setReply("/start", moved(to == "here" ? origin.url("/landing") : elsewhere.url(to == "elsewhere" ? "/landing" : "/bounce")));
        // Set in every row, but reached only in the round-trip row.
        elsewhere.setReply("/bounce", moved(origin.url("/landing")));
        landing.setReply("/landing", Reply::json(200, kLanded));
        const QList<std::pair<QByteArray, QByteArray>> credentials = {
            {"Authorization", "Bearer t-1"}, {"Proxy-Authorization", "Basic cDpx"}, {"Cookie", "session=s-1"}, {"X-Api-Key", "k-1"}};

        QNetworkAccessManager session;
        QNetworkRequest request(origin.url("/start"));
        if (rule >= 0)
            TaviHttpRequests::prepare(request, Redirects(rule));
        for (const auto &[name, value] : credentials)
            request.setRawHeader(name, value);
        // The name is marked in lower case while the header was set as X-Api-Key, and the
        // cross-origin rows expect it stripped, so marked names are matched regardless of case.
        TaviHttpRequests::markSecretHeader(request, "x-api-key");
        // A header that is not secret must survive every hop; it shows that stripping removes only
        // the credentials.
        request.setRawHeader("X-Trace", "tr-1");
        const TaviHttpRequests::ReplyPointer reply(TaviHttpRequests::send(session, request, "POST", kSecret));
        taviWaitFor(TaviHttpRequests::waitForReply(reply.get(), TaviCancellation()));

        // The request to the first origin always carries every credential unchanged.
        for (const auto &[name, value] : credentials)
            QCOMPARE(origin.lastRequest("/start").header(name), value);
        QCOMPARE(landing.requestCount("/landing"), reached ? 1 : 0);
        QCOMPARE(TaviHttpRequests::errorOf(*reply), reached ? QNetworkReply::NoError : QNetworkReply::InsecureRedirectError);
        if (!reached)
            return;
        QCOMPARE(reply->readAll(), kLanded);
        // The requests sent after the first hop; the round trip adds the one to /bounce, so both
        // legs are checked.
        QList<TaviScriptedHttpServer::Request> redirected{landing.lastRequest("/landing")};
        if (to == "elsewhere and back")
            redirected << elsewhere.lastRequest("/bounce");
        for (const TaviScriptedHttpServer::Request &sent : redirected) {
            for (const auto &[name, value] : credentials)
                QCOMPARE(sent.header(name), secrets ? value : QByteArray());
            QCOMPARE(sent.header("X-Trace"), QByteArray("tr-1"));
            // 307 keeps the method and body on every hop, across origins too.
            QCOMPARE(sent.method, QByteArray("POST"));
            QCOMPARE(sent.body, kSecret);
        }
    }

    // Up to five redirects are followed; the answer to the request after them is refused.
    void redirectLimit_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::newRow("as many as allowed") << TaviHttpRequests::maxRedirects;
        QTest::newRow("one more") << TaviHttpRequests::maxRedirects + 1;
    }
    // Builds a chain /hop0 to /hopN of 307 answers ending in a 200; with maxRedirects+1 hops,
    // /hop0 up to /hop(maxRedirects) each get one request, the last page gets none, and the caller
    // sees the final 307 together with TooManyRedirectsError.
    void redirectLimit()
    {
        QFETCH(int, redirects);
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        for (int hop = 0; hop < redirects; ++hop)
            server.setReply("/hop" + QByteArray::number(hop),
                            Reply{.status = 307}.withHeader("Location", "/hop" + QByteArray::number(hop + 1)));
        server.setReply("/hop" + QByteArray::number(redirects), Reply::json(200, kLanded));
        QNetworkAccessManager session;

        const ExchangeOutcome outcome = exchange(session, server.url("/hop0"), Redirects::sameOrigin, "POST", kSecret);
        const bool allowed = redirects <= TaviHttpRequests::maxRedirects;
        // A page is reached only if at most maxRedirects redirects lead to it.
        for (int hop = 0; hop <= redirects; ++hop)
            QCOMPARE(server.requestCount("/hop" + QByteArray::number(hop)), hop <= TaviHttpRequests::maxRedirects ? 1 : 0);
        // The server's total request count shows that no page was requested twice, whatever the
        // outcome.
        QCOMPARE(server.requestCount(), allowed ? redirects + 1 : TaviHttpRequests::maxRedirects + 1);
        QCOMPARE(outcome.status.value_or(0), allowed ? 200 : 307);
        QCOMPARE(outcome.error, allowed ? QNetworkReply::NoError : QNetworkReply::TooManyRedirectsError);
    }

    void followsRedirect_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("follows");
        const int same = int(Redirects::sameOrigin);
        const int noLessSafe = int(Redirects::noLessSafe);
        QTest::newRow("same origin, other path") << same << "https://a.test/x" << "https://a.test/y?z=1" << true;
        // A different case in the host name and an explicit default port 443 still count as the
        // same origin.
        QTest::newRow("same origin, default port written") << same << "https://a.test/x" << "https://A.test:443/y" << true;
        QTest::newRow("same origin, other port") << same << "http://127.0.0.1:8080/x" << "http://127.0.0.1:8081/x" << false;
        QTest::newRow("same origin, other host") << same << "https://a.test/x" << "https://b.test/x" << false;
        // Going up from http to https changes the scheme and therefore the origin, so the
        // same-origin rule refuses it.
        QTest::newRow("same origin, up to https") << same << "http://a.test/x" << "https://a.test/x" << false;
        QTest::newRow("no less safe, other host") << noLessSafe << "https://a.test/x" << "https://b.test/x" << true;
        // Under noLessSafe any host is allowed as long as the scheme does not get less safe; http
        // to http is allowed as well, as the next row shows.
        QTest::newRow("no less safe, up to https") << noLessSafe << "http://a.test/x" << "https://b.test/x" << true;
        QTest::newRow("no less safe, http to http") << noLessSafe << "http://a.test/x" << "http://b.test/x" << true;
        QTest::newRow("no less safe, down to http") << noLessSafe << "https://a.test/x" << "http://a.test/x" << false;
        // Schemes other than http and https are refused under both rules.
        QTest::newRow("no less safe, other scheme") << noLessSafe << "https://a.test/x" << "ftp://a.test/x" << false;
        QTest::newRow("no less safe, a file") << noLessSafe << "http://a.test/x" << "file:///etc/passwd" << false;
        QTest::newRow("same origin, a file") << same << "http://a.test/x" << "file:///etc/passwd" << false;
    }
    // Calls the rule check directly, without any network traffic.
    void followsRedirect()
    {
        QFETCH(int, rule);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, follows);
        QCOMPARE(TaviHttpRequests::followsRedirect(Redirects(rule), QUrl(from), QUrl(to)), follows);
    }

    // Cancelling while a redirect's target is awaited ends the exchange there, its connection
    // closed, and nothing is sent again.
    void cancelledWhileFollowing()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        server.setReply("/start", Reply{.status = 307}.withHeader("Location", "/landing"));
        // The landing page never answers, so the exchange is still waiting on the redirected
        // request when it is cancelled.
        server.setReply("/landing", Reply::silence());
        QNetworkAccessManager session;
        // The spy is connected before any connection opens, so a close that comes early is still
        // counted.
        QSignalSpy closed(&server, &TaviScriptedHttpServer::clientClosed);

        QNetworkRequest request(server.url("/start"));
        TaviHttpRequests::prepare(request, Redirects::sameOrigin);
        const TaviHttpRequests::ReplyPointer reply(TaviHttpRequests::send(session, request, "POST", kSecret));
        const TaviCancellation cancellation;
        // Created but not yet awaited; QTRY_COMPARE below runs the event loop so that the request
        // and the redirect can proceed.
        QCoro::Task<> waiting = TaviHttpRequests::waitForReply(reply.get(), cancellation);
        // Waits until the redirect has reached the landing page, so that the cancellation hits the
        // followed request and not the first one.
        QTRY_COMPARE(server.requestCount("/landing"), 1);
        cancellation.cancel();
        try {
            taviWaitFor(std::move(waiting));
            QFAIL("a cancelled exchange ended otherwise");
        } catch (const TaviURLError &e) {
            QVERIFY(e.isCancellation());
        }
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        // The close signal may already have arrived; otherwise the test waits for it.
        QVERIFY(closed.count() == 1 || closed.wait());
        // Only /start and /landing were requested, once each: nothing was sent again after the
        // cancellation.
        QCOMPARE(server.requestCount(), 2);
    }

    // A session that goes takes its replies along, the caller's and the request in flight after a
    // redirect, and the server sees the connection close.
    void sessionGoesWithAReplyInFlight()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        server.setReply("/start", Reply{.status = 303}.withHeader("Location", "/landing"));
        server.setReply("/landing", Reply::silence());
        QSignalSpy closed(&server, &TaviScriptedHttpServer::clientClosed);
        // Created on the heap so that the test can delete it while a request is still in flight.
        auto *session = new QNetworkAccessManager;
        QNetworkRequest request(server.url("/start"));
        TaviHttpRequests::prepare(request, Redirects::sameOrigin);
        // A QPointer becomes null when its reply is destroyed, which lets the test see that the
        // reply went with the session.
        const QPointer<QNetworkReply> reply = TaviHttpRequests::send(*session, request, "POST", kSecret);
        QTRY_COMPARE(server.requestCount("/landing"), 1);
        delete session;
        QVERIFY(reply.isNull());
        QVERIFY(closed.count() == 1 || closed.wait());
        // Two requests in all, /start and /landing, and none sent again after the session was
        // deleted.
        QCOMPARE(server.requestCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTaviHttpRequests)
#include "tst_TaviHttpRequests.moc"
