/*
 * Forwards start, stop and isRunning to its own HTTPToSOCKS5Bridge. It re-emits the bridge's
 * statsChanged as its own through a signal-to-signal connection.
 */
#include "QuillonApp/ViewModels/StudioHTTPBridgeAdapter.h"

StudioHTTPBridgeAdapter::StudioHTTPBridgeAdapter(QObject *parent) : StudioHTTPBridge(parent)
{
    QObject::connect(&m_bridge, &HTTPToSOCKS5Bridge::statsChanged, this, &StudioHTTPBridge::statsChanged);
}

void StudioHTTPBridgeAdapter::start(int httpPort, int socksPort)
{
    m_bridge.start(httpPort, socksPort);
}

void StudioHTTPBridgeAdapter::stop()
{
    m_bridge.stop();
}

bool StudioHTTPBridgeAdapter::isRunning() const
{
    return m_bridge.isRunning();
}
