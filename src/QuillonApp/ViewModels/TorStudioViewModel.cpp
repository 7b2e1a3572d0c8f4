// Construction, tasks, the published state and its setters, derived values, environment and
// language, toasts and errors, shutdown.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include "QuillonApp/Presenters/StudioCircuitSelection.h"
#include "QuillonCore/Services/TorProfileGenerator.h"
#include "TaviKit/Localization/TaviError.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviByteFormatter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// How long a toast stays, in seconds, before dismissToastLater clears it.
constexpr double kToastLifetimeSeconds = 3.6;

// Assigns only when the value differs and reports whether it did, so each setter emits its change
// signal only for a real change.
template <typename T>
bool changeValue(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Turns each required unique_ptr into the reference the view model keeps; the check is Q_ASSERT_X,
// active only in debug builds.
template <typename Service>
Service &required(const std::unique_ptr<Service> &service)
{
    Q_ASSERT_X(service, "TorStudioViewModel", "a required service is missing");
    return *service;
}

} // namespace

// MARK: - Construction

TorStudioViewModel::TorStudioViewModel(TorStudioServices &services, QObject *parent)
    : QObject(parent)
    , m_settingsStore(required(services.settingsStore))
    , m_daemonSupervisor(required(services.daemonSupervisor))
    , m_controlPort(required(services.controlPort))
    , m_httpBridge(required(services.httpBridge))
    , m_proxyGuard(required(services.proxyGuard))
    , m_exitVerifier(required(services.exitVerifier))
    , m_telemetryBus(required(services.telemetryBus))
    , m_clock(required(services.clock))
    , m_clipboard(services.clipboard.get())
    , m_logger(services.logger ? services.logger : &TaviAppLogger::shared(QStringLiteral("Quillon")))
    , m_language(TaviLanguage::current())
    , m_trafficSnapshot(0, 0, 0, 0, m_clock.now())
{
    // The unreadable-file report is read right after load because it describes that last load;
    // both are in place before wireCallbacks and the first environment refresh.
    m_settings = m_settingsStore.load();
    m_unreadableSettingsFile = m_settingsStore.unreadableFile();
    wireCallbacks();
    QObject::connect(TaviLanguageNotifier::instance(), &TaviLanguageNotifier::languageDidChange, this,
                     &TorStudioViewModel::followKitLanguage);
    // A detached task carries no generation, so later connection changes never make this recovery
    // stale; only the view model going or endAll does.
    recoverProxyGuardOnLaunch(detachedTask());
    refreshEnvironment();
}

TorStudioViewModel::~TorStudioViewModel()
{
    // Ending all tasks makes every suspended coroutine stale at its next check and ends its
    // pending sleep.
    m_tasks.endAll();
}

// MARK: - Tasks

StudioTask TorStudioViewModel::connectionTask(StudioCancellation cancellation)
{
    // Snapshots the current generation: a task made at generation 4 is stale once one advance
    // moves the view model to 5.
    return StudioTask(this, &m_clock, m_connectionGeneration, std::move(cancellation), m_tasks);
}

StudioTask TorStudioViewModel::detachedTask(StudioCancellation cancellation)
{
    return StudioTask(this, &m_clock, std::nullopt, std::move(cancellation), m_tasks);
}

void TorStudioViewModel::advanceConnectionGeneration()
{
    // refreshSystemProxyPending runs after the bump, so it sees the new generation.
    ++m_connectionGeneration;
    refreshSystemProxyPending();
}

StudioCancellation TorStudioViewModel::renewCancellation(StudioCancellation &slot)
{
    // The old token is cancelled before it is replaced, which ends the task that held it; the
    // fresh token is stored in the slot and returned for the next task.
    slot.cancel();
    slot = StudioCancellation();
    return slot;
}

// MARK: - Published state

void TorStudioViewModel::setSelectedTab(TorStudioTab tab)
{
    if (changeValue(m_selectedTab, tab))
        Q_EMIT selectedTabChanged();
}

