#pragma once

#include "QuillonApp/ViewModels/StudioTelemetryBus.h"
#include "TaviKit/Suite/TaviSuiteTelemetryBus.h"

#include <optional>

// StudioTelemetryBus over a TaviSuiteTelemetryBus of its own.
class StudioTelemetryBusAdapter final : public StudioTelemetryBus
{
public:
    // No directory: the suite's telemetry root.
    explicit StudioTelemetryBusAdapter(const std::optional<QString> &baseDirectory);

    TaviSuiteTelemetryBus &bus() { return m_bus; }

    void publishLiveTile(const TaviLiveActivityTile &tile, bool notifyPeers) override;
    void clearLiveTile(TaviSuiteApp app) override;

private:
    TaviSuiteTelemetryBus m_bus;
};
