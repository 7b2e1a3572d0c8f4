// The current daemon and its events: bootstrap progress, log lines, the bridge's statistics and
// an unexpected end (the kill switch).
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonApp/Presenters/DaemonExitText.h"

namespace {

constexpr qsizetype kConsoleHistoryLength = 200;

// The message of one of tor's [err] or [warn] lines, when it tells a cause: not the lines that
// only point at the ones before them ("Reading config failed--see warnings above.").
std::optional<QString> problemMessage(const QString &line)
{
    static const QStringList markers{QStringLiteral("[err] "), QStringLiteral("[warn] ")};
    for (const QString &marker : markers) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        const QString message = line.mid(at + marker.size()).trimmed();
        if (message.isEmpty() || message.contains(QLatin1String("see warnings above"))
            || message.startsWith(QLatin1String("Failed to parse/validate config")) || message.contains(QLatin1String("Bug:")))
            return std::nullopt;
        return message;
    }
    return std::nullopt;
}

} // namespace

// MARK: - The current daemon

StudioDaemonSupervisor::RuntimePaths TorStudioViewModel::startDaemon(const TorSettings &settings)
{
    m_lastBootstrapStatus.reset();
    m_lastDaemonProblem.reset();
    m_lastDaemonLine.reset();
    const StudioDaemonSupervisor::RuntimePaths paths = m_daemonSupervisor.start(settings);
    m_daemonLaunch = m_daemonSupervisor.currentLaunch();
    m_torStartedForConnection = true;
    return paths;
}

// MARK: - Engine events

// Each engine event becomes one queued call on the main thread, in the order it was emitted;
// none arrives once the view model is gone, and an event of a daemon other than the current one
// is dropped.
void TorStudioViewModel::wireCallbacks()
{
    // The supervisor's event `signal` (launch, event) to `handler` (event), for the current daemon.
    const auto followCurrentDaemon = [this](auto signal, auto handler) {
        QObject::connect(
            &m_daemonSupervisor, signal, this,
            [this, handler](quint64 launch, const auto &event) -> void {
                if (launch == m_daemonLaunch)
                    (this->*handler)(event);
            },
            Qt::QueuedConnection);
    };
    followCurrentDaemon(&StudioDaemonSupervisor::bootstrapProgress, &TorStudioViewModel::handleBootstrapProgress);
    followCurrentDaemon(&StudioDaemonSupervisor::logLine, &TorStudioViewModel::handleDaemonLogLine);
    followCurrentDaemon(&StudioDaemonSupervisor::unexpectedTermination, &TorStudioViewModel::handleUnexpectedDaemonDrop);
    QObject::connect(&m_httpBridge, &StudioHTTPBridge::statsChanged, this, &TorStudioViewModel::handleBridgeStats,
                     Qt::QueuedConnection);
    // Exit checks of a connection that has ended stop counting as running with it.
    QObject::connect(this, &TorStudioViewModel::connectionStateChanged, this,
                     &TorStudioViewModel::forgetExitChecksOfEarlierConnections);
}

void TorStudioViewModel::handleBootstrapProgress(const TorControlProtocol::BootstrapStatus &status)
{
    if (!m_connectionState.isActive())
        return;
    m_lastBootstrapStatus = status;
    if (status.progress < bootstrapCompleteProgress) {
        // A connection that is up stays up: tor reports steps below 100 again at times (a
        // late line, a re-established guard), which say nothing about the live connection.
        if (m_connectionState.isBootstrapping())
            setConnectionState(TorConnectionState::makeBootstrapping(status.progress, status.summary));
    } else if (!m_connectionState.isConnected()) {
        bootstrapFinished();
    }
    publishLiveTile();
}

void TorStudioViewModel::handleDaemonLogLine(const QString &line)
{
    if (std::optional<QString> problem = problemMessage(line))
        m_lastDaemonProblem = std::move(problem);
    m_lastDaemonLine = line.trimmed();
    QStringList lines = m_liveDaemonLogs;
    lines.append(line);
    if (lines.size() > kConsoleHistoryLength)
        lines.remove(0, lines.size() - kConsoleHistoryLength);
    setLiveDaemonLogs(lines);
}

void TorStudioViewModel::handleBridgeStats(bool running, int activeConnections, int totalHandledConnections)
{
    setIsHTTPBridgeRunning(running);
    setHTTPBridgeActiveConnections(activeConnections);
    setHTTPBridgeTotalConnections(totalHandledConnections);
}

// MARK: - Unexpected end (kill switch)

std::optional<QString> TorStudioViewModel::daemonFailureCause() const
{
    return m_lastDaemonProblem;
}

void TorStudioViewModel::handleUnexpectedDaemonDrop(const TorDaemonExit &exit)
{
    // Before it was live, tor's own words say why it ended ("Could not bind to
    // 127.0.0.1:9150: Address already in use.") better than its exit code does. When tor could
    // not be run at all, the last line on the console is the shell's reason.
    std::optional<QString> cause;
    if (DaemonExitText::isStartFailure(exit))
        cause = m_lastDaemonProblem ? m_lastDaemonProblem : m_lastDaemonLine;
    else if (m_connectionState.isBootstrapping())
        cause = daemonFailureCause();
    m_lifecycleCancellation.cancel();
    m_pollingCancellation.cancel();
    // Nothing of the lost connection (a poll, an exit check, a proxy switch) lands after this.
    advanceConnectionGeneration();
    m_httpBridge.stop();

    // A marker left on disk, or a switch still on its way, counts as a switched proxy.
    const bool proxyActive = m_isSystemSOCKSActive || m_proxyGuard.ownsGuardMarker() || m_proxyEnablesInFlight > 0;
    // Whole in the interface language: "signal 9" / "sinyal 9", never an English word inside.
    const QString reason = DaemonExitText::reason(exit, m_language);
    setConnectionState(TorConnectionState::makeError(DaemonExitText::stateMessage(exit, cause, m_language)));
    // With tor gone nothing on screen may still say that the traffic is protected: the exit
    // verdict and the circuits of the lost connection go with it.
    setLeakCheckResult(std::nullopt);
    clearCircuitMap();
    forgetExitChecksOfEarlierConnections();
    // Nor a success toast still showing ("tunnel is live", "traffic routed via Tor"); an error
    // toast stays for its time.
    if (m_toastMessage && !m_toastIsError) {
        m_toastCancellation.cancel();
        setToastMessage(std::nullopt);
    }
    // No connection is active any more: the views name the saved ports again.
    setAppliedPorts(std::nullopt);
    publishLiveTile();
    if (proxyActive)
        // Not shown as a pending switch: until it has landed the proxy points at a dead Tor, and
        // the views say so.
        runKillSwitchRestore(connectionTask(), reason, m_settings.killSwitchAlertEnabled, beginProxyCall(std::nullopt));
}

void TorStudioViewModel::clearCircuitMap()
{
    setCircuits({});
    setStreams({});
    setSelectedCircuitID(std::nullopt);
    setHopCountries({});
    m_hopCountryLookups.clear();
    m_hopCountryRetries.clear();
}
