// The pieces of the browser sign-in: the PKCE values, the result pages, and the loopback
// listener played by raw socket clients (stray, broken, refused and good callbacks, slow and
// flooding clients, cancellation and the deadline).
#include "CreditsTestBrowser.h"
#include "CreditsTestGateway.h"
#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Credits/TaviLoopbackHTTP.h"
#include "TaviKit/Credits/TaviPKCECrypto.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <vector>

using namespace TaviLoopbackHTTP;
namespace Browser = CreditsTestBrowser;

namespace {

// Tests the browser sign-in's loopback pieces: the PKCE helpers are checked against a known vector
// and for output length and alphabet, request-target parsing and the result pages are checked as
// plain functions, and the listener is driven through ListenerRun while CreditsTestBrowser sockets
// connect to its port. ListenerRun starts awaitCallback in its constructor and records either the
// hit or the thrown exception, then sets done. Each test waits on done, compares outcome(), and
// answers any hit so its client reads the reply and the close. kState is the state every wait
// expects, and goodTarget builds the callback that ends a wait with a hit.
const QString kState = QStringLiteral("S-tate_1");

// One wait of the listener, run as the sign-in runs it, with what it gave. Its end is awaited
// (cancelled first) when it goes, and the socket of a hit and the listener are closed.
class ListenerRun
{
public:
    // The default two-minute deadline outlasts every test, so only a callback, cancellation or the
    // destructor ends such a run; tests pass a short or very long timeout to check the deadline
    // and cancellation.
    explicit ListenerRun(double timeoutSeconds = 120, bool cancelFirst = false,
                         TaviLanguage language = TaviLanguage::en)
    {
        // Cancelling before awaitCallback is called lets a test check that an already cancelled
        // token ends the wait without accepting anything.
        if (cancelFirst)
            cancellation.cancel();
        // listener is a member with a default initializer, so it is already bound when the body
        // runs and its fd is valid here.
        const Wait wait{.listenFD = listener.fd, .expectedState = kState, .timeoutSeconds = timeoutSeconds,
                        .language = language};
        // The clock starts before the wait, so timing checks measure from the start of the wait.
        elapsed.start();
        m_task = drive(this, wait);
    }
    // drive writes into this object through a raw pointer, so the object must outlive the
    // coroutine: cancel any pending wait, then spin the event loop until done before the members
    // go away.
    ~ListenerRun()
    {
        cancellation.cancel();
        // A wait that does not end within 30 s only logs a warning; the listener is closed after
        // it either way.
        if (!QTest::qWaitFor([this] { return done; }, 30000))
            qWarning("the listener wait did not end");
        // A hit the test never answered still holds the browser's socket; after answerHit its
        // clientFD is -1.
        if (hit)
            closeConnection(hit->clientFD);
        ::close(listener.fd);
    }
    ListenerRun(const ListenerRun &) = delete;
    ListenerRun &operator=(const ListenerRun &) = delete;

    // qWaitFor spins the event loop, which is what lets the listener's coroutine make progress.
    bool waitUntilDone(int milliseconds = 20000) { return QTest::qWaitFor([this] { return done; }, milliseconds); }
    // Tests compare against these strings: "hit " plus the code on success, else the error's
    // summary such as "signInCancelled" or "signInTimedOut".
    QString outcome() const { return hit ? QStringLiteral("hit ") + hit->code : creditsErrorSummary(error); }
    // The refusal's detail of a signInFailed.
    QString failureMessage() const
    {
        // Rethrowing is the only way to reach the TaviCreditsError inside the exception_ptr; no
        // error, or an exception of another type, gives an empty string.
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const TaviCreditsError &e) {
            return e.message();
        } catch (...) {
        }
        return {};
    }
    // Answers the hit the way the sign-in does, so its browser sees its connection end.
    void answerHit(const QString &text)
    {
        writeRawResponse(hit->clientFD, text);
        closeConnection(hit->clientFD);
        // Marking the descriptor as -1 records that this hit's socket has already been answered
        // and closed.
        hit->clientFD = -1;
    }

