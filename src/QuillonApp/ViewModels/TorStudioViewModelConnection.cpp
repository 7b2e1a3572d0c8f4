// Connection lifecycle, new identity, suite and URL commands.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonApp/Presenters/MissingTorBanner.h"

#include "QuillonCore/Engine/TorConfigGenerator.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QFileInfo>

namespace {

// Attach: tries, the time limit of one, and the pauses between them.
constexpr int kAttachAttempts = 40;
constexpr double kAttachTimeoutSeconds = 3.0;
constexpr double kCookiePauseSeconds = 0.25;
constexpr double kAttachRetryPauseSeconds = 0.3;
// Bootstrap: polls and the pause after each unfinished one.
constexpr int kBootstrapPolls = 180;
constexpr double kBootstrapPollPauseSeconds = 0.5;
// The progress shown when connect starts.
constexpr int kStartingProgress = 5;
// New identity: the pause while the fresh circuits settle.
constexpr double kNewIdentityPauseSeconds = 0.9;
// A live switch made while the control connection is being attached again waits this long for
// it, looking every so often.
constexpr double kReattachWaitSeconds = 10.0;
constexpr double kReattachLookSeconds = 0.25;

// How a URL command is named in the log: its case name, and for a country its code as well.
QString describeURLCommand(const TorURLCommand &command)
{
    switch (command.kind()) {
    case TorURLCommand::Connect:
        return QStringLiteral("connect");
    case TorURLCommand::Disconnect:
        return QStringLiteral("disconnect");
    case TorURLCommand::Toggle:
        return QStringLiteral("toggle");
    case TorURLCommand::NewIdentity:
        return QStringLiteral("newIdentity");
    case TorURLCommand::Country:
        return QStringLiteral("country(code: \"") + command.code() + QStringLiteral("\")");
    case TorURLCommand::Open:
        return QStringLiteral("open");
    }
    return QString();
}

} // namespace

// MARK: - Connect and disconnect

void TorStudioViewModel::toggleConnection()
{
    if (isActive())
        disconnect();
    else
        connect();
}

void TorStudioViewModel::connect()
{
    if (m_isShutDown)
        return;
    refreshEnvironment();
    if (!m_torBinaryPath) {
        setConnectionState(TorConnectionState::makeMissingBinary());
        // The way to install it that this machine offers: Homebrew's button, or the package.
        showToast(MissingTorBanner::connectWithoutTorToast(m_homebrewBinaryPath && !m_homebrewBinaryPath->isEmpty(),
                                                           m_language),
                  true);
        return;
    }
    setKillSwitchAlertBanner(std::nullopt);

    // Whatever ran for the previous connection ends here; none of it writes any more.
    m_lifecycleCancellation.cancel();
    m_pollingCancellation.cancel();
    advanceConnectionGeneration();
    m_torStartedForConnection = false;

    try {
        TorConfigGenerator::validatePorts(m_settings);
        TorConfigGenerator::normalizedExitCountryCode(m_settings.exitCountryCode);
    } catch (...) {
        const QString message = errorDescription(std::current_exception());
        setAppliedPorts(std::nullopt);
        setConnectionState(TorConnectionState::makeError(message));
        showToast(message, true);
        return;
    }

    resetSessionCounters();
    const TorSettings settings = m_settings;
    setAppliedPorts(StudioPorts::fromSettings(settings));
    // With the automatic switch on, this connection is on its way to a switched proxy.
    m_autoRouteGeneration = settings.autoEnableSystemSOCKSProxy ? std::optional<quint64>(m_connectionGeneration)
                                                                : std::nullopt;
    setConnectionState(TorConnectionState::makeBootstrapping(
        kStartingProgress, t(QStringLiteral("Starting local Tor daemon..."), QStringLiteral("Yerel Tor servisi başlatılıyor..."))));
    publishLiveTile();

    StudioDaemonSupervisor::RuntimePaths paths;
    try {
        paths = startDaemon(settings);
    } catch (...) {
        const QString message = errorDescription(std::current_exception());
        setAppliedPorts(std::nullopt);
        setConnectionState(TorConnectionState::makeError(message));
        publishLiveTile();
        showToast(message, true);
        return;
    }
    m_daemonExitChoice = ExitChoice{TorConfigGenerator::normalizedExitCountryCode(settings.exitCountryCode),
                                    settings.strictExitNodes};
    m_controlCookieFile = paths.cookieAuthFile;

    const LifecycleValues values{paths.cookieAuthFile, StudioPorts::fromSettings(settings), settings.enableHTTPBridge,
                                 settings.autoEnableSystemSOCKSProxy};
    awaitBootstrapAndAttachControl(connectionTask(renewCancellation(m_lifecycleCancellation)), values);
}

