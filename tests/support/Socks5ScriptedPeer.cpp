/*
 * Serves each connection that the loopback server hands over. serve() reads the greeting and the
 * CONNECT request and records the request under the mutex. It then writes the scripted answer in
 * pieces and, for a successful reply to a loopback host, relays to the requested port.
 * relayBothWays() copies between the two sockets until both have ended. connectRequests() copies
 * the recorded requests under the same mutex.
 */
#include "Socks5ScriptedPeer.h"

#include "BridgeLoopbackSockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace BridgeLoopbackSockets;

namespace {

// Copies both ways until both sides have ended; each end of stream is passed
// on as a half-close.
void relayBothWays(int a, int b)
{
    // open[i] tells whether side i still has data to read. A pollfd with fd -1 is ignored by
    // poll(), so a finished side is left out.
    bool open[2] = {true, true};
    const int fds[2] = {a, b};
    char buffer[65536];
    while (open[0] || open[1]) {
        pollfd p[2] = {{open[0] ? a : -1, POLLIN, 0}, {open[1] ? b : -1, POLLIN, 0}};
        // A timeout or a poll error ends the relay.
        if (::poll(p, 2, int(defaultLimit.count())) <= 0)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!open[i] || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, 0);
            // End of stream (n == 0) half-closes the other socket for writing, and the relay keeps
            // copying the other way. A read error ends the relay.
            if (n <= 0) {
                open[i] = false;
                ::shutdown(fds[1 - i], SHUT_WR);
                if (n < 0)
                    return;
                continue;
            }
            if (!sendAll(fds[1 - i], QByteArray::fromRawData(buffer, int(n))))
                return;
        }
    }
}

} // namespace

Socks5ScriptedPeer::Socks5ScriptedPeer() : Socks5ScriptedPeer(Script())
{
}

// m_server is declared after the script, the mutex and the request list, so those already exist
// when the server can first call serve().
Socks5ScriptedPeer::Socks5ScriptedPeer(Script script)
    : m_script(std::move(script)),
      m_server(std::make_unique<BridgeLoopbackServer>([this](int fd) { serve(fd); }))
{
}

QList<QByteArray> Socks5ScriptedPeer::connectRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void Socks5ScriptedPeer::serve(int fd)
{
    const QByteArray greeting = readExactly(fd, 2);
    // The second greeting byte is the method count, so that many bytes follow. For example, the
    // greeting 05 02 is followed by 2 more bytes.
    if (greeting.size() < 2 || readExactly(fd, quint8(greeting.at(1))).size() < quint8(greeting.at(1)))
        return;
    // These are the version, command and reserved bytes, the address type, and the first address
    // byte.
    QByteArray request = readExactly(fd, 5);
    if (request.size() < 5)
        return;
    // For address type 0x03, byte 4 is the name length, and the name and a two-byte port follow.
    // For "localhost", 9 + 2 = 11 more bytes are read, so the request is 16 bytes long.
    const int nameLength = request.at(3) == 0x03 ? quint8(request.at(4)) : 0;
    request += readExactly(fd, nameLength + 2);
    {
        std::lock_guard lock(m_mutex);
        m_requests << request;
    }
    if (!m_script.answer) {
        // Drains the connection and never replies.
        readUntilEnd(fd);
        return;
    }

    // The answer is cut into pieces, with a 30 ms pause after each write, so the client sees
    // separate reads. For example, pieces {1, 3} on a 12-byte answer give writes of 1, 3 and then
    // 8 bytes.
    const QByteArray answer = m_script.methodSelection + m_script.connectReply + m_script.afterReply;
    qsizetype offset = 0;
    for (int piece : m_script.pieces) {
        if (!sendAll(fd, answer.mid(offset, piece)))
            return;
        offset += piece;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    if (offset < answer.size() && !sendAll(fd, answer.mid(offset)))
        return;
    if (m_script.endAfterAnswer)
        return;

    // Relaying happens only with the default method selection and a reply whose second byte is
    // zero.
    const bool succeeded = m_script.methodSelection == QByteArray::fromHex("0500")
                           && m_script.connectReply.size() > 1 && m_script.connectReply.at(1) == 0;
    const QByteArray host = request.mid(5, nameLength);
    if (!succeeded || (host != "127.0.0.1" && host != "localhost")) {
        readUntilEnd(fd);
        return;
    }
    // The port is big-endian. For example, the bytes 0x1F 0x90 give 8080.
    const std::uint16_t port = std::uint16_t((quint8(request.at(5 + nameLength)) << 8)
                                             | quint8(request.at(6 + nameLength)));
    const int target = connectToLoopback(port);
    if (target < 0)
        return;
    relayBothWays(fd, target);
    // Only the target socket is closed here, because fd belongs to the caller.
    closeSocket(target);
}
