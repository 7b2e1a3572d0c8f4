/*
 * Serves scripted HTTP/1.1 answers on loopback for tests. The server accepts each socket and wraps
 * it in a connection object. The connection parses requests from its buffer, has the server record
 * each one and choose its Reply by route, then plays that reply: a header block and a body cut
 * into pieces, written at once, on timers, step by step, held until released, or broken off. A
 * connection handles one request at a time and parses the next only after the reply has finished.
 * When a socket disconnects, the connection reports it to the server, which drops and deletes it.
 */
#include "TaviScriptedHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Request = TaviScriptedHttpServer::Request;
using Reply = TaviScriptedHttpServer::Reply;

// A buffer larger than this that still lacks the blank line ending the head is refused with 400.
constexpr qsizetype maximumHeadSize = 1 << 20;

// Codes not listed get the placeholder "Status"; a Reply with its own reason overrides this.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Header names match case-insensitively, so "content-length" finds "Content-Length".
bool hasHeaderIn(const QList<TaviScriptedHttpServer::Header> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Where the body of a request that starts at `from` ends, decoding a chunked body into `body`.
// -1: not all of it has arrived; -2: malformed.
qsizetype chunkedBodyEnd(const QByteArray &buffer, qsizetype from, QByteArray &body)
{
    // Each chunk is a hex size line (extensions after ';' dropped), its data and CRLF. For
    // example, "5\r\nhello\r\n0\r\n\r\n" appends "hello" and returns the offset just past the
    // final empty line.
    qsizetype at = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return -1;
        QByteArray sizeText = buffer.mid(at, lineEnd - at);
        if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return -2;
        at = lineEnd + 2;
        // The zero-size chunk ends the data; trailer lines are skipped, not stored.
        if (size == 0) {
            // Trailers, then an empty line.
            for (;;) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", at);
                if (trailerEnd < 0)
                    return -1;
                const bool empty = trailerEnd == at;
                at = trailerEnd + 2;
                if (empty)
                    return at;
            }
        }
        // The whole chunk plus its CRLF must be buffered before any of it is taken.
        if (buffer.size() < at + size + 2)
            return -1;
        body += buffer.mid(at, size);
        if (buffer.mid(at + size, 2) != "\r\n")
            return -2;
        at += size + 2;
    }
}

} // namespace

// One accepted connection: reads requests one after another (keep-alive, pipelining) and plays
// each one's answer before it looks at the next.
class TaviScriptedHttpConnection : public QObject
{
public:
    // The connection is the server's child and the socket is the connection's child, so deleting
    // the server deletes both.
    TaviScriptedHttpConnection(TaviScriptedHttpServer *server, QTcpSocket *socket, int id)
        : QObject(server), m_server(server), m_socket(socket), m_id(id)
    {
        socket->setParent(this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &TaviScriptedHttpConnection::writeNextPiece);
        connect(socket, &QTcpSocket::readyRead, this, &TaviScriptedHttpConnection::readMore);
        connect(socket, &QTcpSocket::disconnected, this, &TaviScriptedHttpConnection::lost);
    }

    // The socket is destroyed after this body runs; disconnecting first keeps its disconnected
    // signal from calling lost() on a half-destroyed object.
    ~TaviScriptedHttpConnection() override { m_socket->disconnect(this); }

    // Replays the held reply with its held flag cleared, so play() writes it instead of holding it
    // again.
    void release()
    {
        if (!m_held)
            return;
        // Moved out and reset before play(), because play() may store a new hold.
        auto held = std::move(*m_held);
        m_held.reset();
        held.second.held = false;
        play(held.first, held.second);
    }

    // Only a step-by-step reply waits for this; other replies advance on their own.
    void advance()
    {
        if (m_out && m_out->stepByStep)
            writeNextPiece();
    }

private:
    // One reply in flight: the pieces are written in order, and next is the index of the next one
    // to write.
    struct Outgoing
    {
        QByteArray path;
        QList<QByteArray> pieces;
        int next = 0;
        std::chrono::milliseconds pause{0};
        bool stepByStep = false;
        bool closeAfter = false;
    };

    void readMore()
    {
        m_buffer += m_socket->readAll();
        process();
    }

    void process()
    {
        // Signals emitted to the test can delete this connection, so each pass checks that it
        // still exists.
        QPointer<TaviScriptedHttpConnection> alive(this);
        // While a reply plays, m_busy stops parsing, so pipelined requests wait in the buffer.
        while (alive && !m_done && !m_busy) {
            std::optional<Request> request = takeRequest();
            if (!request)
                return;
            m_lastPath = request->path;
            request->index = m_server->record(*request);
            const Reply reply = m_server->answerFor(*request);
            Q_EMIT m_server->requestReceived(request->path);
            // A slot on requestReceived may have closed or deleted the connection.
            if (!alive || m_done)
                return;
            play(*request, reply);
        }
    }