void TorStudioViewModel::disconnect()
{
    // Every task of the connection is stale from here on: none stops, closes or writes anything.
    m_lifecycleCancellation.cancel();
    m_pollingCancellation.cancel();
    advanceConnectionGeneration();

    m_httpBridge.stop();
    // Tor first: it owns the control connection and ends when that closes, which must not look
    // like an end of its own.
    m_daemonSupervisor.stop();
    // Closed now, not later: a late close would drop the attach of a connect that follows.
    m_controlPort.disconnect();
    m_controlAttachedGeneration.reset();
    m_daemonExitChoice.reset();

    setConnectedSince(std::nullopt);
    clearCircuitMap();
    setLeakCheckResult(std::nullopt);
    resetSessionCounters();
    setAppliedPorts(std::nullopt);

    // Looked up again, so a tor removed meanwhile shows as missing.
    setTorBinaryPath(m_daemonSupervisor.locateExecutable(StudioDaemonSupervisor::Executable::tor));
    setConnectionState(m_torBinaryPath ? TorConnectionState::makeStopped() : TorConnectionState::makeMissingBinary());
    m_telemetryBus.clearLiveTile(TaviSuiteApp::quillon);
    showToast(QStringLiteral("Tor tunnel disconnected cleanly."), QStringLiteral("Tor tüneli güvenli şekilde kapatıldı."),
              false);
    // The guard restores on its worker; the switch then shows what the marker says, and a
    // refused restore speaks over the toast above.
    // Pending only when there is something to restore (a switched proxy, or a switch on its way).
    const bool switched = m_isSystemSOCKSActive || m_proxyGuard.ownsGuardMarker() || m_proxyEnablesInFlight > 0;
    restoreProxyAfterDisconnect(detachedTask(), beginProxyCall(switched ? std::optional<bool>(false) : std::nullopt));
}

// MARK: - Lifecycle

