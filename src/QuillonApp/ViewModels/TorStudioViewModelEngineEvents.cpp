// Engine events, the HTTP bridge and system proxy switches, the kill switch and the exit check.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonApp/Presenters/DaemonExitText.h"

#include "TaviKit/Localization/TaviError.h"

#include <algorithm>
#include <exception>

namespace {

constexpr qsizetype kConsoleHistoryLength = 200;
constexpr int kBootstrapComplete = 100;
// Pauses between the tries of a refused restore.
constexpr double kFirstRestoreRetrySeconds = 2;
constexpr double kLongestRestoreRetrySeconds = 60;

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

// MARK: - Engine events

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
        [this](quint64 launch, const TorDaemonExit &status) {
            if (launch == m_daemonLaunch)
                handleUnexpectedDaemonDrop(status);
        },
        Qt::QueuedConnection);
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
    if (status.progress < kBootstrapComplete) {
        // A connection that is up stays up: tor reports steps below 100 again at times (a
        // late line, a re-established guard), which say nothing about the live connection.
        if (m_connectionState.isBootstrapping())
            setConnectionState(TorConnectionState::makeBootstrapping(status.progress, status.summary));
    } else if (!m_connectionState.isConnected()) {
        setConnectionState(TorConnectionState::makeConnected());
        setConnectedSince(m_clock.now());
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

// MARK: - Kill switch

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

QCoro::Task<> TorStudioViewModel::runKillSwitchRestore(StudioTask task, QString reason, bool alert, quint64 proxyCall)
{
    StudioProxyGuard::RestoreOutcome outcome;
    try {
        outcome = co_await m_proxyGuard.restoreIfNeededAsync();
    } catch (...) {
        // The marker tells what is left.
    }
    if (task.viewModel())
        endProxyCall(proxyCall);
    if (task.stale())
        co_return;
    const bool stillSwitched = m_proxyGuard.ownsGuardMarker();
    if (m_proxyCalls.isLatest(proxyCall))
        setIsSystemSOCKSActive(stillSwitched);
    if (stillSwitched) {
        // The notification would say the proxy was restored: only the banner tells what
        // happened (with alerts off, the restore failure's own banner).
        const QString banner = alert
            ? t(QStringLiteral("Kill-Switch Triggered: Tor exited unexpectedly (") + reason
                    + QStringLiteral("). The GNOME system proxy could not be restored and still points at Tor: apps "
                                     "that follow it stay offline until you switch System Proxy off."),
                QStringLiteral("Kill-Switch Tetiklendi: Tor beklenmedik şekilde kapandı (") + reason
                    + QStringLiteral("). GNOME Sistem proxy ayarı geri yüklenemedi ve hâlâ Tor'u gösteriyor: Sistem "
                                     "Proxy'yi kapatana kadar bu ayarı izleyen uygulamalar çevrimdışı kalır."))
            : restoreFailureBanner(outcome.failure);
        handleFailedProxyRestore(banner);
        co_return;
    }
    if (!alert)
        co_return;
    m_proxyGuard.postKillSwitchAlert(reason, m_language);
    setKillSwitchAlertBanner(
        t(QStringLiteral("Kill-Switch Triggered: Tor exited unexpectedly (") + reason
              + QStringLiteral("). GNOME System SOCKS proxy was automatically restored to prevent leaks."),
          QStringLiteral("Kill-Switch Tetiklendi: Tor beklenmedik şekilde kapandı (") + reason
              + QStringLiteral("). Sızıntıyı önlemek için GNOME Sistem SOCKS ayarı otomatik geri yüklendi.")));
}

void TorStudioViewModel::clearCircuitMap()
{
    setCircuits({});
    setStreams({});
    setSelectedCircuitID(std::nullopt);
    setHopCountries({});
    m_hopCountryLookups.clear();
}

// MARK: - HTTP bridge switch

void TorStudioViewModel::setHTTPBridgeEnabled(bool enabled)
{
    TorSettings updated = m_settings;
    updated.enableHTTPBridge = enabled;
    setSettings(updated);
    try {
        m_settingsStore.save(m_settings);
    } catch (...) {
        // A failed save is not reported; the setting holds for this run.
    }
    // Otherwise the setting takes effect at the next connect.
    if (!isConnected())
        return;

    const StudioPorts ports = shownPorts();
    const int socksPort = int(ports.socksPort);
    const int httpPort = int(ports.httpBridgePort);
    if (enabled) {
        try {
            m_httpBridge.start(httpPort, socksPort);
        } catch (...) {
            showToast(errorDescription(std::current_exception()), true);
            return;
        }
        const QString port = QString::number(httpPort);
        showToast(QStringLiteral("HTTP-to-SOCKS5 Bridge started on 127.0.0.1:") + port + QLatin1Char('.'),
                  QStringLiteral("HTTP → SOCKS5 Köprüsü 127.0.0.1:") + port + QStringLiteral(" üzerinde başlatıldı."), false);
    } else {
        m_httpBridge.stop();
        showToast(QStringLiteral("HTTP-to-SOCKS5 Bridge stopped."), QStringLiteral("HTTP → SOCKS5 Köprüsü durduruldu."), false);
    }
    // A switched system proxy follows: its web proxies point at the bridge, or no longer.
    if (m_isSystemSOCKSActive)
        runSystemProxyReapply(connectionTask(), socksPort, enabled ? std::optional<int>(httpPort) : std::nullopt,
                              beginProxyCall(std::nullopt));
}

QCoro::Task<> TorStudioViewModel::runSystemProxyReapply(StudioTask task, int socksPort, std::optional<int> httpPort,
                                                        quint64 proxyCall)
{
    QCoro::Task<TorProxyGuardSnapshot> enable = enableSystemProxyCounted(task, socksPort, httpPort);
    const StudioOutcome<TorProxyGuardSnapshot> outcome = co_await studioOutcomeOf(std::move(enable));
    const std::exception_ptr &failure = outcome.failure;
    if (task.viewModel())
        endProxyCall(proxyCall);
    if (task.stale() || !m_proxyCalls.isLatest(proxyCall))
        co_return;
    setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());
    if (failure)
        showToast(errorDescription(failure), true);
}

