#pragma once

#include "TaviKit/Suite/TaviLiveActivityTile.h"
#include "TaviKit/Suite/TaviSuiteApp.h"

// The suite's live tiles, shaped like TaviSuiteTelemetryBus (see there; nothing throws).
// Production: StudioTelemetryBusAdapter.
class StudioTelemetryBus
{
public:
    virtual ~StudioTelemetryBus() = default;

    virtual void publishLiveTile(const TaviLiveActivityTile &tile, bool notifyPeers) = 0;
    virtual void clearLiveTile(TaviSuiteApp app) = 0;
};
