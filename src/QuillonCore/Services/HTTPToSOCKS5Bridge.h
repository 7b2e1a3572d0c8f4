#pragma once

#include "QuillonCore/Services/HTTPBridgeError.h"

#include <QObject>

#include <chrono>
#include <memory>

// A local HTTP proxy on 127.0.0.1 that carries HTTP and CONNECT requests into
// tor's SOCKS port, always naming the destination as a domain name so tor, not
// this machine, resolves it. The data plane runs on worker threads of its own
// (standalone Asio); statistics reach the object's own thread through queued
// invocations only. Use it from the thread it lives in.
class HTTPToSOCKS5Bridge final : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // A client that has not sent its whole request head by then is dropped.
        std::chrono::milliseconds headTimeout{30'000};
        // Connecting to the SOCKS port and receiving its CONNECT reply must
        // finish within this, or the client gets 502. Two minutes, as long as
        // tor itself keeps trying a stream before it answers a failure.
        std::chrono::milliseconds upstreamTimeout{120'000};
        // Simultaneous clients; past it the bridge stops accepting until one
        // ends (further clients wait in the listen queue). Also bounded by the
        // process's descriptor limit, so the control connection always has one.
        int maxClients = 1024;
    };

    explicit HTTPToSOCKS5Bridge(QObject *parent = nullptr);
    // Stops the bridge and joins its worker threads.
    ~HTTPToSOCKS5Bridge() override;

    // Replaces any running listener. Throws HTTPBridgeError for a port outside
    // 1024...65535 or a listener that cannot be created.
    void start(int httpPort, int socksPort);
    // Closes the listener and every relay. Safe at any time.
    void stop();

    bool isRunning() const;
    int activeConnectionCount() const;
    int totalHandledConnections() const;
    int listenPort() const;
    int socksPort() const;

    void setLimits(const Limits &limits);
    Limits limits() const;

Q_SIGNALS:
    // On this object's thread after every change: start() and stop() emit it
    // before they return. Changes on the relay threads are merged: the first
    // after a quiet spell is reported at once, later ones together at most
    // about ten times a second; the last emission always carries the current
    // values.
    void statsChanged(bool running, int activeConnections, int totalHandledConnections);

private:
    struct Runtime;
    friend struct Runtime;
    friend class BridgeRelaySession;

    void publishStats();

    std::shared_ptr<Runtime> m_runtime;
};
