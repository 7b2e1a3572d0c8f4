#pragma once

#include "BridgeLoopbackServer.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>
#include <mutex>

// A SOCKS5 server on loopback that answers as a test scripts it: the method it
// selects, the CONNECT reply, how the answer is cut into separate writes and
// what follows it. After a succeeded reply it relays to the requested port on
// 127.0.0.1 (never anywhere else), passing each side's end of stream on as a
// half-close.
class Socks5ScriptedPeer
{
public:
    struct Script
    {
        QByteArray methodSelection = QByteArray::fromHex("0500");
        QByteArray connectReply = QByteArray::fromHex("050000017F0000010000");
        // Sizes the answer (method selection, reply, `afterReply`) is cut into;
        // each piece is its own write, a moment apart. Empty: one write.
        QList<int> pieces;
        // Bytes sent right behind the reply, before relaying starts.
        QByteArray afterReply;
        // False: read the request, then never answer.
        bool answer = true;
        // End the connection right after the answer (no relaying).
        bool endAfterAnswer = false;
    };

    Socks5ScriptedPeer();
    explicit Socks5ScriptedPeer(Script script);

    std::uint16_t port() const { return m_server->port(); }
    // Each CONNECT request as received (the bytes after the greeting).
    QList<QByteArray> connectRequests() const;

private:
    void serve(int fd);

    Script m_script;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::unique_ptr<BridgeLoopbackServer> m_server;
};