    // The next whole request in the buffer, removed from it; none while it is incomplete. A
    // malformed request is answered with 400 and the connection closed.
    std::optional<Request> takeRequest()
    {
        // The head ends at the first blank line; nothing is parsed before it arrives.
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_buffer.size() > maximumHeadSize)
                refuse();
            return std::nullopt;
        }
        Request request;
        // Lines are split on LF and a trailing CR is chopped from each, so bare-LF heads are
        // accepted.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // The request line needs exactly three space-separated parts: method, target and version.
        if (requestLine.size() != 3) {
            refuse();
            return std::nullopt;
        }
        request.method = requestLine[0];
        request.target = requestLine[1];
        request.version = requestLine[2];
        const qsizetype question = request.target.indexOf('?');
        request.path = question < 0 ? request.target : request.target.left(question);
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                refuse();
                return std::nullopt;
            }
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }

        const qsizetype bodyStart = headEnd + 4;
        qsizetype end = bodyStart;
        // Chunked framing takes precedence over Content-Length. With neither, the body is empty
        // and the request ends with its head.
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            end = chunkedBodyEnd(m_buffer, bodyStart, request.body);
        } else if (request.hasHeader("Content-Length")) {
            bool ok = false;
            const qsizetype length = request.header("Content-Length").toLongLong(&ok);
            if (!ok || length < 0)
                end = -2;
            else if (m_buffer.size() < bodyStart + length)
                end = -1;
            else {
                request.body = m_buffer.mid(bodyStart, length);
                end = bodyStart + length;
            }
        }
        if (end == -2) {
            refuse();
            return std::nullopt;
        }
        if (end == -1) {
            // While the body is incomplete, 100 Continue is sent at most once per request, and
            // only if the client asked for it.
            if (!m_continueSent && request.header("Expect").toLower() == "100-continue") {
                m_continueSent = true;
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return std::nullopt;
        }
        // Only the consumed bytes are removed, so a pipelined next request stays in the buffer.
        m_buffer.remove(0, end);
        m_continueSent = false;
        request.connection = m_id;
        return request;
    }

    void refuse()
    {
        // Marks the connection busy so no further request is parsed before the close.
        m_busy = true;
        m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        closeByServer();
    }

    void play(const Request &request, const Reply &reply)
    {
        m_busy = true;
        // Raw bytes instead of a response, reported as piece 0 and a sent reply, then the server
        // closes.
        if (!reply.garbage.isEmpty()) {
            m_socket->write(reply.garbage);
            Q_EMIT m_server->pieceSent(request.path, 0);
            Q_EMIT m_server->replySent(request.path);
            closeByServer();
            return;
        }
        if (reply.hangUp) {
            closeByServer();
            return;
        }
        // A silent reply leaves the connection busy, so it reads nothing more until the client
        // closes.
        if (reply.silent)
            return;
        if (reply.held) {
            m_held = {request, reply};
            return;
        }

        // HEAD, 204, 304 and 1xx replies carry no body, whatever the script set.
        const bool noBody = request.method == "HEAD" || reply.status == 204 || reply.status == 304
                            || (reply.status >= 100 && reply.status < 200);
        const QByteArray body = noBody ? QByteArray() : reply.body;
        // The client asks to close with Connection: close, or by using HTTP/1.0 without
        // keep-alive.
        const bool clientCloses = request.header("Connection").toLower() == "close"
                                  || (request.version == "HTTP/1.0"
                                      && request.header("Connection").toLower() != "keep-alive");
        // With neither Content-Length nor chunked framing, only closing the connection marks where
        // the body ends.
        const bool endsAtClose = reply.withoutContentLength && !reply.chunked && !noBody;
        const bool close = reply.closeConnection || clientCloses || endsAtClose
                           || reply.closeAfterBodyBytes.has_value();

        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                          + (reply.reason.isEmpty() ? reasonPhrase(reply.status) : reply.reason) + "\r\n";
        for (const auto &header : reply.headers)
            head += header.first + ": " + header.second + "\r\n";
        // Framing and Connection headers are added only when the script did not set them, so a
        // test can send conflicting or wrong ones.
        if (!noBody && reply.chunked && !hasHeaderIn(reply.headers, "Transfer-Encoding"))
            head += "Transfer-Encoding: chunked\r\n";
        if (!noBody && !reply.chunked && !reply.withoutContentLength && !hasHeaderIn(reply.headers, "Content-Length"))
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (close && !hasHeaderIn(reply.headers, "Connection"))
            head += "Connection: close\r\n";
        head += "\r\n";

        // The body's pieces.
        QList<QByteArray> pieces;
        // Cut points are clamped to the range from the last cut to the body's end, so cuts out of
        // order or out of range add no empty piece. For a 10-byte body, splitAt {4, 2, 20} gives
        // bytes 0–4 and 4–10.
        if (!reply.splitAt.isEmpty()) {
            qsizetype from = 0;
            for (qsizetype cut : reply.splitAt) {
                cut = std::clamp(cut, from, body.size());
                if (cut > from)
                    pieces << body.mid(from, cut - from);
                from = cut;
            }
            if (from < body.size())
                pieces << body.mid(from);
        } else if (reply.dripSize > 0) {
            // Fixed-size pieces, the last one shorter: a 10-byte body with dripSize 4 gives 4, 4
            // and 2 bytes.
            for (qsizetype from = 0; from < body.size(); from += reply.dripSize)
                pieces << body.mid(from, reply.dripSize);
        } else if (!body.isEmpty()) {
            pieces << body;
        }

        // Broken off: keep only the first bytes (a chunk's header still names its full size).
        bool truncated = false;
        // Sizes are taken before truncation so chunk headers still name the full size.
        QList<qsizetype> fullSizes;
        for (const QByteArray &piece : pieces)
            fullSizes << piece.size();
        // Keeps the first bytes across pieces. With pieces of 4 and 6 bytes and a limit of 5, the
        // first is kept whole and the second is cut to 1 byte. When chunked and the limit falls on
        // a boundary, an empty piece is kept so the next chunk's header still goes out.
        if (reply.closeAfterBodyBytes) {
            qsizetype left = std::max<qsizetype>(0, *reply.closeAfterBodyBytes);
            QList<QByteArray> kept;
            for (const QByteArray &piece : pieces) {
                if (left >= piece.size()) {
                    kept << piece;
                    left -= piece.size();
                    continue;
                }
                truncated = true;
                if (left > 0)
                    kept << piece.left(left);
                else if (reply.chunked)
                    kept << QByteArray();
                break;
            }
            pieces = kept;
        }
        // Each piece gets its hex size line and a closing CRLF. A truncated last piece gets
        // neither that CRLF nor the terminating zero chunk; otherwise the zero chunk is added to
        // the last piece, or stands alone when there is no body.
        if (reply.chunked && !noBody) {
            for (qsizetype i = 0; i < pieces.size(); ++i)
                pieces[i] = QByteArray::number(fullSizes[i], 16) + "\r\n" + pieces[i]
                            + (truncated && i == pieces.size() - 1 ? QByteArray() : QByteArray("\r\n"));
            if (truncated) {
            } else if (pieces.isEmpty()) {
                pieces << QByteArray("0\r\n\r\n");
            } else {
                pieces.last() += "0\r\n\r\n";
            }
        }

        Outgoing out;
        out.path = request.path;
        out.pause = reply.pause;
        out.stepByStep = reply.stepByStep;
        out.closeAfter = close;
        // The head goes out alone whenever the timing of pieces matters to the test.
        const bool separateHead = !reply.splitAt.isEmpty() || reply.dripSize > 0 || reply.stepByStep
                                  || reply.pause.count() > 0;
        if (pieces.isEmpty()) {
            out.pieces << head;
        } else if (reply.stepByStep) {
            out.pieces << head + pieces.takeFirst();
            out.pieces << pieces;
        } else if (separateHead) {
            out.pieces << head;
            out.pieces << pieces;
        } else {
            // With no special timing, the whole reply is a single write.
            out.pieces << head + pieces.join();
        }
        m_out = std::move(out);
        writeNextPiece();
    }

    void writeNextPiece()
    {
        if (!m_out || m_done)
            return;
        Outgoing &out = *m_out;
        // next is moved on before the signal, so a reentrant call writes the following piece, not
        // this one again.
        const int index = out.next++;
        m_socket->write(out.pieces[index]);
        const QByteArray path = out.path;
        QPointer<TaviScriptedHttpConnection> alive(this);
        // A slot may advance, release, close or delete the connection, so both the connection and
        // m_out are rechecked.
        Q_EMIT m_server->pieceSent(path, index);
        if (!alive || !m_out)
            return;
        if (m_out->next < m_out->pieces.size()) {
            // A step-by-step reply writes nothing more until advance().
            if (m_out->stepByStep)
                return;
            if (m_out->pause.count() > 0)
                m_timer.start(m_out->pause);
            else
                QTimer::singleShot(0, this, &TaviScriptedHttpConnection::writeNextPiece);
            return;
        }
        // Read before reset, because m_out is cleared before replySent so a slot sees no reply in
        // flight.
        const bool close = m_out->closeAfter;
        m_out.reset();
        Q_EMIT m_server->replySent(path);
        if (!alive)
            return;
        if (close) {
            closeByServer();
            return;
        }
        m_busy = false;
        // Queued, so the next buffered request is parsed after this call stack unwinds.
        QTimer::singleShot(0, this, &TaviScriptedHttpConnection::process);
    }

    void closeByServer()
    {
        // Lets lost() tell a close by the server from one by the client.
        m_closingByServer = true;
        m_timer.stop();
        m_socket->disconnectFromHost();
    }

    void lost()
    {
        // Runs once: later disconnected signals are ignored.
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        m_out.reset();
        m_held.reset();
        m_server->connectionClosed(this, !m_closingByServer, m_lastPath);
    }

    TaviScriptedHttpServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    QByteArray m_buffer;
    QByteArray m_lastPath;
    bool m_busy = false;
    bool m_done = false;
    bool m_closingByServer = false;
    bool m_continueSent = false;
    std::optional<Outgoing> m_out;
    std::optional<std::pair<Request, Reply>> m_held;
    QTimer m_timer;

    friend class TaviScriptedHttpServer;
};

