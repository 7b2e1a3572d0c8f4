/*
 * Tests a scripted HTTP server used as a test harness. Each test starts a server on a loopback
 * port, scripts its answers per path (optionally per method) as fixed replies, reply sequences,
 * handlers or a fallback, and then sends requests. Requests go either through
 * QNetworkAccessManager, using the get/finished helpers, or as raw bytes through RawClient. The
 * tests then check both what the client received and what the server recorded: its request list,
 * counters and signals. start() must succeed before url() or port() are used, and a path's reply
 * must be set before its request is sent.
 */
#include "TaviScriptedHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Reply = TaviScriptedHttpServer::Reply;

namespace {

// A raw client: writes bytes, collects everything that comes back.
struct RawClient
{
    // The socket stays owned by the struct, so the connection lives as long as the client object.
    QTcpSocket socket;
    // Every byte the server sent, in arrival order, across all responses on the connection.
    QByteArray received;

    bool connectTo(const TaviScriptedHttpServer &server)
    {
        // Connected before connectToHost so that no readyRead is missed; appending lets pipelined
        // responses pile up in one buffer for later substring checks.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        // Returns false if no connection within 10 s, which the callers turn into a failed
        // QVERIFY.
        return socket.waitForConnected(10000);
    }
};

} // namespace

class tst_TaviScriptedHttpServer : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_manager;

    // Headers are set in list order. The caller owns the returned reply, because initTestCase
    // turns off auto-deletion.
    QNetworkReply *get(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(url);
        for (const auto &header : headers)
            request.setRawHeader(header.first, header.second);
        return m_manager.get(request);
    }

    // Checks isFinished first because a spy made after the signal already fired would never see
    // it. Otherwise it waits up to 20 s and returns false on a time-out.
    static bool finished(QNetworkReply *reply)
    {
        if (reply->isFinished())
            return true;
        QSignalSpy spy(reply, &QNetworkReply::finished);
        return spy.wait(20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_manager.setProxy(QNetworkProxy::NoProxy);
        // Replies stay alive until the test's unique_ptr deletes them, so their status, headers
        // and body can be read after finished.
        m_manager.setAutoDeleteReplies(false);
    }

    void recordsRequestsAndAnswersPerPathAndMethod()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        QCOMPARE(server.url().toString(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        // Reply for PUT only, on the percent-encoded path as written. The next line's path-only
        // reply answers every other method, as the 201 for PUT and 409 for GET below show.
        server.setReply("PUT", "/v1/app-budgets/a%2Fb%20c",
                        Reply::json(201, R"({"saved":true})").withHeader("ETag", "\"v1\""));
        server.setReply("/v1/app-budgets/a%2Fb%20c", Reply::text(409, "any other method"));

        // The query string is not part of the path key, so this PUT still meets the PUT reply.
        QNetworkRequest request(server.url("/v1/app-budgets/a%2Fb%20c?x=1"));
        request.setRawHeader("Authorization", "Bearer t0k");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(m_manager.put(request, R"({"limit":null})"));
        QVERIFY(finished(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->rawHeader("ETag"), QByteArray("\"v1\""));
        QCOMPARE(reply->readAll(), QByteArray(R"({"saved":true})"));

        std::unique_ptr<QNetworkReply> other(get(server.url("/v1/app-budgets/a%2Fb%20c")));
        QVERIFY(finished(other.get()));
        QCOMPARE(other->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 409);
        // A path with no reply gets 404 and is still recorded, hence three requests below.
        std::unique_ptr<QNetworkReply> unknown(get(server.url("/nowhere")));
        QVERIFY(finished(unknown.get()));
        QCOMPARE(unknown->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

        QCOMPARE(server.requestCount(), 3);
        // Counts both methods on the path but not /nowhere: 2 of the 3.
        QCOMPARE(server.requestCount("/v1/app-budgets/a%2Fb%20c"), 2);
        const TaviScriptedHttpServer::Request first = server.requests().first();
        QCOMPARE(first.index, 0);
        QCOMPARE(first.method, QByteArray("PUT"));
        // target keeps the query as sent; path drops it, and query holds it without the '?'.
        QCOMPARE(first.target, QByteArray("/v1/app-budgets/a%2Fb%20c?x=1"));
        QCOMPARE(first.path, QByteArray("/v1/app-budgets/a%2Fb%20c"));
        QCOMPARE(first.query, QByteArray("x=1"));
        // The lookup ignores case: the header was sent as "Authorization".
        QCOMPARE(first.header("authorization"), QByteArray("Bearer t0k"));
        QCOMPARE(first.body, QByteArray(R"({"limit":null})"));
        QVERIFY(!first.hasHeader("X-Missing"));
        QCOMPARE(server.lastRequest().path, QByteArray("/nowhere"));
    }

    void repliesInOrderTheLastRepeating()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        // Replies are served in order and the last one repeats, so three polls give 400, 200, 200.
        server.setReplies("/poll", {Reply::json(400, R"({"error":"authorization_pending"})"),
                                    Reply::json(200, R"({"access_token":"t"})")});
        QList<int> statuses;
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<QNetworkReply> reply(get(server.url("/poll")));
            QVERIFY(finished(reply.get()));
            statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        }
        QCOMPARE(statuses, (QList<int>{400, 200, 200}));
    }

    void handlerAnswersFromTheRequest()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        server.setHandler("/catalogue", [](const TaviScriptedHttpServer::Request &request) {
            if (request.header("If-None-Match") == "\"e1\"")
                return Reply{.status = 304, .headers = {{"ETag", "\"e1\""}}};
            return Reply::json(200, R"({"models":[]})").withHeader("ETag", "\"e1\"");
        });
        std::unique_ptr<QNetworkReply> fresh(get(server.url("/catalogue")));
        QVERIFY(finished(fresh.get()));
        QCOMPARE(fresh->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        std::unique_ptr<QNetworkReply> cached(get(server.url("/catalogue"), {{"If-None-Match", "\"e1\""}}));
        QVERIFY(finished(cached.get()));
        QCOMPARE(cached->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 304);
        QCOMPARE(cached->readAll(), QByteArray());

        // Answers paths that have no reply or handler of their own; without it /any/where would
        // get 404.
        server.setFallbackHandler([](const TaviScriptedHttpServer::Request &request) {
            return Reply::text(200, "echo " + request.target);
        });
        std::unique_ptr<QNetworkReply> echoed(get(server.url("/any/where?q")));
        QVERIFY(finished(echoed.get()));
        QCOMPARE(echoed->readAll(), QByteArray("echo /any/where?q"));
    }

    void keepAliveWithLengthAndChunkedRequestBodies()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        server.setHandler("/echo", [](const TaviScriptedHttpServer::Request &request) {
            return Reply::text(200, request.body);
        });
        RawClient client;
        // A raw socket lets the test pipeline requests and use chunked bodies on one kept-alive
        // connection.
        QVERIFY(client.connectTo(server));
        // Two requests in one write (pipelined), then a third once they are answered.
        client.socket.write("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
                            "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: t\r\n\r\n");
        // Waits for the second response; the first one's "hello" must come before it.
        QTRY_VERIFY(client.received.contains("abcde"));
        QVERIFY(client.received.indexOf("hello") < client.received.indexOf("abcde"));
        // Connection: close makes the server close the socket after answering, which ends the wait
        // below.
        client.socket.write("GET /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        // Three responses over the one connection, as connectionCount confirms.
        QCOMPARE(client.received.count("HTTP/1.1 200 OK\r\n"), 3);
        // The GET has no body, so the echo is empty, and the server answers the client's close
        // with its own Connection: close.
        QVERIFY(client.received.endsWith("Content-Length: 0\r\nConnection: close\r\n\r\n"));
        QCOMPARE(server.connectionCount(), 1);
        // The chunked body is decoded: "abc" and "de" are joined, the ";ext=1" extension is
        // dropped, and the trailer does not become a request header.
        QCOMPARE(server.requests().at(1).body, QByteArray("abcde"));
        QCOMPARE(server.requests().at(1).header("Trailer"), QByteArray());
        // The server, not the client, ended this connection.
        QCOMPARE(server.clientClosures(), 0);
    }

    void malformedRequestGets400()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        RawClient client;
        QVERIFY(client.connectTo(server));
        // A request line without method, target and version: the server answers 400 and closes,
        // and records no request.
        client.socket.write("NONSENSE\r\n\r\n");
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(client.received.startsWith("HTTP/1.1 400 Bad Request\r\n"));
        QCOMPARE(server.requestCount(), 0);
    }

    void splitChunkedAndStepByStepDelivery_data()
    {
        // The same stepped stream is sent once with Content-Length and once chunked.
        QTest::addColumn<bool>("chunked");
        QTest::newRow("content-length") << false;
        QTest::newRow("chunked") << true;
    }

    void splitChunkedAndStepByStepDelivery()
    {
        QFETCH(bool, chunked);
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        // The three events are 11, 11 and 13 bytes, so 35 in all, which is the Content-Length
        // checked below. In the chunked row the last one is framed as "d" (13 in hex).
        Reply stream = Reply::eventStream({"data: one\n\n", "data: two\n\n", "data: three\n\n"});
        // Only the first event goes out at once; each advance() sends the next one.
        stream.stepByStep = true;
        stream.chunked = chunked;
        server.setReply("/stream", stream);

        RawClient client;
        QVERIFY(client.connectTo(server));
        client.socket.write("GET /stream HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_VERIFY(client.received.contains("data: one\n\n"));
        QVERIFY(!client.received.contains("two"));
        QCOMPARE(client.received.contains("Transfer-Encoding: chunked\r\n"), chunked);
        QCOMPARE(client.received.contains("Content-Length: 35\r\n"), !chunked);
        // Made after the first piece, so a replySent can only come from the advances below.
        QSignalSpy sent(&server, &TaviScriptedHttpServer::replySent);
        server.advance();
        QTRY_VERIFY(client.received.contains("data: two\n\n"));
        QVERIFY(!client.received.contains("three"));
        // Two of three pieces sent: the reply is not complete, so no replySent yet.
        QCOMPARE(sent.count(), 0);
        server.advance();
        // The signal may already have fired inside advance(); otherwise it waits for it.
        QVERIFY(sent.count() == 1 || sent.wait());
        const QByteArray ending = chunked ? "d\r\ndata: three\n\n\r\n0\r\n\r\n" : "data: three\n\n";
        QTRY_VERIFY(client.received.endsWith(ending));
        // The stream's end does not close a kept-alive connection.
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    }

    void dripAndSplitArriveWhole()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        // 16 bytes repeated 4 times: a 64-byte body.
        const QByteArray body = QByteArray("{\"a\":1}\n{\"b\":2}\n").repeated(4);
        Reply drip = Reply::text(200, body, "application/x-ndjson");
        // 3-byte drops with a 1 ms pause give (64 + 2) / 3 = 22 drops after the head.
        drip.dripSize = 3;
        drip.pause = 1ms;
        server.setReply("/drip", drip);
        Reply split = Reply::text(200, body);
        // Over 64 bytes the test expects three pieces from these offsets, so the repeated 8 and
        // the 1000 past the end add none.
        split.splitAt = {1, 8, 8, 1000};
        split.chunked = true;
        server.setReply("/split", split);
        QSignalSpy pieces(&server, &TaviScriptedHttpServer::pieceSent);
        // Both paths share the one pieceSent spy, so the count below sums the two replies: 1 + 22
        // + 1 + 3 = 27.
        for (const QByteArray path : {"/drip", "/split"}) {
            std::unique_ptr<QNetworkReply> reply(get(server.url(path)));
            QVERIFY(finished(reply.get()));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), body);
        }
        // The head, then 22 drops; the head, then three pieces.
        QCOMPARE(pieces.count(), 1 + (body.size() + 2) / 3 + 1 + 3);
    }

    void closeMidBodyIsTheServersClose()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        Reply broken = Reply::json(200, QByteArray(1000, 'x'));
        // The server drops the connection after 10 of the 1000 body bytes, so the client sees the
        // remote close.
        broken.closeAfterBodyBytes = 10;
        server.setReply("/broken", broken);
        std::unique_ptr<QNetworkReply> reply(get(server.url("/broken")));
        QVERIFY(finished(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        // A close made by the server is not counted as a client closure.
        QCOMPARE(server.clientClosures(), 0);
    }

    void silenceHeldAndClientClose()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        // silence never answers; held keeps its reply back until release().
        server.setReply("/silent", Reply::silence());
        Reply held = Reply::json(200, "{}");
        held.held = true;
        server.setReply("/held", held);
        QSignalSpy received(&server, &TaviScriptedHttpServer::requestReceived);
        QSignalSpy closed(&server, &TaviScriptedHttpServer::clientClosed);

        std::unique_ptr<QNetworkReply> silent(get(server.url("/silent")));
        std::unique_ptr<QNetworkReply> waiting(get(server.url("/held")));
        // Both requests must be recorded before the test checks that neither has finished.
        QTRY_COMPARE(received.count(), 2);
        QVERIFY(!silent->isFinished());
        QVERIFY(!waiting->isFinished());
        // Sends the withheld reply; the silent request stays open.
        server.release();
        QVERIFY(finished(waiting.get()));
        QCOMPARE(waiting->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

        // The client's abort closes its connection; clientClosed carries the request's path as its
        // second argument.
        silent->abort();
        QVERIFY(closed.count() > 0 || closed.wait());
        QCOMPARE(closed.first().at(1).toByteArray(), QByteArray("/silent"));
        QCOMPARE(server.clientClosures(), 1);
    }

    void silentServerMeetsTheClientsTimeout()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        server.setReply("/silent", Reply::silence());
        QSignalSpy closed(&server, &TaviScriptedHttpServer::clientClosed);
        QNetworkRequest request(server.url("/silent"));
        // Long enough that the request reaches the server first even on a busy machine (the
        // time-out runs from the start of the request, connecting included).
        request.setTransferTimeout(1000);
        std::unique_ptr<QNetworkReply> reply(m_manager.get(request));
        QVERIFY(finished(reply.get()));
        // The client's transfer time-out ends the reply as canceled, and the server then sees the
        // client close.
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(closed.count() > 0 || closed.wait());
        QCOMPARE(server.requestCount("/silent"), 1);
    }

    void notHttpAndRefused()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        // The reply bytes are not an HTTP response, so the client fails with no status code.
        server.setReply("/garbage", Reply::notHttp());
        std::unique_ptr<QNetworkReply> garbage(get(server.url("/garbage")));
        QVERIFY(finished(garbage.get()));
        QVERIFY(garbage->error() != QNetworkReply::NoError);
        QVERIFY(!garbage->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());

        // A loopback URL with nothing listening. Repeated calls give the same URL, and connecting
        // is refused.
        const QUrl refused = TaviScriptedHttpServer::refusedUrl();
        QCOMPARE(refused.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(TaviScriptedHttpServer::refusedUrl(), refused);
        std::unique_ptr<QNetworkReply> nobody(get(refused));
        QVERIFY(finished(nobody.get()));
        QCOMPARE(nobody->error(), QNetworkReply::ConnectionRefusedError);
    }
};

// No GUI is needed, so a QCoreApplication-based main is enough.
QTEST_GUILESS_MAIN(tst_TaviScriptedHttpServer)
#include "tst_TaviScriptedHttpServer.moc"