QCoro::Task<> TorStudioViewModel::awaitBootstrapAndAttachControl(StudioTask task, LifecycleValues values)
{
    // Attach.
    bool attached = false;
    std::exception_ptr lastError;
    for (int attempt = 1; attempt <= kAttachAttempts && !attached; ++attempt) {
        if (task.stale() || !m_daemonSupervisor.isRunning())
            co_return;
        if (QFileInfo::exists(values.cookieFile)) {
            try {
                co_await m_controlPort.connect(int(values.ports.controlPort), values.cookieFile, kAttachTimeoutSeconds);
                attached = true;
            } catch (...) {
                lastError = std::current_exception();
            }
            if (task.stale())
                co_return;
            if (!attached)
                co_await task.sleep(kAttachRetryPauseSeconds);
        } else {
            co_await task.sleep(kCookiePauseSeconds);
        }
        if (task.stale())
            co_return;
    }

    if (!attached) {
        if (!m_daemonSupervisor.isRunning())
            co_return;
        const QString reason = lastError ? errorDescription(lastError)
                                         : QStringLiteral("the cookie file %1 never appeared").arg(values.cookieFile);
        logger().log(TaviLogLevel::warn, QStringLiteral("lifecycle"),
                     QStringLiteral("Control port :%1 not attached after %2 attempts: %3")
                         .arg(values.ports.controlPort)
                         .arg(kAttachAttempts)
                         .arg(reason));
        setAppliedPorts(std::nullopt);
        setConnectionState(TorConnectionState::makeError(
            t(QStringLiteral("Could not authenticate to Tor ControlPort :%1.").arg(values.ports.controlPort),
              QStringLiteral("Tor ControlPort :%1 bağlantısı doğrulanamadı.").arg(values.ports.controlPort))));
        m_daemonSupervisor.stop();
        publishLiveTile();
        co_return;
    }
    m_controlAttachedGeneration = m_connectionGeneration;

    // An exit country chosen since connect reaches the daemon before anything else.
    co_await applyExitChoiceToDaemon(task);
    if (task.stale())
        co_return;
    // The map, the streams and the rates follow tor from the attach on, not from the end of the
    // going-live steps (the proxy switch may take seconds).
    startTelemetryPolling();

    // Bootstrap polls.
    for (int poll = 1; poll <= kBootstrapPolls; ++poll) {
        if (task.stale() || !m_daemonSupervisor.isRunning())
            co_return;
        // The daemon's own output may have told of the end already.
        if (m_connectionState.isConnected())
            break;
        std::optional<TorControlProtocol::BootstrapStatus> status;
        try {
            status = co_await m_controlPort.fetchBootstrapStatus();
        } catch (...) {
            status.reset();
        }
        if (task.stale())
            co_return;
        if (m_connectionState.isConnected())
            break;
        if (status)
            m_lastBootstrapStatus = status;
        if (status && status->progress >= bootstrapCompleteProgress) {
            bootstrapFinished();
            break;
        }
        if (status) {
            setConnectionState(TorConnectionState::makeBootstrapping(status->progress, status->summary));
            publishLiveTile();
        }
        co_await task.sleep(kBootstrapPollPauseSeconds);
    }
    if (task.stale() || !m_daemonSupervisor.isRunning())
        co_return;

    // A tor that never finished is not live: it is stopped, and the proxy is left as it is.
    if (!m_connectionState.isConnected()) {
        const TorControlProtocol::BootstrapStatus last =
            m_lastBootstrapStatus.value_or(TorControlProtocol::BootstrapStatus(m_connectionState.progress(),
                                                                               QString(), m_connectionState.summary()));
        logger().log(TaviLogLevel::warn, QStringLiteral("lifecycle"),
                     QStringLiteral("Tor did not finish bootstrapping after %1 polls: %2% (%3)")
                         .arg(kBootstrapPolls)
                         .arg(last.progress)
                         .arg(last.summary));
        m_lifecycleCancellation.cancel();
        m_pollingCancellation.cancel();
        setAppliedPorts(std::nullopt);
        const QString progress = QString::number(last.progress);
        setConnectionState(TorConnectionState::makeError(
            t(QStringLiteral("Tor did not finish bootstrapping (last status: %1%, %2).").arg(progress, last.summary),
              QStringLiteral("Tor önyüklemeyi tamamlayamadı (son durum: %%1, %2).").arg(progress, last.summary))));
        m_daemonSupervisor.stop();
        m_controlPort.disconnect();
        m_controlAttachedGeneration.reset();
        publishLiveTile();
        co_return;
    }

    co_await goLive(task, values);
}