    Listener listener = bindEphemeralLoopback();
    TaviLoopbackCancelSignal signal;
    TaviCancellation cancellation;
    // Exactly one of hit and error is set once done is true: hit when awaitCallback returns, error
    // when it throws.
    std::optional<TaviLoopbackCallbackHit> hit;
    std::exception_ptr error;
    bool done = false;
    QElapsedTimer elapsed;

private:
    // Wait is taken by value so it lives in the coroutine frame; the constructor's local Wait goes
    // out of scope while the coroutine is still suspended.
    static QCoro::Task<> drive(ListenerRun *run, Wait wait)
    {
        try {
            run->hit = co_await awaitCallback(wait, run->signal, run->cancellation);
        } catch (...) {
            run->error = std::current_exception();
        }
        run->done = true;
    }
    // Holding the task keeps the coroutine owned by the run for as long as the run exists.
    QCoro::Task<> m_task;
};

// Content-Length 2 matches the "ok" body; tests require the browser to read exactly these bytes
// before the connection closes.
const QString kOkAnswer = QStringLiteral("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");

// For example, goodTarget("slow") gives "/?code=slow&state=S-tate_1", which ends a wait with
// outcome "hit slow".
QByteArray goodTarget(const QByteArray &code = "good")
{
    return "/?code=" + code + "&state=" + kState.toUtf8();
}

} // namespace

class tst_TaviLoopbackHTTP : public QObject
{
    Q_OBJECT
    QuillonTestEnvironment m_environment;

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillon")); }