void TorStudioViewModel::setSelectedCircuitID(const std::optional<QString> &circuitID)
{
    if (!changeValue(m_selectedCircuitID, circuitID))
        return;
    // The selected ID feeds featuredCircuit, so both signals go out without comparing the featured
    // circuit.
    Q_EMIT selectedCircuitIDChanged();
    Q_EMIT featuredCircuitChanged();
}

void TorStudioViewModel::setKillSwitchAlertBanner(const std::optional<QString> &banner)
{
    if (changeValue(m_killSwitchAlertBanner, banner))
        Q_EMIT killSwitchAlertBannerChanged();
}

void TorStudioViewModel::setSettings(const TorSettings &settings)
{
    // Captured before the change because the exit country code in the settings feeds
    // featuredCircuit; comparing after tells whether the map must redraw.
    const std::optional<TorCircuit> featuredBefore = featuredCircuit();
    if (!changeValue(m_settings, settings))
        return;
    Q_EMIT settingsChanged();
    Q_EMIT menuBarCompactLabelChanged();
    // The exit country chosen decides which circuit the map draws.
    if (featuredCircuit() != featuredBefore)
        Q_EMIT featuredCircuitChanged();
}

void TorStudioViewModel::setConnectionState(const TorConnectionState &state)
{
    if (!changeValue(m_connectionState, state))
        return;
    // The connection state feeds the compact label, the exit switch and the pending proxy state,
    // so all three are refreshed with it.
    Q_EMIT connectionStateChanged();
    Q_EMIT menuBarCompactLabelChanged();
    Q_EMIT exitSwitchChanged();
    refreshSystemProxyPending();
}

void TorStudioViewModel::setConnectedSince(const std::optional<QDateTime> &since)
{
    if (changeValue(m_connectedSince, since))
        Q_EMIT connectedSinceChanged();
}

void TorStudioViewModel::setCircuits(const QList<TorCircuit> &circuits)
{
    // Evaluated before and after the change: the log line is written only on the step from no
    // featured path of at least three hops to one, and only while connected.
    const auto mapShowsThreeHops = [this] {
        const std::optional<TorCircuit> featured = featuredCircuit();
        return featured && featured->hops.size() >= 3;
    };
    const bool shownBefore = mapShowsThreeHops();
    if (!changeValue(m_circuits, circuits))
        return;
    Q_EMIT circuitsChanged();
    Q_EMIT featuredCircuitChanged();
    // The moment the map first draws a whole path (bench/app times it from bootstrap 100 %).
    if (!shownBefore && mapShowsThreeHops() && m_connectionState.isConnected())
        m_logger->log(TaviLogLevel::info, QStringLiteral("circuit"), QStringLiteral("Circuit map shows a 3-hop circuit"));
}

void TorStudioViewModel::setStreams(const QList<TorStream> &streams)
{
    if (changeValue(m_streams, streams))
        Q_EMIT streamsChanged();
}

void TorStudioViewModel::setTrafficSnapshot(const TorTrafficSnapshot &snapshot)
{
    // The rate is part of the compact label once connected, so that label is re-emitted with the
    // snapshot.
    if (!changeValue(m_trafficSnapshot, snapshot))
        return;
    Q_EMIT trafficSnapshotChanged();
    Q_EMIT menuBarCompactLabelChanged();
}

void TorStudioViewModel::setTrafficHistory(const QList<TorTrafficSnapshot> &history)
{
    if (changeValue(m_trafficHistory, history))
        Q_EMIT trafficHistoryChanged();
}

void TorStudioViewModel::setLeakCheckResult(const std::optional<TorLeakCheckResult> &result)
{
    if (changeValue(m_leakCheckResult, result))
        Q_EMIT leakCheckResultChanged();
}

void TorStudioViewModel::setIsCheckingLeak(bool checking)
{
    if (changeValue(m_isCheckingLeak, checking))
        Q_EMIT isCheckingLeakChanged();
}

void TorStudioViewModel::setIsHTTPBridgeRunning(bool running)
{
    if (changeValue(m_isHTTPBridgeRunning, running))
        Q_EMIT isHTTPBridgeRunningChanged();
}

void TorStudioViewModel::setHTTPBridgeActiveConnections(int count)
{
    if (changeValue(m_httpBridgeActiveConnections, count))
        Q_EMIT httpBridgeActiveConnectionsChanged();
}

