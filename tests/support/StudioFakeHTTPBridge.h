#pragma once

#include "QuillonApp/ViewModels/StudioHTTPBridge.h"

#include <QList>

#include <exception>
#include <utility>

// A recording HTTP bridge: start() and stop() report their statistics before they return, as
// the real bridge does; emitStats() reports client sessions.
class StudioFakeHTTPBridge final : public StudioHTTPBridge
{
    Q_OBJECT

public:
    using StudioHTTPBridge::StudioHTTPBridge;

    // Thrown by every start() while set (after it stopped a running listener).
    std::exception_ptr startError;
    QList<std::pair<int, int>> starts; // (httpPort, socksPort)
    int stops = 0;
    bool running = false;
    int active = 0;
    int total = 0;

    void start(int httpPort, int socksPort) override;
    void stop() override;
    bool isRunning() const override { return running; }

    void emitStats(bool isRunning, int activeConnections, int totalHandledConnections);
};