// Returns the first match, case-insensitively; an absent header and an empty value both give an
// empty array, and hasHeader tells them apart.
QByteArray TaviScriptedHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

bool TaviScriptedHttpServer::Request::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

// Returns a copy with the header appended; duplicates are kept, and both are sent.
Reply TaviScriptedHttpServer::Reply::withHeader(const QByteArray &name, const QByteArray &value) const
{
    Reply reply = *this;
    reply.headers.append(Header(name, value));
    return reply;
}

Reply TaviScriptedHttpServer::Reply::json(int status, const QByteArray &body)
{
    return text(status, body, "application/json");
}

Reply TaviScriptedHttpServer::Reply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply.withHeader("Content-Type", contentType);
}

Reply TaviScriptedHttpServer::Reply::silence()
{
    Reply reply;
    reply.silent = true;
    return reply;
}

Reply TaviScriptedHttpServer::Reply::hangingUp()
{
    Reply reply;
    reply.hangUp = true;
    return reply;
}

Reply TaviScriptedHttpServer::Reply::notHttp(const QByteArray &bytes)
{
    Reply reply;
    reply.garbage = bytes;
    return reply;
}

Reply TaviScriptedHttpServer::Reply::eventStream(const QList<QByteArray> &events, std::chrono::milliseconds pause)
{
    // Each event ends at a cut point, so each is its own piece, with pause between them. Events of
    // 5 and 7 bytes give splitAt {5, 12}.
    Reply reply = text(200, events.join(), "text/event-stream").withHeader("Cache-Control", "no-cache");
    qsizetype at = 0;
    for (const QByteArray &event : events) {
        at += event.size();
        reply.splitAt << at;
    }
    reply.pause = pause;
    return reply;
}

