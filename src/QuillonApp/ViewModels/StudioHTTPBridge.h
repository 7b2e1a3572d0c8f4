#pragma once

#include <QObject>

// The local HTTP-to-SOCKS5 bridge, shaped like HTTPToSOCKS5Bridge (see there). statsChanged may
// come on any thread; the view model receives it through a queued connection. Production:
// StudioHTTPBridgeAdapter.
class StudioHTTPBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Replaces a running listener; throws HTTPBridgeError.
    virtual void start(int httpPort, int socksPort) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    void statsChanged(bool running, int activeConnections, int totalHandledConnections);
};
