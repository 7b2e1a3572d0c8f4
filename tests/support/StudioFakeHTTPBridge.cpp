/*
 * Keeps running, active and total, and emits statsChanged after every start, stop and emitStats
 * call.
 */
#include "StudioFakeHTTPBridge.h"

void StudioFakeHTTPBridge::start(int httpPort, int socksPort)
{
    starts.append({httpPort, socksPort});
    // A restart drops the running state and the active count but keeps total.
    if (running) {
        running = false;
        active = 0;
    }
    if (startError) {
        // On a failing start, listeners first learn that the bridge is stopped, and then the error
        // is thrown.
        Q_EMIT statsChanged(running, active, total);
        std::rethrow_exception(startError);
    }
    running = true;
    Q_EMIT statsChanged(running, active, total);
}

void StudioFakeHTTPBridge::stop()
{
    ++stops;
    running = false;
    active = 0;
    Q_EMIT statsChanged(running, active, total);
}

void StudioFakeHTTPBridge::emitStats(bool isRunning, int activeConnections, int totalHandledConnections)
{
    running = isRunning;
    active = activeConnections;
    total = totalHandledConnections;
    Q_EMIT statsChanged(running, active, total);
}