TaviScriptedHttpServer::TaviScriptedHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TaviScriptedHttpServer::accept);
}

TaviScriptedHttpServer::~TaviScriptedHttpServer()
{
    m_server.close();
    // Delete the connections while the routes and records still exist: a socket that closes
    // in its destructor reports nothing to a server being torn down.
    const QList<TaviScriptedHttpConnection *> connections = m_connections;
    m_connections.clear();
    qDeleteAll(connections);
}

bool TaviScriptedHttpServer::start()
{
    // Port 0 lets the system choose a free loopback port.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl TaviScriptedHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl TaviScriptedHttpServer::url(const QByteArray &pathAndQuery) const
{
    // pathAndQuery is appended right after the port, so it must begin with its slash.
    return QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(port()) + pathAndQuery);
}

QUrl TaviScriptedHttpServer::refusedUrl()
{
    // A socket bound to a loopback port but never listening: connections to it are refused,
    // and while it stays bound no other socket takes the port.
    static const quint16 port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            qFatal("TaviScriptedHttpServer: cannot bind a loopback port");
        // Reads back the port the kernel chose for port 0.
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        return ntohs(address.sin_port);
    }();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void TaviScriptedHttpServer::setReply(const QByteArray &path, const Reply &reply)
{
    // The empty method is the route that matches any method.
    setReplies(QByteArray(), path, {reply});
}

