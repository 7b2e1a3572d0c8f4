// The system proxy: the switch on and off, its re-application after the bridge switch, the
// restores at disconnect and by the kill switch, the retries of a refused restore and the
// launch's recovery of an earlier run's switch; every guard call numbered as a proxy call.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include <algorithm>
#include <exception>

namespace {

// Pauses between the tries of a refused restore.
constexpr double kFirstRestoreRetrySeconds = 2;
constexpr double kLongestRestoreRetrySeconds = 60;

} // namespace

// MARK: - Proxy calls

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

void TorStudioViewModel::refreshSystemProxyPending()
{
    if (m_isShutDown)
        return;
    std::optional<bool> pending = m_proxyCallTarget;
    // From connect until the going-live steps start the automatic switch, the connection is on
    // its way to a switched proxy: "connected" without it would read as off.
    if (!pending && m_autoRouteGeneration == m_connectionGeneration && isActive())
        pending = true;
    setSystemProxyPending(pending);
}

QCoro::Task<StudioOutcome<TorProxyGuardSnapshot>> TorStudioViewModel::enableForProxyCall(StudioTask task, int socksPort,
                                                                                          std::optional<int> httpPort,
                                                                                          quint64 proxyCall)
{
    ++m_proxyEnablesInFlight;
    QCoro::Task<TorProxyGuardSnapshot> enable = m_proxyGuard.enableSystemProxyAsync(socksPort, httpPort);
    StudioOutcome<TorProxyGuardSnapshot> outcome = co_await studioOutcomeOf(std::move(enable));
    // Only the count and the call, also for a stale task: the caller decides what else may change.
    if (task.viewModel()) {
        --m_proxyEnablesInFlight;
        endProxyCall(proxyCall);
    }
    co_return outcome;
}

QCoro::Task<StudioProxyGuard::RestoreOutcome> TorStudioViewModel::restoreForProxyCall(StudioTask task, quint64 proxyCall)
{
    StudioProxyGuard::RestoreOutcome outcome;
    try {
        outcome = co_await m_proxyGuard.restoreIfNeededAsync();
    } catch (...) {
        // The marker tells what is left.
    }
    if (task.viewModel())
        endProxyCall(proxyCall);
    co_return outcome;
}

// MARK: - System proxy switch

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
    const StudioOutcome<TorProxyGuardSnapshot> outcome = co_await enableForProxyCall(task, socksPort, httpPort, proxyCall);
    const std::optional<TorProxyGuardSnapshot> &snapshot = outcome.value;
    const std::exception_ptr &failure = outcome.failure;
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
    const StudioProxyGuard::RestoreOutcome outcome = co_await restoreForProxyCall(task, proxyCall);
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

QCoro::Task<> TorStudioViewModel::runSystemProxyReapply(StudioTask task, int socksPort, std::optional<int> httpPort,
                                                        quint64 proxyCall)
{
    const StudioOutcome<TorProxyGuardSnapshot> outcome = co_await enableForProxyCall(task, socksPort, httpPort, proxyCall);
    const std::exception_ptr &failure = outcome.failure;
    if (task.stale() || !m_proxyCalls.isLatest(proxyCall))
        co_return;
    setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());
    if (failure)
        showToast(errorDescription(failure), true);
}

// MARK: - Restores at the end of a connection

QCoro::Task<> TorStudioViewModel::restoreProxyAfterDisconnect(StudioTask task, quint64 proxyCall)
{
    const StudioProxyGuard::RestoreOutcome outcome = co_await restoreForProxyCall(task, proxyCall);
    // A proxy call made after this one (a switch-on of a newer connection) decides instead.
    if (task.stale() || !m_proxyCalls.isLatest(proxyCall))
        co_return;
    setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());
    if (outcome.result == StudioProxyGuard::RestoreOutcome::Result::failed) {
        showToast(QStringLiteral("Could not restore the GNOME System Proxy settings; they may still point at Tor."),
                  QStringLiteral("GNOME Sistem Proxy ayarları geri yüklenemedi; hâlâ Tor'a yönlendiriyor olabilir."), true);
        handleFailedProxyRestore(restoreFailureBanner(outcome.failure));
    }
}

QCoro::Task<> TorStudioViewModel::runKillSwitchRestore(StudioTask task, QString reason, bool alert, quint64 proxyCall)
{
    const StudioProxyGuard::RestoreOutcome outcome = co_await restoreForProxyCall(task, proxyCall);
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

// MARK: - Launch recovery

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
    case Result::notQuillons:
        // Not written by Quillon: nothing of it went into the settings, which are as they were.
        setKillSwitchAlertBanner(
            t(QStringLiteral("A GNOME proxy backup that Quillon did not write (tor-proxy-guard.json) was moved to ")
                  + recovery.detail
                  + QStringLiteral(" without being used. The GNOME proxy settings were left as they are."),
              QStringLiteral("Quillon'un yazmadığı bir GNOME vekil yedeği (tor-proxy-guard.json) kullanılmadan ")
                  + recovery.detail + QStringLiteral(" konumuna taşındı. GNOME vekil ayarlarına dokunulmadı.")));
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
