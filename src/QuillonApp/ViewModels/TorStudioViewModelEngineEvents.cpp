// Engine events, the HTTP bridge and system proxy switches, the kill switch and the exit check.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

// Each engine event becomes one queued call on the main thread, in the order it was emitted;
// none arrives once the view model is gone, and an event of a daemon other than the current one
// is dropped.
void TorStudioViewModel::wireCallbacks()
{
    QObject::connect(
        &m_daemonSupervisor, &StudioDaemonSupervisor::bootstrapProgress, this,
        [this](quint64 launch, const TorControlProtocol::BootstrapStatus &status) {
            if (launch == m_daemonLaunch)
                handleBootstrapProgress(status);
        },
        Qt::QueuedConnection);
    QObject::connect(
        &m_daemonSupervisor, &StudioDaemonSupervisor::logLine, this,
        [this](quint64 launch, const QString &line) {
            if (launch == m_daemonLaunch)
                handleDaemonLogLine(line);
        },
        Qt::QueuedConnection);
    QObject::connect(
        &m_daemonSupervisor, &StudioDaemonSupervisor::unexpectedTermination, this,
        [this](quint64 launch, int status) {
            if (launch == m_daemonLaunch)
                handleUnexpectedDaemonDrop(status);
        },
        Qt::QueuedConnection);
    QObject::connect(&m_httpBridge, &StudioHTTPBridge::statsChanged, this, &TorStudioViewModel::handleBridgeStats,
                     Qt::QueuedConnection);
}

void TorStudioViewModel::handleBootstrapProgress(const TorControlProtocol::BootstrapStatus &status)
{
    // Filled by the engine events.
    Q_UNUSED(status);
}

void TorStudioViewModel::handleDaemonLogLine(const QString &line)
{
    // Filled by the engine events.
    Q_UNUSED(line);
}

void TorStudioViewModel::handleBridgeStats(bool running, int activeConnections, int totalHandledConnections)
{
    // Filled by the engine events.
    Q_UNUSED(running);
    Q_UNUSED(activeConnections);
    Q_UNUSED(totalHandledConnections);
}

void TorStudioViewModel::handleUnexpectedDaemonDrop(int exitCode)
{
    // Filled by the kill switch.
    Q_UNUSED(exitCode);
}

void TorStudioViewModel::setHTTPBridgeEnabled(bool enabled)
{
    // Filled by the HTTP bridge switch.
    Q_UNUSED(enabled);
}

void TorStudioViewModel::toggleSystemSOCKSProxy(bool enable)
{
    // Filled by the system proxy switch.
    Q_UNUSED(enable);
}

void TorStudioViewModel::runLeakCheck(bool silent)
{
    // Filled by the exit check.
    Q_UNUSED(silent);
}

QCoro::Task<> TorStudioViewModel::runExitCheck(StudioTask task, TorExitIPVerifier::Check check, bool silent)
{
    // Filled by the exit check.
    Q_UNUSED(task);
    Q_UNUSED(check);
    Q_UNUSED(silent);
    co_return;
}