// MARK: - System proxy switch

quint64 TorStudioViewModel::beginProxyCall(std::optional<bool> target)
{
    m_proxyCallTarget = target;
    refreshSystemProxyPending();
    return m_proxyCalls.start();
}

void TorStudioViewModel::endProxyCall(quint64 proxyCall)
{
    if (!m_proxyCalls.isLatest(proxyCall))
        return; // a newer call is on its way and speaks for the switch
    m_proxyCallTarget.reset();
    refreshSystemProxyPending();
}

void TorStudioViewModel::toggleSystemSOCKSProxy(bool enable)
{
    if (!enable) {
        runSystemProxySwitchOff(detachedTask(), beginProxyCall(false));
        return;
    }
    if (!isConnected()) {
        showToast(QStringLiteral("Connect to Tor first before enabling System Proxy."),
                  QStringLiteral("Sistem proxy'sini açmadan önce Tor bağlantısını başlatın."), true);
        return;
    }
    const StudioPorts ports = shownPorts();
    // The bridge itself, not the published flag, which follows it later.
    const std::optional<int> httpPort =
        m_httpBridge.isRunning() ? std::optional<int>(int(ports.httpBridgePort)) : std::nullopt;
    runSystemProxySwitchOn(connectionTask(), int(ports.socksPort), httpPort, beginProxyCall(true));
}