void TorStudioViewModel::setHTTPBridgeTotalConnections(int count)
{
    if (changeValue(m_httpBridgeTotalConnections, count))
        Q_EMIT httpBridgeTotalConnectionsChanged();
}

void TorStudioViewModel::setIsSystemSOCKSActive(bool active)
{
    if (changeValue(m_isSystemSOCKSActive, active))
        Q_EMIT isSystemSOCKSActiveChanged();
}

void TorStudioViewModel::setSystemProxyPending(std::optional<bool> pending)
{
    if (changeValue(m_systemProxyPending, pending))
        Q_EMIT systemProxyPendingChanged();
}

void TorStudioViewModel::setActiveNetworkServiceName(const std::optional<QString> &name)
{
    if (changeValue(m_activeNetworkServiceName, name))
        Q_EMIT activeNetworkServiceNameChanged();
}

void TorStudioViewModel::setTorBinaryPath(const std::optional<QString> &path)
{
    if (changeValue(m_torBinaryPath, path))
        Q_EMIT torBinaryPathChanged();
}

void TorStudioViewModel::setHomebrewBinaryPath(const std::optional<QString> &path)
{
    if (changeValue(m_homebrewBinaryPath, path))
        Q_EMIT homebrewBinaryPathChanged();
}

void TorStudioViewModel::setObfs4BinaryPath(const std::optional<QString> &path)
{
    if (changeValue(m_obfs4BinaryPath, path))
        Q_EMIT obfs4BinaryPathChanged();
}

void TorStudioViewModel::setSnowflakeBinaryPath(const std::optional<QString> &path)
{
    if (changeValue(m_snowflakeBinaryPath, path))
        Q_EMIT snowflakeBinaryPathChanged();
}

void TorStudioViewModel::setIsInstallingTor(bool installing)
{
    if (changeValue(m_isInstallingTor, installing))
        Q_EMIT isInstallingTorChanged();
}

void TorStudioViewModel::setInstallerLogLines(const QStringList &lines)
{
    if (changeValue(m_installerLogLines, lines))
        Q_EMIT installerLogLinesChanged();
}

void TorStudioViewModel::setLiveDaemonLogs(const QStringList &lines)
{
    if (changeValue(m_liveDaemonLogs, lines))
        Q_EMIT liveDaemonLogsChanged();
}

void TorStudioViewModel::setToastMessage(const std::optional<QString> &message)
{
    if (changeValue(m_toastMessage, message))
        Q_EMIT toastMessageChanged();
}

void TorStudioViewModel::setToastIsError(bool isError)
{
    if (changeValue(m_toastIsError, isError))
        Q_EMIT toastIsErrorChanged();
}

void TorStudioViewModel::setAppliedPorts(const std::optional<StudioPorts> &ports)
{
    if (changeValue(m_appliedPorts, ports))
        Q_EMIT appliedPortsChanged();
}

void TorStudioViewModel::setHopCountries(const StudioHopCountry::Map &countries)
{
    const std::optional<TorCircuit> featuredBefore = featuredCircuit();
    if (!changeValue(m_hopCountries, countries))
        return;
    Q_EMIT hopCountriesChanged();
    // So do the exit relays' countries.
    if (featuredCircuit() != featuredBefore)
        Q_EMIT featuredCircuitChanged();
}

void TorStudioViewModel::setUnreadableSettingsFile(const std::optional<StudioSettingsStore::UnreadableFile> &file)
{
    if (changeValue(m_unreadableSettingsFile, file))
        Q_EMIT settingsFileWarningChanged();
}

void TorStudioViewModel::setSettingsSaveFailure(const std::exception_ptr &failure)
{
    // Skips only when no failure is held and none is given; a new failure always replaces the last
    // one and emits, and clearing emits only if one was held.
    if (!m_settingsSaveFailure && !failure)
        return;
    m_settingsSaveFailure = failure;
    Q_EMIT settingsFileWarningChanged();
}