QCoro::Task<> TorStudioViewModel::goLive(StudioTask task, LifecycleValues values)
{
    if (task.stale() || !m_daemonSupervisor.isRunning())
        co_return;
    if (!m_connectionState.isConnected()) {
        setConnectionState(TorConnectionState::makeConnected());
        setConnectedSince(m_clock.now());
    }

    // A failure here stays the toast shown: no "live" toast covers it.
    std::optional<QString> bridgeFailure;
    if (values.startHTTPBridge) {
        try {
            m_httpBridge.start(int(values.ports.httpBridgePort), int(values.ports.socksPort));
        } catch (...) {
            bridgeFailure = errorDescription(std::current_exception());
            showToast(*bridgeFailure, true);
        }
    }
    bool proxyFailed = false;
    if (values.enableSystemProxy) {
        // The bridge itself tells whether the web proxies go through it.
        const std::optional<int> httpPort =
            m_httpBridge.isRunning() ? std::optional<int>(int(values.ports.httpBridgePort)) : std::nullopt;
        // The switch's own call is on its way from here.
        const quint64 proxyCall = beginProxyCall(true);
        m_autoRouteGeneration.reset();
        co_await runSystemProxySwitchOn(task, int(values.ports.socksPort), httpPort, proxyCall);
        if (task.stale() || !m_daemonSupervisor.isRunning())
            co_return;
        // The switch has shown its own toast: a failure, or where it routes the traffic.
        proxyFailed = !m_isSystemSOCKSActive;
    }

    publishLiveTile();
    if (bridgeFailure) {
        // Shown again, over the proxy switch's success toast.
        if (!proxyFailed)
            showToast(*bridgeFailure, true);
    } else if (!proxyFailed) {
        showToast(QStringLiteral("Tor 3-hop onion tunnel is live on SOCKS5 :%1.").arg(values.ports.socksPort),
                  QStringLiteral("Tor 3 düğümlü onion tüneli SOCKS5 :%1 üzerinde aktif.").arg(values.ports.socksPort),
                  false);
    }
    runLeakCheck(true);
}

bool TorStudioViewModel::isControlAttached() const
{
    return m_controlAttachedGeneration == m_connectionGeneration && m_controlPort.isReady();
}

QCoro::Task<bool> TorStudioViewModel::attachControl(StudioTask task)
{
    if (!m_appliedPorts || !QFileInfo::exists(m_controlCookieFile))
        co_return false;
    const int controlPort = int(m_appliedPorts->controlPort);
    QCoro::Task<> connecting = m_controlPort.connect(controlPort, m_controlCookieFile, kAttachTimeoutSeconds);
    const StudioOutcome<bool> outcome = co_await studioOutcomeOf(std::move(connecting));
    if (task.stale())
        co_return false;
    if (outcome.failure) {
        m_logger->debug(QStringLiteral("Control port :%1 not attached again: ").arg(controlPort)
                            + errorDescription(outcome.failure),
                        QStringLiteral("lifecycle"));
        co_return false;
    }
    m_controlAttachedGeneration = m_connectionGeneration;
    // What tor applies now is not known: the saved choice is sent again.
    m_daemonExitChoice.reset();
    logger().log(TaviLogLevel::info, QStringLiteral("lifecycle"),
                 QStringLiteral("Control port :%1 attached again").arg(controlPort));
    co_return true;
}

QCoro::Task<bool> TorStudioViewModel::awaitControlAttached(StudioTask task)
{
    for (double waited = 0;; waited += kReattachLookSeconds) {
        if (task.stale())
            co_return false;
        if (isControlAttached())
            co_return true;
        if (waited >= kReattachWaitSeconds || !m_daemonSupervisor.isRunning())
            co_return false;
        co_await task.sleep(kReattachLookSeconds);
    }
}

void TorStudioViewModel::bootstrapFinished()
{
    setConnectionState(TorConnectionState::makeConnected());
    setConnectedSince(m_clock.now());
    // The first poll of a connection that is up comes at once; later ones keep their pace.
    if (isControlAttached())
        startTelemetryPolling();
}

// MARK: - New identity

