// Telemetry polling, the live tile and the session counters.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

void TorStudioViewModel::startTelemetryPolling()
{
    // Filled by telemetry polling.
}

QCoro::Task<> TorStudioViewModel::runTelemetryPolling(StudioTask task)
{
    // Filled by telemetry polling.
    Q_UNUSED(task);
    co_return;
}

QCoro::Task<> TorStudioViewModel::pollControlTelemetryOnce(StudioTask task)
{
    // Filled by telemetry polling.
    Q_UNUSED(task);
    co_return;
}

void TorStudioViewModel::publishLiveTile()
{
    // Filled by the live tile (publishes nothing once m_isShutDown is set).
}

void TorStudioViewModel::resetSessionCounters()
{
    // Filled by the session counters.
}