// Builds up to two sentences in the current language, joined with a space; with neither an
// unreadable file nor a save failure there is no warning.
std::optional<QString> TorStudioViewModel::settingsFileWarning() const
{
    QStringList warnings;
    if (m_unreadableSettingsFile) {
        // Until the save that keeps it: where that save puts it (a kept file is never replaced).
        const QString &path = m_unreadableSettingsFile->path;
        const QString &kept = m_unreadableSettingsFile->backupPath;
        warnings << t(QStringLiteral("Quillon could not read its settings file %1 and is using the default settings. "
                                     "The file is kept, and copied to %2 before the settings are next saved.")
                          .arg(path, kept),
                      QStringLiteral("Quillon ayar dosyası %1 okunamadı; varsayılan ayarlar kullanılıyor. Dosya "
                                     "korunuyor ve ayarlar bir sonraki kayıtta önce %2 olarak kopyalanıyor.")
                          .arg(path, kept));
    }
    if (m_settingsSaveFailure) {
        // Nothing retries on its own: the next change that can be written saves them all.
        const QString reason = errorDescription(m_settingsSaveFailure);
        warnings << t(QStringLiteral("Quillon could not save its settings (%1). Your latest changes hold only until "
                                     "Quillon quits; they are saved with the next change once the folder can be "
                                     "written again.")
                          .arg(reason),
                      QStringLiteral("Quillon ayarlarını kaydedemedi (%1). Son değişiklikleriniz yalnızca Quillon "
                                     "kapanana dek geçerli; klasör yeniden yazılabilir olduğunda bir sonraki "
                                     "değişiklikle kaydedilir.")
                          .arg(reason));
    }
    if (warnings.isEmpty())
        return std::nullopt;
    return warnings.join(QLatin1Char(' '));
}

StudioPorts TorStudioViewModel::shownPorts() const
{
    return StudioPorts::shown(m_connectionState, m_settings, m_appliedPorts);
}

// MARK: - Derived values

QList<TorCircuit> TorStudioViewModel::builtCircuits() const
{
    return StudioCircuitSelection::builtCircuits(m_circuits);
}

std::optional<TorCircuit> TorStudioViewModel::featuredCircuit() const
{
    // The featured circuit depends on the selected ID, the exit country code and the hop
    // countries, which is why the setters of those three compare it before and after.
    return StudioCircuitSelection::featuredCircuit(m_circuits,
                                                   {m_selectedCircuitID, m_settings.exitCountryCode, m_hopCountries});
}

TorExitCountry TorStudioViewModel::currentExitCountry() const
{
    return TorExitCountry::find(m_settings.exitCountryCode);
}

QList<TorAppProfile> TorStudioViewModel::appProfiles() const
{
    return TorProfileGenerator::generateProfiles(m_settings);
}

std::optional<QString> TorStudioViewModel::menuBarCompactLabel() const
{
    // Bootstrapping at 42 gives "42%"; connected at 600 + 300 B/s gives flag and code, at 1500 B/s
    // flag and the formatted rate; reconnecting gives an ellipsis.
    switch (m_connectionState.kind()) {
    case TorConnectionState::bootstrapping:
        return QString::number(m_connectionState.progress()) + QLatin1Char('%');
    case TorConnectionState::connected: {
        // The exit tor applies: while a switch is on its way, the one it had ("…" while unknown).
        const std::optional<QString> shown = shownExitCountryCode();
        if (!shown)
            return QStringLiteral("\u2026");
        const TorExitCountry country = TorExitCountry::find(*shown);
        const double total = m_trafficSnapshot.downloadBytesPerSec() + m_trafficSnapshot.uploadBytesPerSec();
        // Below 1000 B/s (or no number at all) the code says more than a rate would.
        if (!(total >= 1000))
            return country.flag + QLatin1Char(' ') + country.code;
        return country.flag + QLatin1Char(' ') + TaviByteFormatter::formatRate(total);
    }
    case TorConnectionState::reconnecting:
        return QStringLiteral("\u2026");
    case TorConnectionState::stopped:
    case TorConnectionState::missingBinary:
    case TorConnectionState::error:
        // Stopped, missing binary and error show no label at all.
        break;
    }
    return std::nullopt;
}

