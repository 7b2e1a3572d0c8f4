/*
 * Passes publishing and clearing of live tiles unchanged to its own TaviSuiteTelemetryBus over the
 * given base directory.
 */
#include "QuillonApp/ViewModels/StudioTelemetryBusAdapter.h"

StudioTelemetryBusAdapter::StudioTelemetryBusAdapter(const std::optional<QString> &baseDirectory)
    : m_bus(baseDirectory)
{
}

void StudioTelemetryBusAdapter::publishLiveTile(const TaviLiveActivityTile &tile, bool notifyPeers)
{
    m_bus.publishLiveTile(tile, notifyPeers);
}

void StudioTelemetryBusAdapter::clearLiveTile(TaviSuiteApp app)
{
    m_bus.clearLiveTile(app);
}
