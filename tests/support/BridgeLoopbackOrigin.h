#pragma once

#include "BridgeLoopbackServer.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>
#include <mutex>

// An HTTP origin on loopback: one request per connection, answered with a
// fixed body and "Connection: close". It records every request as received
// (head and body).
class BridgeLoopbackOrigin
{
public:
    struct Options
    {
        QByteArray body = "hello from origin";
        // Read the request until the client ends its side before answering
        // (shows that a client's half-close reached the origin).
        bool answerAfterClientEnd = false;
    };

    explicit BridgeLoopbackOrigin(Options options);
    BridgeLoopbackOrigin();

    std::uint16_t port() const { return m_server->port(); }
    QList<QByteArray> requests() const;
    // The full answer the origin sends.
    QByteArray response() const;

private:
    void serve(int fd);

    Options m_options;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::unique_ptr<BridgeLoopbackServer> m_server;
};
