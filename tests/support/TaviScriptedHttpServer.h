#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>

class TaviScriptedHttpConnection;

// An HTTP/1.1 server on 127.0.0.1 that answers as a test scripts it, for the kit's HTTP clients
// (gateways, model servers, sign-in). It records every request exactly as it arrived and answers
// per path (and optionally per method) from a scripted reply or a handler. A reply can come whole,
// cut at chosen body offsets, dripped in small pieces with pauses or step by step on the test's
// word, chunked, broken off mid-body, held until released, never (silence), not at all (the
// connection closed at once), or as bytes that are not HTTP at all. Keep-alive connections, pipelined requests and request bodies sent with
// Content-Length or chunked are handled. It reports when a client closed its connection.
//
//   TaviScriptedHttpServer server;
//   QVERIFY(server.start());
//   server.setReply("/v1/me", TaviScriptedHttpServer::Reply::json(200, R"({"id":"u1"})"));
//   server.setReply("PUT", "/v1/budgets/a", {.status = 204});
//   ... point the client at server.url() ...
//   QTRY_COMPARE(server.requestCount("/v1/me"), 1);
class TaviScriptedHttpServer : public QObject
{
    Q_OBJECT
public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Request
    {
        int index = 0;      // 0 for the first request the server received
        int connection = 0; // which connection carried it (1 for the first)
        QByteArray method;
        QByteArray target; // the request target exactly as sent ("/a%2Fb?x=1")
        QByteArray path;   // the target up to '?' (still encoded)
        QByteArray query;  // after '?', empty when there is none
        QByteArray version;
        QList<Header> headers; // as sent, in order
        QByteArray body;       // decoded when it came chunked

        // The first header of that name (any case); empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray reason{}; // empty: the usual phrase for the status
        QList<Header> headers{};
        QByteArray body{};
        // Send the body with Transfer-Encoding: chunked, each piece (see `splitAt`) one chunk.
        bool chunked = false;
        // Leave out the Content-Length header the server would add (a body that ends at the close).
        bool withoutContentLength = false;
        // Cut the body at these offsets; the head and each piece are written separately.
        QList<qsizetype> splitAt{};
        // Cut the body into pieces of this size (a slow drip) when `splitAt` is empty.
        qsizetype dripSize = 0;
        // Wait this long between pieces.
        std::chrono::milliseconds pause{0};
        // Write the head and the first piece, then each further piece only on advance().
        bool stepByStep = false;
        // Stop after this many body bytes and close the connection (a body that breaks off).
        std::optional<qsizetype> closeAfterBodyBytes{};
        // Close the connection after the answer (sent with "Connection: close").
        bool closeConnection = false;
        // Keep the answer until release() is called.
        bool held = false;
        // Never answer; the connection stays open until the client closes it.
        bool silent = false;
        // Not empty: write these bytes in place of an HTTP answer, then close.
        QByteArray garbage{};
        // Close the connection at once, without a byte of an answer.
        bool hangUp = false;

        // This reply with one more header.
        Reply withHeader(const QByteArray &name, const QByteArray &value) const;

        static Reply json(int status, const QByteArray &body);
        static Reply text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
        static Reply silence();
        static Reply notHttp(const QByteArray &bytes = "SSH-2.0-OpenSSH_9.2\r\n\x01\x02\xff\xfe not http\r\n\r\n");
        // A connection closed as soon as the request came, with no answer at all.
        static Reply hangingUp();
        // The body of a Server-Sent Events stream: each event its own piece, one `pause` apart.
        static Reply eventStream(const QList<QByteArray> &events, std::chrono::milliseconds pause = {});
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit TaviScriptedHttpServer(QObject *parent = nullptr);
    ~TaviScriptedHttpServer() override;

    // Listens on 127.0.0.1, a free port.
    bool start();
    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:PORT (no trailing slash)
    QUrl url() const;
    // url() with this path (and query) appended as given, not re-encoded.
    QUrl url(const QByteArray &pathAndQuery) const;

    // A URL on 127.0.0.1 where nothing listens: a connection is refused. The port stays bound
    // (without listening) for the life of the process, so no other test can take it.
    static QUrl refusedUrl();

    // Answers for a path (the target up to '?', exactly as sent) and any method, or one method.
    // A list is taken in order, its last reply repeating; a handler answers each request.
    void setReply(const QByteArray &path, const Reply &reply);
    void setReply(const QByteArray &method, const QByteArray &path, const Reply &reply);
    void setReplies(const QByteArray &path, const QList<Reply> &replies);
    void setReplies(const QByteArray &method, const QByteArray &path, const QList<Reply> &replies);
    void setHandler(const QByteArray &path, Handler handler);
    void setHandler(const QByteArray &method, const QByteArray &path, Handler handler);
    // For requests no path matches; without one they get 404.
    void setFallbackHandler(Handler handler);
    void clearRoutes();

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QByteArray &path) const;
    int requestCount() const { return int(m_requests.size()); }
    int requestCount(const QByteArray &path) const;
    // The last request (for that path); a default Request when there is none.
    Request lastRequest() const;
    Request lastRequest(const QByteArray &path) const;

    int connectionCount() const { return m_connectionCount; } // accepted so far
    int openConnections() const;
    int clientClosures() const { return m_clientClosures; } // connections the client closed first

    // Sends the answers kept by `held`.
    void release();
    // Writes the next piece of every step-by-step answer.
    void advance();

Q_SIGNALS:
    void requestReceived(const QByteArray &path);
    // The last byte of an answer was handed to the socket (not sent for silence or held answers
    // until they are written).
    void replySent(const QByteArray &path);
    // A piece of an answer (the head counts as piece 0) was handed to the socket.
    void pieceSent(const QByteArray &path, int piece);
    // The client closed a connection before the server did; `path` is that of the connection's
    // last request (empty when none came).
    void clientClosed(int connection, const QByteArray &path);

private:
    friend class TaviScriptedHttpConnection;

    struct Route
    {
        std::deque<Reply> replies;
        Handler handler;
    };

    void accept();
    void setRoute(const QByteArray &method, const QByteArray &path, Route route);
    Reply answerFor(const Request &request);
    int record(Request request); // its index
    void connectionClosed(TaviScriptedHttpConnection *connection, bool byClient, const QByteArray &path);

    QTcpServer m_server;
    std::map<QPair<QByteArray, QByteArray>, Route> m_routes; // (method or empty, path)
    Handler m_fallback;
    QList<Request> m_requests;
    QList<TaviScriptedHttpConnection *> m_connections;
    int m_connectionCount = 0;
    int m_clientClosures = 0;
};