QCoro::Task<> TorStudioViewModel::runSystemProxySwitchOn(StudioTask task, int socksPort, std::optional<int> httpPort,
                                                         quint64 proxyCall)
{
    QCoro::Task<TorProxyGuardSnapshot> enable = enableSystemProxyCounted(task, socksPort, httpPort);
    const StudioOutcome<TorProxyGuardSnapshot> outcome = co_await studioOutcomeOf(std::move(enable));
    const std::optional<TorProxyGuardSnapshot> &snapshot = outcome.value;
    const std::exception_ptr &failure = outcome.failure;
    if (task.viewModel())
        endProxyCall(proxyCall);
    if (task.stale() || !m_proxyCalls.isLatest(proxyCall))
        co_return;
    setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());
    if (failure) {
        showToast(errorDescription(failure), true);
        co_return;
    }
    // Only the services the guard really switched are named.
    const QStringList switched =
        snapshot->switchedServices.isEmpty() ? QStringList{snapshot->serviceName} : snapshot->switchedServices;
    setActiveNetworkServiceName(switched.first());
    const QString services = switched.join(QStringLiteral(", "));
    QString portsText = QStringLiteral("SOCKS5 ") + StudioPorts::colonPort(socksPort);
    if (httpPort)
        portsText += QStringLiteral(" + HTTP/HTTPS ") + StudioPorts::colonPort(*httpPort);
    showToast(QStringLiteral("Chrome & desktop app traffic routed via Tor on ") + services + QStringLiteral(" (")
                  + portsText + QStringLiteral(")."),
              services + QStringLiteral(" üzerinden Chrome ve masaüstü uygulama trafiği Tor'a yönlendirildi (") + portsText
                  + QStringLiteral(")."),
              false);
}

QCoro::Task<> TorStudioViewModel::runSystemProxySwitchOff(StudioTask task, quint64 proxyCall)
{
    StudioProxyGuard::RestoreOutcome outcome;
    try {
        outcome = co_await m_proxyGuard.restoreIfNeededAsync();
    } catch (...) {
        // The marker tells what is left.
    }
    if (task.viewModel())
        endProxyCall(proxyCall);
    if (task.stale() || !m_proxyCalls.isLatest(proxyCall))
        co_return;
    // The marker stays until the settings read back as they were before Tor.
    const bool stillSwitched = m_proxyGuard.ownsGuardMarker();
    setIsSystemSOCKSActive(stillSwitched);
    if (stillSwitched) {
        showToast(QStringLiteral("Could not restore the GNOME System Proxy settings; they may still point at Tor."),
                  QStringLiteral("GNOME Sistem Proxy ayarları geri yüklenemedi; hâlâ Tor'a yönlendiriyor olabilir."), true);
        if (outcome.result == StudioProxyGuard::RestoreOutcome::Result::failed && !isActive())
            handleFailedProxyRestore(restoreFailureBanner(outcome.failure));
    } else {
        showToast(QStringLiteral("GNOME System Proxy restored."), QStringLiteral("GNOME Sistem Proxy ayarı geri yüklendi."),
                  false);
    }
}

// MARK: - Restores that failed

QString TorStudioViewModel::restoreFailureBanner(const QString &failure) const
{
    const QString reason = failure.isEmpty() ? QString() : QStringLiteral(": ") + failure;
    return t(QStringLiteral("Could not restore the GNOME proxy settings") + reason
                 + QStringLiteral(". They still point at Tor, so apps that follow them stay offline; Quillon keeps trying to "
                                  "restore them."),
             QStringLiteral("GNOME vekil ayarları geri yüklenemedi") + reason
                 + QStringLiteral(". Ayarlar hâlâ Tor'u gösteriyor, bu yüzden onları izleyen uygulamalar çevrimdışı kalır; "
                                  "Quillon geri yüklemeyi denemeye devam ediyor."));
}

void TorStudioViewModel::handleFailedProxyRestore(const QString &banner)
{
    m_proxyRestoreBanner = banner;
    setKillSwitchAlertBanner(banner);
    retryProxyRestore(false);
}

void TorStudioViewModel::retryProxyRestore(bool now)
{
    if (m_isShutDown)
        return;
    runProxyRestoreRetries(detachedTask(renewCancellation(m_proxyRetryCancellation)), now);
}