void TorStudioViewModel::requestNewIdentity()
{
    // Also while reconnecting: a second request during the pause sends no second signal.
    if (!m_connectionState.isConnected()) {
        showToast(QStringLiteral("Connect to Tor first to rotate circuits."),
                  QStringLiteral("Devre yenilemek için önce Tor'a bağlanın."), true);
        return;
    }
    setConnectionState(TorConnectionState::makeReconnecting());
    publishLiveTile();
    runNewIdentity(connectionTask());
}

QCoro::Task<> TorStudioViewModel::runNewIdentity(StudioTask task)
{
    // Detached: the signal waits for the re-attach, or fails.
    std::exception_ptr failure;
    if (!isControlAttached() && !co_await awaitControlAttached(task))
        failure = std::make_exception_ptr(TorControlClientError::notConnected());
    if (task.stale())
        co_return;
    if (!failure) {
        QCoro::Task<> newIdentity = m_controlPort.signalNewIdentity();
        const StudioOutcome<bool> outcome = co_await studioOutcomeOf(std::move(newIdentity));
        failure = outcome.failure;
        if (task.stale())
            co_return;
    }
    if (failure) {
        if (m_connectionState.kind() == TorConnectionState::reconnecting)
            setConnectionState(TorConnectionState::makeConnected());
        showToast(QStringLiteral("Could not rotate identity: ") + errorDescription(failure),
                  QStringLiteral("Kimlik yenilenemedi: ") + errorDescription(failure), true);
        co_return;
    }
    logger().log(TaviLogLevel::info, QStringLiteral("circuit"), QStringLiteral("Sent SIGNAL NEWNYM to Tor ControlPort"));
    setLeakCheckResult(std::nullopt);

    co_await task.sleep(kNewIdentityPauseSeconds);
    if (task.stale())
        co_return;
    // Only the rebuild this task began ends here; a state someone else set stays.
    if (m_connectionState.kind() == TorConnectionState::reconnecting)
        setConnectionState(TorConnectionState::makeConnected());
    if (!m_connectionState.isConnected())
        co_return;

    if (!co_await pollTelemetryAndPublishTile(task))
        co_return;
    showToast(QStringLiteral("New Tor identity ready \u2014 fresh 3-hop circuits built."),
              QStringLiteral("Yeni Tor kimliği hazır \u2014 taze 3 düğümlü devreler kuruldu."), false);
    runLeakCheck(true);
}

// MARK: - Suite and URL commands

void TorStudioViewModel::handleSuiteCommand(const TaviSuiteCommandEnvelope &envelope)
{
    logger().log(TaviLogLevel::info, QStringLiteral("suite"),
                 QStringLiteral("Received suite command ") + envelope.kind.rawValue() + QStringLiteral(" from ")
                     + envelope.sourceApp.rawValue());
    switch (envelope.kind) {
    case TaviSuiteCommandKind::torToggleConnection:
        toggleConnection();
        break;
    case TaviSuiteCommandKind::torNewIdentity:
        requestNewIdentity();
        break;
    default:
        break;
    }
}

void TorStudioViewModel::handleURLCommand(const TorURLCommand &command)
{
    logger().log(TaviLogLevel::info, QStringLiteral("url"),
                 QStringLiteral("Handling quillon:// URL command: ") + describeURLCommand(command));
    switch (command.kind()) {
    case TorURLCommand::Connect:
        if (!isActive())
            connect();
        break;
    case TorURLCommand::Disconnect:
        if (isActive())
            disconnect();
        else if (m_proxyGuard.ownsGuardMarker())
            // Nothing to disconnect, but a proxy this process could not restore yet: try now.
            retryProxyRestore(true);
        break;
    case TorURLCommand::Toggle:
        toggleConnection();
        break;
    case TorURLCommand::NewIdentity:
        requestNewIdentity();
        break;
    case TorURLCommand::Country:
        selectExitCountry(command.code());
        break;
    case TorURLCommand::Open:
        if (m_onOpenStudioRequested)
            m_onOpenStudioRequested();
        break;
    }
}