// MARK: - Environment, settings file, language

void TorStudioViewModel::refreshEnvironment()
{
    using Executable = StudioDaemonSupervisor::Executable;
    // The four lookups happen at once on this thread; each setter emits only when its path
    // changed.
    setTorBinaryPath(m_daemonSupervisor.locateExecutable(Executable::tor));
    setHomebrewBinaryPath(m_daemonSupervisor.locateExecutable(Executable::homebrew));
    setObfs4BinaryPath(m_daemonSupervisor.locateExecutable(Executable::obfs4));
    setSnowflakeBinaryPath(m_daemonSupervisor.locateExecutable(Executable::snowflake));

    // The detection runs the proxy tool, off the main thread; it lands when it is done.
    const quint64 refresh = m_environmentRefreshes.start();
    detectNetworkService(detachedTask(), refresh);
    // Read at once from the marker, and read again when the detection lands.
    setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());

    // No tor turns an inactive state into missingBinary; a found tor turns missingBinary back into
    // stopped; an active state is left as it is either way.
    if (!m_torBinaryPath && !m_connectionState.isActive())
        setConnectionState(TorConnectionState::makeMissingBinary());
    else if (m_torBinaryPath && m_connectionState.kind() == TorConnectionState::missingBinary)
        setConnectionState(TorConnectionState::makeStopped());
}

QCoro::Task<> TorStudioViewModel::detectNetworkService(StudioTask task, quint64 refresh)
{
    std::optional<QString> service;
    // A failing detection counts as no network service instead of ending the task with an
    // exception.
    try {
        service = co_await m_proxyGuard.detectPrimaryNetworkServiceAsync();
    } catch (...) {
        service.reset();
    }
    // A stale task or a refresh that is no longer the latest leaves both values alone.
    if (task.stale() || !m_environmentRefreshes.isLatest(refresh))
        co_return;
    setActiveNetworkServiceName(service);
    // The guard ran every call made before this one first: the marker now tells their outcome.
    setIsSystemSOCKSActive(m_proxyGuard.ownsGuardMarker());
}

void TorStudioViewModel::reloadSettingsFromDisk()
{
    // The wanted exit choice is taken before the reload so followReloadedExitChoice can compare it
    // with the reloaded one.
    const ExitChoice before = wantedExitChoice();
    setSettings(m_settingsStore.load());
    setUnreadableSettingsFile(m_settingsStore.unreadableFile());
    // The settings are the file's again: no change of this run is left unsaved.
    setSettingsSaveFailure(nullptr);
    followReloadedExitChoice(before);
}

void TorStudioViewModel::setLanguage(TaviLanguage language)
{
    // Local state changes first; if the kit's language notifier then reports the same language
    // back, changeValue makes that call a no-op.
    followKitLanguage(language);
    TaviLanguage::setCurrent(language);
}

void TorStudioViewModel::followKitLanguage(TaviLanguage language)
{
    if (!changeValue(m_language, language))
        return;
    Q_EMIT languageChanged();
    // The warning and failure texts are built in the current language, so their signals go out
    // only when there is such a text to rebuild.
    if (m_unreadableSettingsFile || m_settingsSaveFailure)
        Q_EMIT settingsFileWarningChanged();
    if (m_failedExitSwitch)
        Q_EMIT exitSwitchFailureChanged();
}

QString TorStudioViewModel::t(const QString &en, const QString &tr) const
{
    return taviText(en, tr, m_language);
}

// MARK: - Toasts and errors

void TorStudioViewModel::showToast(const QString &message, bool isError)
{
    // Renewing the slot cancels the previous toast's dismissal, so a new toast gets its full 3.6
    // seconds instead of being cleared early by the older timer.
    const StudioCancellation dismissal = renewCancellation(m_toastCancellation);
    setToastMessage(message);
    setToastIsError(isError);
    dismissToastLater(detachedTask(dismissal));
}

void TorStudioViewModel::showToast(const QString &en, const QString &tr, bool isError)
{
    showToast(t(en, tr), isError);
}