QCoro::Task<> TorStudioViewModel::runProxyRestoreRetries(StudioTask task, bool now)
{
    // 2 s, then twice as long each time, at most a minute apart.
    double pause = kFirstRestoreRetrySeconds;
    for (bool first = true;; first = false) {
        if (!(first && now)) {
            co_await task.sleep(pause);
            if (task.stale())
                co_return;
            pause = std::min(pause * 2, kLongestRestoreRetrySeconds);
        }
        // A connection switches the proxy itself (carrying the backup over); a backup this
        // process no longer owns is not its to restore.
        if (isActive() || !m_proxyGuard.ownsGuardMarker()) {
            setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());
            co_return;
        }
        // A retry in the background: the banner speaks for it, not a pending switch.
        const quint64 proxyCall = beginProxyCall(std::nullopt);
        StudioProxyGuard::RestoreOutcome outcome;
        try {
            outcome = co_await m_proxyGuard.restoreIfNeededAsync();
        } catch (...) {
            outcome = {StudioProxyGuard::RestoreOutcome::Result::failed, {}};
        }
        if (task.viewModel())
            endProxyCall(proxyCall);
        if (task.stale() || !m_proxyCalls.isLatest(proxyCall))
            co_return;
        setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());
        if (outcome.result != StudioProxyGuard::RestoreOutcome::Result::failed) {
            if (outcome.restored()) {
                if (m_proxyRestoreBanner && m_killSwitchAlertBanner == m_proxyRestoreBanner)
                    setKillSwitchAlertBanner(std::nullopt);
                m_proxyRestoreBanner.reset();
                showToast(QStringLiteral("GNOME System Proxy restored."),
                          QStringLiteral("GNOME Sistem Proxy ayarı geri yüklendi."), false);
            }
            co_return;
        }
        // Still refused: the banner says why, now.
        if (m_proxyRestoreBanner && m_killSwitchAlertBanner == m_proxyRestoreBanner && !outcome.failure.isEmpty()) {
            m_proxyRestoreBanner = restoreFailureBanner(outcome.failure);
            setKillSwitchAlertBanner(m_proxyRestoreBanner);
        }
    }
}

QCoro::Task<> TorStudioViewModel::recoverProxyGuardOnLaunch(StudioTask task)
{
    using Result = StudioProxyGuard::LaunchRecovery::Result;
    StudioProxyGuard::LaunchRecovery recovery;
    try {
        recovery = co_await m_proxyGuard.recoverOnLaunchAsync();
    } catch (...) {
        recovery = {};
    }
    if (task.stale())
        co_return;
    setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());
    switch (recovery.result) {
    case Result::restored:
        showToast(QStringLiteral("Recovered system SOCKS proxy after previous unexpected exit."),
                  QStringLiteral("Önceki beklenmedik kapanma sonrası sistem SOCKS ayarı geri yüklendi."), false);
        break;
    case Result::movedAside:
        // What it held is unknown: the user has to look at the settings.
        setKillSwitchAlertBanner(
            t(QStringLiteral("The GNOME proxy backup of an earlier run (tor-proxy-guard.json) could not be read and was "
                             "moved to ")
                  + recovery.detail
                  + QStringLiteral(". Check the GNOME proxy settings: they may still point at Tor."),
              QStringLiteral("Önceki bir çalışmanın GNOME vekil yedeği (tor-proxy-guard.json) okunamadı ve ") + recovery.detail
                  + QStringLiteral(" konumuna taşındı. GNOME vekil ayarlarını denetleyin: hâlâ Tor'u gösteriyor olabilirler.")));
        break;
    case Result::failed:
        handleFailedProxyRestore(t(
            QStringLiteral("Could not restore the GNOME proxy settings an earlier run of Quillon left pointing at Tor: ")
                + recovery.detail
                + QStringLiteral(". Apps that follow them stay offline; Quillon keeps trying to restore them."),
            QStringLiteral("Quillon'un önceki bir çalışmasının Tor'a yönlendirdiği GNOME vekil ayarları geri yüklenemedi: ")
                + recovery.detail
                + QStringLiteral(". Bu ayarları izleyen uygulamalar çevrimdışı kalır; Quillon geri yüklemeyi denemeye devam "
                                 "ediyor.")));
        break;
    case Result::nothingToRecover:
    case Result::leftToItsOwner:
        break;
    }
}