    // Both directions of the known vector are checked: the verifier's hash gives the expected
    // challenge, and the verifier's 32 raw octets encode back to the verifier.
    void pkceMatchesRfc7636()
    {
        // RFC 7636, appendix B.
        QCOMPARE(TaviPKCECrypto::sha256Base64URL(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        // The explicit size makes the array exactly these 32 bytes, whatever values they hold.
        const QByteArray octets{"\x74\x18\xdf\xb4\x97\x99\xe0\x25\x4f\xfa\x60\x7d\xd8\xad\xbb\xba\x16\xd4\x25\x4d"
                                "\x69\xd6\xbf\xf0\x5b\x58\x05\x58\x53\x84\x8d\x79",
                                32};
        QCOMPARE(TaviPKCECrypto::base64URL(octets), QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
        // Even empty input hashes to 32 bytes, which encode to 43 base64url characters: 256 bits
        // at 6 per character, rounded up, with no padding.
        QCOMPARE(TaviPKCECrypto::sha256Base64URL(QString()).size(), 43);
    }

    void randomValuesAreBase64URL_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("characters");
        // Lengths follow unpadded base64url: 32 bytes give 43 characters and 16 bytes give 22 (128
        // bits / 6 rounded up); zero or negative counts give an empty string.
        QTest::newRow("verifier") << 32 << 43;
        QTest::newRow("state") << 16 << 22;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative") << -4 << 0;
    }
    void randomValuesAreBase64URL()
    {
        QFETCH(int, bytes);
        QFETCH(int, characters);
        const QString first = TaviPKCECrypto::randomBase64URL(bytes);
        QCOMPARE(first.size(), characters);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]*$")).match(first).hasMatch());
        // Two non-empty draws must differ; empty results are always equal, so they are not
        // compared.
        if (characters > 0)
            QVERIFY(TaviPKCECrypto::randomBase64URL(bytes) != first);
    }

    void requestTargets_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("target"); // "-": none
        QTest::newRow("callback") << QByteArray("GET /?code=abc&state=S HTTP/1.1\r\nHost: x\r\n\r\n")
                                  << "/?code=abc&state=S";
        // Leading spaces and runs of spaces between the parts are skipped.
        QTest::newRow("runs of spaces") << QByteArray("  GET    /x   HTTP/1.1\r\n") << "/x";
        // A request line with no CR LF still yields its target.
        QTest::newRow("no line end") << QByteArray("GET /y") << "/y";
        QTest::newRow("method only") << QByteArray("GET\r\n\r\n") << "-";
        QTest::newRow("empty") << QByteArray() << "-";
        // Bytes that are not UTF-8 in the request line give no target, while such bytes in later
        // lines (the next two rows) are ignored.
        QTest::newRow("not UTF-8") << QByteArray("GET /\xff HTTP/1.1\r\n") << "-";
        QTest::newRow("a header not UTF-8") << QByteArray("GET /x HTTP/1.1\r\nCookie: a=\xff\xfe\r\n\r\n") << "/x";
        QTest::newRow("cut inside a character after the line") << QByteArray("GET /x HTTP/1.1\r\nX-Name: \xc3") << "/x";
        // Only the first line counts: a bare method gives no target even when the next line has
        // one.
        QTest::newRow("second line ignored") << QByteArray("GET\r\nPOST /z HTTP/1.1\r\n") << "-";
    }
    void requestTargets()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, target);
        QCOMPARE(requestTarget(request).value_or(QStringLiteral("-")), target);
    }

    void pagesAreEscapedAndCountedInBytes()
    {
        const QString page = resultPage(QStringLiteral("T\"'"), QStringLiteral("#ff647c"),
                                        QStringLiteral("a<b&\"c>ü"));
        const QStringList lines = page.split(QLatin1Char('\n'));
        // The page is exactly ten lines; only the title, heading, message and framing lines are
        // checked.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.at(0), QStringLiteral("<!doctype html>"));
        // Title and message are HTML-escaped: '"' becomes &quot; and '<', '>' and '&' become
        // entities, but the single quote is left as is.
        QCOMPARE(lines.at(2), QStringLiteral("<head><meta charset=\"utf-8\"><title>T&quot;'</title></head>"));
        QCOMPARE(lines.at(5), QStringLiteral("<h2 style=\"color:#ff647c;margin:0 0 12px 0\">T&quot;'</h2>"));
        QCOMPARE(lines.at(6), QStringLiteral("<p style=\"color:rgba(255,255,255,0.78);margin:0\">a&lt;b&amp;&quot;c&gt;ü</p>"));
        QCOMPARE(lines.at(9), QStringLiteral("</html>"));

        const Browser::Page answer = Browser::parse(htmlResponse(400, QStringLiteral("Bad Request"), page).toUtf8());
        QCOMPARE(answer.statusLine, QByteArray("HTTP/1.1 400 Bad Request"));
        QCOMPARE(answer.head, QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ")
                                  + QByteArray::number(page.toUtf8().size()) + "\r\nConnection: close");
        QCOMPARE(answer.contentLength, answer.body.size());
        // Content-Length counts UTF-8 bytes, so the single "ü" already makes it larger than the
        // QChar count of the page.
        QVERIFY(answer.contentLength > page.size()); // "ü" is two bytes
        QCOMPARE(noContentResponse(), QStringLiteral("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"));
    }

    void listenerIsPrivateToThisMachine()
    {
        const Listener listener = bindEphemeralLoopback();
        QVERIFY(listener.port != 0);
        // FD_CLOEXEC means a child process started with exec does not inherit the listening
        // socket.
        QVERIFY(::fcntl(listener.fd, F_GETFD) & FD_CLOEXEC);
        const std::unique_ptr<QTcpSocket> client = Browser::send(listener.port, {});
        // The connection completes while nothing is waiting on the listener yet, which shows it is
        // bound and listening on loopback.
        QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
        ::close(listener.fd);
    }

    // Requests that are answered (or dropped) while the wait goes on to a later good callback.
    void waitGoesOn_data()
    {
        QTest::addColumn<QByteArray>("request");
        // For example, "method only" and "not UTF-8" are dropped with no bytes written, so parse
        // finds no status and gives 0.
        QTest::addColumn<int>("status"); // 0: closed without an answer
        QTest::addColumn<QString>("title");
        // Only a state that is present, non-blank and different is logged; a blank or missing
        // state is refused the same way but silently.
        QTest::addColumn<bool>("logged"); // a state that is there but wrong is logged
        const QString mismatch = QStringLiteral("Connection verification failed");
        const QString missing = QStringLiteral("Missing authorization code");
        const auto get = [](const QByteArray &target) { return Browser::getRequest(target); };
        QTest::newRow("favicon") << get("/favicon.ico") << 204 << "" << false;
        QTest::newRow("robots") << get("/robots.txt?x=1") << 204 << "" << false;
        // Only the exact favicon and robots paths, with or without a query, get 204; a longer path
        // under them is handled as a callback.
        QTest::newRow("below favicon") << get("/favicon.ico/x?state=" + kState.toUtf8()) << 400 << missing << false;
        QTest::newRow("missing code") << get("/?state=" + kState.toUtf8()) << 400 << missing << false;
        QTest::newRow("blank code") << get("/?code=%20%20&state=" + kState.toUtf8()) << 400 << missing << false;
        QTest::newRow("code without =") << get("/?code&state=" + kState.toUtf8()) << 400 << missing << false;
        QTest::newRow("wrong state") << get("/?code=abc&state=other") << 400 << mismatch << true;
        // The state is compared case-sensitively, so the lower-cased state is a mismatch.
        QTest::newRow("state in another case") << get("/?code=abc&state=" + kState.toLower().toUtf8()) << 400
                                               << mismatch << true;
        QTest::newRow("blank state") << get("/?code=abc&state=%20") << 400 << mismatch << false;
        QTest::newRow("missing state") << get("/?code=abc") << 400 << mismatch << false;
        QTest::newRow("error with a wrong state") << get("/?error=access_denied&state=other") << 400 << mismatch << true;
        // "%zz" is not a valid percent escape, so the target cannot be parsed as a URL.
        QTest::newRow("not a URL") << get("/%zz?code=abc&state=" + kState.toUtf8()) << 400 << "Invalid request" << false;
        QTest::newRow("method only") << QByteArray("GET\r\n\r\n") << 0 << "" << false;
        QTest::newRow("not UTF-8") << QByteArray("GET /?code=\xff HTTP/1.1\r\n\r\n") << 0 << "" << false;
        QTest::newRow("closed at once") << QByteArray("GET /?co") << 0 << "" << false;
    }
    void waitGoesOn()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(bool, logged);
        // ignoreMessage must be registered before the listener emits the warning, that is, before
        // the run starts.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg,
                                 "a sign-in callback came with another state; it was refused and the wait goes on");
        ListenerRun run;
        std::unique_ptr<QTcpSocket> client = Browser::send(run.listener.port, request);
        // This row closes the client right after sending half a request line.
        if (QByteArray(QTest::currentDataTag()) == "closed at once")
            client->disconnectFromHost();
        const Browser::Page page = Browser::parse(Browser::readUntilClosed(*client));
        QCOMPARE(page.status, status);
        QCOMPARE(page.title, title);
        if (status == 204)
            QCOMPARE(page.raw, noContentResponse().toUtf8());
        // None of these requests may end the wait; the good callback below must still be accepted
        // on a new connection.
        QVERIFY(!run.done);

        const std::unique_ptr<QTcpSocket> browser = Browser::send(run.listener.port, Browser::getRequest(goodTarget()));
        QVERIFY(run.waitUntilDone());
        QCOMPARE(run.outcome(), QStringLiteral("hit good"));
        run.answerHit(kOkAnswer);
        QCOMPARE(Browser::readUntilClosed(*browser), kOkAnswer.toUtf8());
    }

    // Callbacks with the expected state: the code, or the browser's refusal.
    void callbackEndsTheWait_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("outcome");
        // The page shows the message HTML-escaped, so this column is what the page text holds, not
        // the raw value.
        QTest::addColumn<QString>("message"); // the declined page's message, as written
        const QByteArray state = "&state=" + kState.toUtf8();
        QTest::newRow("code") << "code=abc" + state << "hit abc" << "";
        // Values are percent-decoded and then trimmed: "%20abc%20" gives "abc".
        QTest::newRow("code in blanks") << "code=%20abc%20" + state << "hit abc" << "";
        // A repeated code keeps its last value.
        QTest::newRow("two codes keep the last") << "code=abc&code=def" + state << "hit def" << "";
        // '+' is kept as is, not decoded to a space.
        QTest::newRow("plus stays") << "code=a+b" + state << "hit a+b" << "";
        QTest::newRow("state in blanks") << "code=abc&state=%20" + kState.toUtf8() + "%20" << "hit abc" << "";
        // An empty error value does not count as a refusal, so the code is still taken.
        QTest::newRow("empty error") << "error=&code=abc" + state << "hit abc" << "";
        QTest::newRow("declined") << "error=access_denied" + state << "signInFailed" << "access_denied";
        // A refusal grants nothing: it ends the sign-in without a state too.
        QTest::newRow("declined without state") << QByteArray("error=access_denied") << "signInFailed" << "access_denied";
        QTest::newRow("declined with a blank state") << QByteArray("error=access_denied&state=%20") << "signInFailed"
                                                     << "access_denied";
        QTest::newRow("declined with reason") << "error=access_denied&error_description=Denied%20by%20user" + state
                                              << "signInFailed" << "Denied by user";
        // An empty description gives an empty message, while a description key without '=' (next
        // row) falls back to the error code.
        QTest::newRow("declined, empty reason") << "error=x&error_description=" + state << "signInFailed" << "";
        QTest::newRow("reason without =") << "error=x&error_description" + state << "signInFailed" << "x";
        QTest::newRow("escaped reason") << "error=x&error_description=a%3Cb%26%22c%3E%C3%BC" + state << "signInFailed"
                                        << "a&lt;b&amp;&quot;c&gt;ü";
    }
    void callbackEndsTheWait()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        ListenerRun run;
        const std::unique_ptr<QTcpSocket> browser =
            Browser::send(run.listener.port, Browser::getRequest("/callback?" + query));
        QVERIFY(run.waitUntilDone());
        QCOMPARE(run.outcome(), outcome);
        // On a hit the listener leaves the answer to the caller; on a refusal it answers the 400
        // page itself.
        if (run.hit) {
            run.answerHit(kOkAnswer);
            QCOMPARE(Browser::readUntilClosed(*browser), kOkAnswer.toUtf8());
            return;
        }
        const Browser::Page page = Browser::parse(Browser::readUntilClosed(*browser));
        QCOMPARE(page.status, 400);
        QCOMPARE(page.title, QStringLiteral("Connection declined"));
        QCOMPARE(page.message, message);
        QCOMPARE(page.contentLength, page.body.size());
        // The error carries the detail as sent, not escaped.
        QCOMPARE(run.failureMessage().toHtmlEscaped(), message);
    }

    // Only the request line is read as text. A local web page can plant a cookie for 127.0.0.1
    // (cookies are shared across ports) that is no UTF-8, and a head can be cut at 8192 bytes
    // inside a character: the browser's callback is still taken.
    void onlyTheRequestLineIsText_data()
    {
        QTest::addColumn<QByteArray>("request");
        const QByteArray line = "GET " + goodTarget() + " HTTP/1.1\r\n";
        QTest::newRow("cookie not UTF-8") << line + "Cookie: session=\xff\xfe\x80\r\nHost: 127.0.0.1\r\n\r\n";
        QByteArray cut = line + "X-Padding: ";
        // Padding makes the request one byte short of maxRequestBytes, so the first byte of the
        // two-byte "ü" is the last byte read and the second falls beyond the limit.
        cut += QByteArray(maxRequestBytes - 1 - cut.size(), 'a');
        cut += "\xc3\xbc\r\n\r\n"; // "ü" across the 8192nd byte
        QTest::newRow("cut inside a character") << cut;
    }
    void onlyTheRequestLineIsText()
    {
        QFETCH(QByteArray, request);
        ListenerRun run;
        const std::unique_ptr<QTcpSocket> browser = Browser::send(run.listener.port, request);
        QVERIFY(run.waitUntilDone());
        QCOMPARE(run.outcome(), QStringLiteral("hit good"));
        run.answerHit(kOkAnswer);
        QCOMPARE(Browser::readUntilClosed(*browser), kOkAnswer.toUtf8());
    }

    void pagesFollowTheLanguage()
    {
        // With the Turkish language the missing-code, mismatch and invalid-request pages are all
        // translated, and none of them ends the wait.
        ListenerRun run(120, false, TaviLanguage::tr);
        QCOMPARE(Browser::get(run.listener.port, "/?state=" + kState.toUtf8()).title,
                 QStringLiteral("Yetkilendirme kodu eksik"));
        QCOMPARE(Browser::get(run.listener.port, "/?code=a").title, QStringLiteral("Bağlantı doğrulanamadı"));
        QCOMPARE(Browser::get(run.listener.port, "/%zz").message,
                 QStringLiteral("Bu sekmeyi kapatıp yeniden deneyebilirsiniz."));
        QVERIFY(!run.done);
    }

    void slowAndFloodingClientsDoNotHoldUpTheCallback()
    {
        ListenerRun run;
        const quint16 port = run.listener.port;
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // Twenty idle connections exceed the sixteen the listener keeps waiting, so the first ones
        // are closed and the last stays connected.
        for (int i = 0; i < 20; ++i)
            idle.push_back(Browser::send(port, {}));
        const std::unique_ptr<QTcpSocket> silent = Browser::send(port, {});
        const QByteArray slowRequest = Browser::getRequest(goodTarget("slow"));
        const std::unique_ptr<QTcpSocket> slow = Browser::send(port, slowRequest.left(1));
        qsizetype slowSent = 1;
        QTimer drip;
        drip.setInterval(1000);
        // Each tick sends the next single byte of the slow request, so it stays incomplete for the
        // whole test while the good callback goes through.
        QObject::connect(&drip, &QTimer::timeout, slow.get(), [&] { slow->write(slowRequest.mid(slowSent++, 1)); });
        drip.start();

        // Beyond 16 waiting connections the oldest are closed.
        QTRY_COMPARE(idle.front()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(idle.back()->state(), QAbstractSocket::ConnectedState);

        const std::unique_ptr<QTcpSocket> browser = Browser::send(port, Browser::getRequest(goodTarget()));
        // Far less than the five seconds a single stalled client may take.
        QVERIFY(run.waitUntilDone(4000));
        QCOMPARE(run.outcome(), QStringLiteral("hit good"));
        drip.stop();
        run.answerHit(kOkAnswer);
        QCOMPARE(Browser::readUntilClosed(*browser), kOkAnswer.toUtf8());
        // The wait is over: the listener no longer answers anyone.
        QCOMPARE(Browser::readUntilClosed(*silent), QByteArray());
    }

    void requestLineWithoutEndIsTakenAfterFiveSeconds()
    {
        ListenerRun run;
        // No CR LF, and the connection stays open.
        const std::unique_ptr<QTcpSocket> browser = Browser::send(run.listener.port, "GET " + goodTarget("late"));
        QVERIFY(run.waitUntilDone());
        // Without a line end and with the connection still open, the request line is taken only
        // after five seconds.
        QVERIFY(run.elapsed.elapsed() >= 5000);
        QCOMPARE(run.outcome(), QStringLiteral("hit late"));
        run.answerHit(kOkAnswer);
        QCOMPARE(Browser::readUntilClosed(*browser), kOkAnswer.toUtf8());
    }

    void cancellingEndsTheWaitAtOnce()
    {
        // With an hour's deadline only cancellation can end this run within the 30 s waited below.
        ListenerRun run(3600);
        // The loop is running and waiting in poll().
        QCOMPARE(Browser::get(run.listener.port, "/favicon.ico").status, 204);
        run.cancellation.cancel();
        // Long before the hour the wait may last.
        QVERIFY(run.waitUntilDone(30000));
        QCOMPARE(run.outcome(), QStringLiteral("signInCancelled"));
    }

    void cancelledBeforeTheWaitAcceptsNothing()
    {
        // cancelFirst cancels the token before awaitCallback is called.
        ListenerRun run(3600, true);
        QVERIFY(run.waitUntilDone(30000));
        QCOMPARE(run.outcome(), QStringLiteral("signInCancelled"));
    }

    void shortTimeoutsWaitOneSecond_data()
    {
        // Zero, negative and NaN deadlines are all waited out for at least one second before
        // timing out.
        QTest::addColumn<double>("timeout");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -30.0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    }
    void shortTimeoutsWaitOneSecond()
    {
        QFETCH(double, timeout);
        ListenerRun run(timeout);
        QVERIFY(run.waitUntilDone());
        QCOMPARE(run.outcome(), QStringLiteral("signInTimedOut"));
        QVERIFY(run.elapsed.elapsed() >= 1000);
    }
};

// The GUI-less main uses QCoreApplication; the moc include supplies the meta-object for the test
// class declared in this file.
QTEST_GUILESS_MAIN(tst_TaviLoopbackHTTP)
#include "tst_TaviLoopbackHTTP.moc"