void TaviScriptedHttpServer::setReply(const QByteArray &method, const QByteArray &path, const Reply &reply)
{
    setReplies(method, path, {reply});
}

void TaviScriptedHttpServer::setReplies(const QByteArray &path, const QList<Reply> &replies)
{
    setReplies(QByteArray(), path, replies);
}

void TaviScriptedHttpServer::setReplies(const QByteArray &method, const QByteArray &path, const QList<Reply> &replies)
{
    Route route;
    // Replies are served in order; answerFor keeps the last one and repeats it.
    route.replies.assign(replies.begin(), replies.end());
    setRoute(method, path, std::move(route));
}

void TaviScriptedHttpServer::setHandler(const QByteArray &path, Handler handler)
{
    setHandler(QByteArray(), path, std::move(handler));
}

void TaviScriptedHttpServer::setHandler(const QByteArray &method, const QByteArray &path, Handler handler)
{
    Route route;
    route.handler = std::move(handler);
    setRoute(method, path, std::move(route));
}

void TaviScriptedHttpServer::setFallbackHandler(Handler handler)
{
    m_fallback = std::move(handler);
}

void TaviScriptedHttpServer::clearRoutes()
{
    m_routes.clear();
    m_fallback = nullptr;
}

void TaviScriptedHttpServer::setRoute(const QByteArray &method, const QByteArray &path, Route route)
{
    // Replaces any route for the same method and path, starting its queue again.
    m_routes[{method, path}] = std::move(route);
}

QList<TaviScriptedHttpServer::Request> TaviScriptedHttpServer::requests(const QByteArray &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        if (request.path == path)
            matching << request;
    }
    return matching;
}

int TaviScriptedHttpServer::requestCount(const QByteArray &path) const
{
    return int(requests(path).size());
}

TaviScriptedHttpServer::Request TaviScriptedHttpServer::lastRequest() const
{
    return m_requests.isEmpty() ? Request{} : m_requests.last();
}

TaviScriptedHttpServer::Request TaviScriptedHttpServer::lastRequest(const QByteArray &path) const
{
    const QList<Request> matching = requests(path);
    return matching.isEmpty() ? Request{} : matching.last();
}

int TaviScriptedHttpServer::openConnections() const
{
    return int(m_connections.size());
}

void TaviScriptedHttpServer::release()
{
    // Iterates a copy, because releasing can end a connection and remove it from m_connections.
    for (TaviScriptedHttpConnection *connection : QList<TaviScriptedHttpConnection *>(m_connections))
        connection->release();
}

void TaviScriptedHttpServer::advance()
{
    for (TaviScriptedHttpConnection *connection : QList<TaviScriptedHttpConnection *>(m_connections))
        connection->advance();
}

void TaviScriptedHttpServer::accept()
{
    // Takes every pending socket; connection ids count from 1.
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        m_connections << new TaviScriptedHttpConnection(this, socket, ++m_connectionCount);
}

TaviScriptedHttpServer::Reply TaviScriptedHttpServer::answerFor(const Request &request)
{
    // A route for the exact method wins over the any-method route for the same path.
    for (const QByteArray &method : {request.method, QByteArray()}) {
        const auto found = m_routes.find({method, request.path});
        if (found == m_routes.end())
            continue;
        Route &route = found->second;
        if (route.handler)
            return route.handler(request);
        // An empty queue skips the any-method route as well and goes straight to the fallback or
        // 404.
        if (route.replies.empty())
            break;
        const Reply reply = route.replies.front();
        // The last reply is never removed, so it answers every later request.
        if (route.replies.size() > 1)
            route.replies.pop_front();
        return reply;
    }
    if (m_fallback)
        return m_fallback(request);
    return Reply::text(404, "no scripted reply for " + request.method + ' ' + request.path + '\n');
}

int TaviScriptedHttpServer::record(Request request)
{
    // The index is the request's position in m_requests, counting from 0.
    request.index = int(m_requests.size());
    m_requests << request;
    return request.index;
}

void TaviScriptedHttpServer::connectionClosed(TaviScriptedHttpConnection *connection, bool byClient,
                                              const QByteArray &path)
{
    m_connections.removeOne(connection);
    // Deferred, because this is called from inside the connection's own slot.
    connection->deleteLater();
    if (byClient) {
        // Only closures by the client are counted and signalled; closes the server starts are not.
        ++m_clientClosures;
        Q_EMIT clientClosed(connection->m_id, path);
    }
}