QCoro::Task<TorProxyGuardSnapshot> TorStudioViewModel::enableSystemProxyCounted(StudioTask task, int socksPort,
                                                                                std::optional<int> httpPort)
{
    ++m_proxyEnablesInFlight;
    QCoro::Task<TorProxyGuardSnapshot> enable = m_proxyGuard.enableSystemProxyAsync(socksPort, httpPort);
    StudioOutcome<TorProxyGuardSnapshot> outcome = co_await studioOutcomeOf(std::move(enable));
    // Only the count, also for a stale task: the caller decides what else may change.
    if (task.viewModel())
        --m_proxyEnablesInFlight;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    TorProxyGuardSnapshot result = *outcome.value;
    co_return result;
}

// MARK: - Exit check

void TorStudioViewModel::runLeakCheck(bool silent)
{
    if (!isConnected()) {
        if (!silent)
            showToast(QStringLiteral("Connect to Tor before running an exit IP & DNS check."),
                      QStringLiteral("Çıkış IP ve DNS kontrolü için önce Tor'a bağlanın."), true);
        return;
    }
    forgetExitChecksOfEarlierConnections();
    ++m_runningExitChecks;
    setIsCheckingLeak(true);

    const StudioPorts ports = shownPorts();
    TorExitIPVerifier::Check check;
    check.socksPort = int(ports.socksPort);
    check.httpBridgePort = int(ports.httpBridgePort);
    check.useHTTPBridge = m_isHTTPBridgeRunning;
    check.expectedCountryCode = m_settings.exitCountryCode;
    check.language = m_language;
    runExitCheck(connectionTask(), check, silent, m_exitChecks.start());
}

QCoro::Task<> TorStudioViewModel::runExitCheck(StudioTask task, TorExitIPVerifier::Check check, bool silent,
                                               quint64 checkNumber)
{
    QCoro::Task<TorLeakCheckResult> verification = m_exitVerifier.verifyExitIP(check);
    const StudioOutcome<TorLeakCheckResult> outcome = co_await studioOutcomeOf(std::move(verification));
    const std::optional<TorLeakCheckResult> &result = outcome.value;
    const std::exception_ptr &failure = outcome.failure;
    if (task.stale()) {
        // The connection it checked has ended: it lands nothing, and stops counting as running.
        if (task.viewModel())
            forgetExitChecksOfEarlierConnections();
        co_return;
    }
    m_runningExitChecks = std::max(0, m_runningExitChecks - 1);
    // Out of date once a newer check has answered.
    if (m_exitChecks.finish(checkNumber)) {
        if (result) {
            setLeakCheckResult(result);
            publishLiveTile();
            if (!silent) {
                if (result->isUsingTor())
                    showToast(QStringLiteral("Verified Tor Exit IP: ") + result->exitIP(),
                              QStringLiteral("Doğrulanan Tor Çıkış IP'si: ") + result->exitIP(), false);
                else
                    showToast(QStringLiteral("Warning: Traffic did not exit via Tor!"),
                              QStringLiteral("Uyarı: Trafik Tor üzerinden çıkmıyor!"), true);
            }
        } else if (!silent) {
            showToast(errorDescription(failure), true);
        }
    }
    setIsCheckingLeak(m_runningExitChecks > 0);
}

void TorStudioViewModel::forgetExitChecksOfEarlierConnections()
{
    if (m_exitCheckGeneration == m_connectionGeneration)
        return;
    m_exitCheckGeneration = m_connectionGeneration;
    m_runningExitChecks = 0;
    setIsCheckingLeak(false);
}

// MARK: - Errors

QString TorStudioViewModel::errorDescription(const std::exception_ptr &error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const TaviError &e) {
        return e.description(m_language);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}