QCoro::Task<> TorStudioViewModel::dismissToastLater(StudioTask task)
{
    // The sleep's result is not used; stale() decides, and it is true when a newer toast renewed
    // this task's token.
    co_await task.sleep(kToastLifetimeSeconds);
    if (task.stale())
        co_return;
    // toastIsError keeps the last toast's style until the next toast.
    setToastMessage(std::nullopt);
}

QString TorStudioViewModel::errorDescription(const std::exception_ptr &error) const
{
    // Rethrows to tell the error's kind: a TaviError gives its description in the current
    // language, a std::exception its what() read as UTF-8, anything else an empty string.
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

// MARK: - Quit

void TorStudioViewModel::shutdownSynchronously(std::chrono::milliseconds taskLimit)
{
    // A second call does nothing, so quitting through more than one path shuts down once.
    if (m_isShutDown)
        return;
    m_isShutDown = true;
    // One deadline taken before any step is shared by the guard's restore and the final wait for
    // tasks.
    const QDeadlineTimer deadline(shutdownDeadline);
    // The lifecycle, polling and proxy retry tokens are cancelled before the generation moves on,
    // so their tasks stop waiting.
    m_lifecycleCancellation.cancel();
    m_pollingCancellation.cancel();
    m_proxyRetryCancellation.cancel();
    // No task of the connection writes anything (or republishes the tile) after this.
    advanceConnectionGeneration();
    // Every task is stale from here on and every sleep ends; what a task waits for ends below:
    // the control port's calls fail once it is closed, the installation is cancelled, an exit
    // check fails with the bridge and tor, the guard's calls finish before its restore.
    m_tasks.endAll();
    if (m_installCancellation)
        m_installCancellation->cancel();
    m_httpBridge.stop();
    // tor first, as a disconnect does: the daemon owned by the control connection ends on its own
    // once that closes, and an end the supervisor was not told of reads as a crash.
    m_daemonSupervisor.stop();
    m_controlPort.disconnect();
    // With the control port closed, no generation counts as attached any more.
    m_controlAttachedGeneration.reset();
    m_proxyGuard.restoreIfNeededAndWait(deadline);
    m_telemetryBus.clearLiveTile(TaviSuiteApp::quillon);
    // The wait is the smaller of taskLimit and what is left of the deadline, never below zero: a
    // 500 ms limit with 200 ms left waits at most 200 ms.
    awaitTasksEnded(std::min(taskLimit, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()))));
}

void TorStudioViewModel::awaitTasksEnded(std::chrono::milliseconds limit)
{
    // Nothing to wait for when no task runs, no time is left, or there is no application to run an
    // event loop.
    if (m_tasks.runningTasks() == 0 || limit <= std::chrono::milliseconds::zero() || !QCoreApplication::instance())
        return;
    // A nested event loop lets suspended coroutines resume and drop their StudioTask; the count is
    // checked every 5 ms, the deadline timer quits the loop, and user input is held back
    // meanwhile.
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [this, &loop] {
        if (m_tasks.runningTasks() == 0)
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(limit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Tasks still alive after the limit are only logged with their count; shutdown goes on.
    if (const int left = m_tasks.runningTasks(); left > 0) {
        m_logger->log(TaviLogLevel::warn, QStringLiteral("lifecycle"),
                      QStringLiteral("%1 task(s) still running %2 ms after the shutdown").arg(left).arg(limit.count()));
    }
}

// MARK: - QML forms

void TorStudioViewModel::setSelectedTabRaw(const QString &raw)
{
    // An unknown raw value from QML leaves the tab as it is.
    if (const std::optional<TorStudioTab> tab = TorStudioTab::fromRaw(raw))
        setSelectedTab(*tab);
}

void TorStudioViewModel::setLanguageCode(const QString &code)
{
    // An unknown language code from QML is ignored.
    if (const std::optional<TaviLanguage> language = TaviLanguage::fromRaw(code))
        setLanguage(*language);
}

void TorStudioViewModel::setKillSwitchAlertBannerText(const QString &banner)
{
    // QML passes an empty string for no banner.
    setKillSwitchAlertBanner(banner.isEmpty() ? std::nullopt : std::optional<QString>(banner));
}
