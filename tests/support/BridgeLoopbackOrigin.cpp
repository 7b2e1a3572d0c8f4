/*
 * Serves each loopback connection as one HTTP exchange. `serve` reads a request either to the
 * client's end of stream or through its head plus Content-Length bytes, then records it under the
 * mutex. It then sends `response()`, ends its own sending side and drains whatever the client
 * still sends. `requests()` copies the record under the same lock, since the server runs `serve`
 * on a thread per connection.
 */
#include "BridgeLoopbackOrigin.h"

#include "BridgeLoopbackSockets.h"

#include <sys/socket.h>

using namespace BridgeLoopbackSockets;

BridgeLoopbackOrigin::BridgeLoopbackOrigin() : BridgeLoopbackOrigin(Options())
{
}

BridgeLoopbackOrigin::BridgeLoopbackOrigin(Options options)
    : m_options(std::move(options)),
      m_server(std::make_unique<BridgeLoopbackServer>([this](int fd) { serve(fd); }))
{
}

QList<QByteArray> BridgeLoopbackOrigin::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray BridgeLoopbackOrigin::response() const
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_options.body.size())
           + "\r\nConnection: close\r\n\r\n" + m_options.body;
}

void BridgeLoopbackOrigin::serve(int fd)
{
    QByteArray request;
    if (m_options.answerAfterClientEnd) {
        request = readUntilEnd(fd);
    } else {
        request = readUntil(fd, "\r\n\r\n");
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype contentLength = 0;
        for (const QByteArray &line : request.left(headEnd).split('\n')) {
            if (line.trimmed().toLower().startsWith("content-length:"))
                contentLength = line.trimmed().mid(15).trimmed().toLongLong();
        }
        // The body starts four bytes past `headEnd`. Example: `headEnd` 100, Content-Length 10 and
        // 110 bytes read give 104 + 10 − 110 = 4 still to read.
        const qsizetype missing = headEnd + 4 + contentLength - request.size();
        if (missing > 0)
            request += readExactly(fd, int(missing));
    }
    {
        std::lock_guard lock(m_mutex);
        m_requests << request;
    }
    sendAll(fd, response());
    ::shutdown(fd, SHUT_WR);
    // Returns only once the client ends its side or the default limit passes.
    readUntilEnd(fd);
}
