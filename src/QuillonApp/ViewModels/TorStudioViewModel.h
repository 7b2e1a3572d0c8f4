#pragma once

#include "QuillonApp/Presenters/StudioExitSwitch.h"
#include "QuillonApp/Presenters/StudioHopCountry.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonApp/ViewModels/StudioCancellation.h"
#include "QuillonApp/ViewModels/StudioLatestCall.h"
#include "QuillonApp/ViewModels/StudioTask.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioTab.h"
#include "QuillonCore/Engine/TorControlProtocol.h"
#include "QuillonCore/Engine/TorURLCommand.h"
#include "QuillonCore/Models/TorAppProfile.h"
#include "QuillonCore/Models/TorBridgeMode.h"
#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorDaemonExit.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "QuillonCore/Models/TorLeakCheckResult.h"
#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Models/TorStream.h"
#include "QuillonCore/Models/TorTrafficSnapshot.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "QuillonCore/Services/TorExitIPVerifier.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Suite/TaviSuiteCommandEnvelope.h"
#include "TaviKit/Utilities/TaviProcessCancellation.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class TaviAppLogger;

// The one object behind every screen of Quillon: it turns every request (menus, tray, Studio
// window, hotkey, quillon:// URLs, suite commands) into calls on the Tor engine, runs the
// connection's tasks and holds everything the screens draw. One per process, on the main
// thread; the views read its properties and call its actions, it never calls a view.
//
// Properties
//   Every published value is a Q_PROPERTY with its own NOTIFY signal, emitted only when the
//   value changed. Derived values notify with their sources: builtCircuits with
//   circuitsChanged; currentExitCountry and appProfiles with settingsChanged; featuredCircuit
//   with featuredCircuitChanged (sent with circuitsChanged and selectedCircuitIDChanged, and
//   with settingsChanged and hopCountriesChanged when the drawn circuit changes with them);
//   menuBarCompactLabel with menuBarCompactLabelChanged (sent with connectionStateChanged,
//   trafficSnapshotChanged, settingsChanged and exitSwitchChanged); exitSwitch with
//   exitSwitchChanged (also sent with connectionStateChanged); isActive and isConnected with
//   connectionStateChanged. A slot connected to a signal reads the new value from the getter.
//
//   Each property reads the typed getter (connectionState(), circuits(), leakCheckResult(),
//   ...), except the few QML binds to itself, which it reads as texts: selectedTab (a tab's raw
//   value), language (its code), killSwitchAlertBanner, exitSwitchFailure, toastMessage and
//   settingsFileWarning (an empty text is none). Views that need rows, texts, tones or rules get them from their
//   backends (src/QuillonApp/Views), which build them with the presenters
//   (src/QuillonApp/Presenters) from the typed getters.
//
//   Writable: selectedTab, killSwitchAlertBanner, exitSwitchFailure (only emptied: dismissed) and
//   language (writing it is setLanguage()) from QML; selectedCircuitID from C++.
//
// Actions
//   Return at once and never throw: a problem becomes a toast or the error state. Work that
//   waits runs in a task (below). Inside this class, QObject::connect/disconnect must be
//   written with their class name: the actions connect() and disconnect() hide them.
//
// Tasks
//   Every coroutine of the view model is a member function returning QCoro::Task<> that takes
//   a StudioTask BY VALUE (never a reference: a coroutine keeps only copies) and is started
//   and dropped (fire and forget; the frame ends by itself). After EVERY co_await it checks
//   the task before touching anything:
//
//       QCoro::Task<> TorStudioViewModel::runSomething(StudioTask task)
//       {
//           co_await task.sleep(0.9);
//           if (task.stale())
//               co_return;               // the view model may be gone: touch nothing
//           ... write state ...
//       }
//       // started with: runSomething(connectionTask());
//
//   - connectionTask() belongs to the current connection generation. connect(), disconnect()
//     and the kill switch call advanceConnectionGeneration(); every task of an earlier
//     generation is then stale and writes nothing (no poll or check lands after a disconnect,
//     a superseded lifecycle never stops a newer daemon).
//   - detachedTask() is not tied to a connection (toast dismissal, environment refresh,
//     installer); it is stale only once the view model is gone or it was cancelled.
//   - A kept task (lifecycle, polling, toast dismissal) gets a StudioCancellation of its own,
//     kept in the view model: renewCancellation(m_lifecycleCancellation) cancels the previous
//     one and returns the new token to pass to connectionTask(token). A cancelled sleep ends
//     early (task.sleep() returns false), from the event loop.
//   - Every pause is task.sleep(seconds) on the injected clock (virtual time in tests).
//   - Every StudioTask holds a share of the view model's StudioTaskTracker: runningTasks() counts
//     the coroutines still running. shutdownSynchronously() ends them all (stale, sleeps woken,
//     calls in flight ended by closing what they wait on) and waits for them; a task must
//     therefore await only what such an end can finish (the clock, the control port, the
//     guard's worker, the exit check's road, the installer's process).
//   - Order among overlapping tasks of one kind (two exit checks, two installs) is the task's
//     own business: a StudioLatestCall of that kind gives each task its ticket, compared after
//     each await.
//   - A QCoro task starts at once and runs on the caller's stack until its first real
//     suspension; a service that answers at once (the fakes do) therefore continues it there.
//   - Inside a co_await pass named values, not temporaries of structs (GCC 12). Never
//     co_return a member or any other lvalue that must survive: QCoro 0.8 moves from it; copy
//     it into a local first.
//
// Services
//   Taken from a TorStudioServices that outlives the view model. Engine signals (the daemon's
//   lines, bootstrap progress and end, the bridge's statistics) arrive through queued
//   connections, in the order they were emitted. Tor is started only through startDaemon(),
//   which records the launch whose events are let through (a late event of a replaced daemon
//   is dropped). The proxy guard is used only through its asynchronous calls, except
//   restoreIfNeededAndWait() at shutdown.
class TorStudioViewModel : public QObject
{
    Q_OBJECT

    // What QML binds to (and writes): texts and switches in the forms QML reads.
    Q_PROPERTY(QString selectedTab READ selectedTabRaw WRITE setSelectedTabRaw NOTIFY selectedTabChanged)
    Q_PROPERTY(QString language READ languageCode WRITE setLanguageCode NOTIFY languageChanged)
    Q_PROPERTY(QString killSwitchAlertBanner READ killSwitchAlertBannerText WRITE setKillSwitchAlertBannerText NOTIFY
                   killSwitchAlertBannerChanged)
    Q_PROPERTY(QString toastMessage READ toastMessageText NOTIFY toastMessageChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY toastIsErrorChanged)
    // A lasting warning about a settings file that could not be read (the defaults are in use)
    // or written (the last changes hold for this run only); empty when there is none. In the
    // view model's language.
    Q_PROPERTY(QString settingsFileWarning READ settingsFileWarningText NOTIFY settingsFileWarningChanged)
    // The lasting message of an exit switch tor did not take; empty when there is none.
    // Writing an empty text dismisses it. In the view model's language.
    Q_PROPERTY(QString exitSwitchFailure READ exitSwitchFailureText WRITE setExitSwitchFailureText NOTIFY
                   exitSwitchFailureChanged)

    // The rest of the published state, as the typed values C++ reads.
    Q_PROPERTY(TorSettings settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(TorConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY connectionStateChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY connectionStateChanged)
    Q_PROPERTY(std::optional<QDateTime> connectedSince READ connectedSince NOTIFY connectedSinceChanged)
    Q_PROPERTY(QList<TorCircuit> circuits READ circuits NOTIFY circuitsChanged)
    Q_PROPERTY(std::optional<QString> selectedCircuitID READ selectedCircuitID WRITE setSelectedCircuitID NOTIFY
                   selectedCircuitIDChanged)
    Q_PROPERTY(QList<TorStream> streams READ streams NOTIFY streamsChanged)
    Q_PROPERTY(TorTrafficSnapshot trafficSnapshot READ trafficSnapshot NOTIFY trafficSnapshotChanged)
    Q_PROPERTY(QList<TorTrafficSnapshot> trafficHistory READ trafficHistory NOTIFY trafficHistoryChanged)
    Q_PROPERTY(std::optional<TorLeakCheckResult> leakCheckResult READ leakCheckResult NOTIFY leakCheckResultChanged)
    Q_PROPERTY(bool isCheckingLeak READ isCheckingLeak NOTIFY isCheckingLeakChanged)
    Q_PROPERTY(bool isHTTPBridgeRunning READ isHTTPBridgeRunning NOTIFY isHTTPBridgeRunningChanged)
    Q_PROPERTY(int httpBridgeActiveConnections READ httpBridgeActiveConnections NOTIFY httpBridgeActiveConnectionsChanged)
    Q_PROPERTY(int httpBridgeTotalConnections READ httpBridgeTotalConnections NOTIFY httpBridgeTotalConnectionsChanged)
    Q_PROPERTY(bool isSystemSOCKSActive READ isSystemSOCKSActive NOTIFY isSystemSOCKSActiveChanged)
    // On while the system proxy is being switched to Tor, off while it is being restored, none
    // while no switch is on its way.
    Q_PROPERTY(std::optional<bool> systemProxyPending READ systemProxyPending NOTIFY systemProxyPendingChanged)
    Q_PROPERTY(std::optional<QString> activeNetworkServiceName READ activeNetworkServiceName NOTIFY
                   activeNetworkServiceNameChanged)
    Q_PROPERTY(std::optional<QString> torBinaryPath READ torBinaryPath NOTIFY torBinaryPathChanged)
    Q_PROPERTY(std::optional<QString> homebrewBinaryPath READ homebrewBinaryPath NOTIFY homebrewBinaryPathChanged)
    Q_PROPERTY(std::optional<QString> obfs4BinaryPath READ obfs4BinaryPath NOTIFY obfs4BinaryPathChanged)
    Q_PROPERTY(std::optional<QString> snowflakeBinaryPath READ snowflakeBinaryPath NOTIFY snowflakeBinaryPathChanged)
    Q_PROPERTY(bool isInstallingTor READ isInstallingTor NOTIFY isInstallingTorChanged)
    Q_PROPERTY(QStringList installerLogLines READ installerLogLines NOTIFY installerLogLinesChanged)
    Q_PROPERTY(QStringList liveDaemonLogs READ liveDaemonLogs NOTIFY liveDaemonLogsChanged)
    // The ports captured at connect (none while none is known) and the relays' countries.
    Q_PROPERTY(std::optional<StudioPorts> appliedPorts READ appliedPorts NOTIFY appliedPortsChanged)
    Q_PROPERTY(StudioHopCountry::Map hopCountries READ hopCountries NOTIFY hopCountriesChanged)
    // An exit country chosen that tor has not confirmed yet.
    Q_PROPERTY(std::optional<StudioExitSwitch> exitSwitch READ exitSwitch NOTIFY exitSwitchChanged)

    // Derived.
    Q_PROPERTY(QList<TorCircuit> builtCircuits READ builtCircuits NOTIFY circuitsChanged)
    Q_PROPERTY(std::optional<TorCircuit> featuredCircuit READ featuredCircuit NOTIFY featuredCircuitChanged)
    Q_PROPERTY(TorExitCountry currentExitCountry READ currentExitCountry NOTIFY settingsChanged)
    Q_PROPERTY(QList<TorAppProfile> appProfiles READ appProfiles NOTIFY settingsChanged)
    Q_PROPERTY(std::optional<QString> menuBarCompactLabel READ menuBarCompactLabel NOTIFY menuBarCompactLabelChanged)

public:
    // Loads the settings, wires the engine's signals, restores a system proxy left switched by
    // an earlier run that is gone (with a toast), and refreshes the environment. Starts no
    // connection. The services must outlive the view model.
    explicit TorStudioViewModel(TorStudioServices &services, QObject *parent = nullptr);
    // Runs no clean-up of the services (shutdownSynchronously() is the teardown); its tasks
    // are ended (stale, sleeps woken).
    ~TorStudioViewModel() override;

    // MARK: Published state (typed)

    TorStudioTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(TorStudioTab tab);
    TaviLanguage language() const { return m_language; }
    const TorSettings &settings() const { return m_settings; }
    const TorConnectionState &connectionState() const { return m_connectionState; }
    // Bootstrapping, connected or reconnecting.
    bool isActive() const { return m_connectionState.isActive(); }
    bool isConnected() const { return m_connectionState.isConnected(); }
    std::optional<QDateTime> connectedSince() const { return m_connectedSince; }
    const QList<TorCircuit> &circuits() const { return m_circuits; }
    std::optional<QString> selectedCircuitID() const { return m_selectedCircuitID; }
    void setSelectedCircuitID(const std::optional<QString> &circuitID);
    const QList<TorStream> &streams() const { return m_streams; }
    const TorTrafficSnapshot &trafficSnapshot() const { return m_trafficSnapshot; }
    const QList<TorTrafficSnapshot> &trafficHistory() const { return m_trafficHistory; }
    const std::optional<TorLeakCheckResult> &leakCheckResult() const { return m_leakCheckResult; }
    bool isCheckingLeak() const { return m_isCheckingLeak; }
    bool isHTTPBridgeRunning() const { return m_isHTTPBridgeRunning; }
    int httpBridgeActiveConnections() const { return m_httpBridgeActiveConnections; }
    int httpBridgeTotalConnections() const { return m_httpBridgeTotalConnections; }
    bool isSystemSOCKSActive() const { return m_isSystemSOCKSActive; }
    // Where a system proxy switch on its way will leave the proxy: on while it is being switched
    // to Tor (also from connect until the automatic switch of that connection has answered),
    // off while the switch-off or disconnect restores it; none while no such switch is on its
    // way. Until then isSystemSOCKSActive() still tells the state before the switch.
    std::optional<bool> systemProxyPending() const { return m_systemProxyPending; }
    std::optional<QString> activeNetworkServiceName() const { return m_activeNetworkServiceName; }
    std::optional<QString> killSwitchAlertBanner() const { return m_killSwitchAlertBanner; }
    void setKillSwitchAlertBanner(const std::optional<QString> &banner);
    std::optional<QString> torBinaryPath() const { return m_torBinaryPath; }
    std::optional<QString> homebrewBinaryPath() const { return m_homebrewBinaryPath; }
    std::optional<QString> obfs4BinaryPath() const { return m_obfs4BinaryPath; }
    std::optional<QString> snowflakeBinaryPath() const { return m_snowflakeBinaryPath; }
    bool isInstallingTor() const { return m_isInstallingTor; }
    const QStringList &installerLogLines() const { return m_installerLogLines; }
    const QStringList &liveDaemonLogs() const { return m_liveDaemonLogs; }
    std::optional<QString> toastMessage() const { return m_toastMessage; }
    bool toastIsError() const { return m_toastIsError; }

    // Whether tor was started for the latest connect (false before any, and when that connect
    // ended before tor ran: a folder that cannot be written, bad ports); changes with
    // connectionStateChanged.
    bool torStartedForConnection() const { return m_torStartedForConnection; }
    // The ports tor and the bridge were started with: set by connect, none while no connection
    // is active.
    const std::optional<StudioPorts> &appliedPorts() const { return m_appliedPorts; }
    // The applied ports while active, else the settings' ports (what the views name).
    StudioPorts shownPorts() const;
    // Relay fingerprint (as reported) → country code, as the control port answered.
    const StudioHopCountry::Map &hopCountries() const { return m_hopCountries; }
    // The warning about an unreadable settings file (stays until a load reads the file again)
    // and about settings that could not be saved (stays until a save succeeds).
    std::optional<QString> settingsFileWarning() const;
    // While a connection is active: the exit country chosen (saved) that tor has not confirmed
    // yet, from the choice until tor accepts it or the switch fails, with the exit tor applies
    // meanwhile. None otherwise, also for a choice tor already applies.
    std::optional<StudioExitSwitch> exitSwitch() const;
    // A switch tor did not take: the exit it keeps, the one asked for and why. Stays until it is
    // dismissed or another exit country is chosen.
    std::optional<QString> exitSwitchFailure() const;
    void dismissExitSwitchFailure();

    // MARK: Derived values (computed on every read)

    // Circuits whose status is BUILT in any case and whose path is not empty, in order.
    QList<TorCircuit> builtCircuits() const;
    // The circuit the map draws and the tile counts.
    std::optional<TorCircuit> featuredCircuit() const;
    TorExitCountry currentExitCountry() const;
    QList<TorAppProfile> appProfiles() const;
    // The title beside the tray icon: "42%" while bootstrapping; flag and code while connected
    // below 1000 B/s in total, else flag and the rate ("🇩🇪 1.0 KB/s"); "…" while reconnecting;
    // none otherwise.
    std::optional<QString> menuBarCompactLabel() const;

    // MARK: Other members

    TaviAppLogger &logger() const { return *m_logger; }
    // Bumped by connect, disconnect, the kill switch and shutdown.
    quint64 connectionGeneration() const { return m_connectionGeneration; }
    // The tasks (coroutines) of this view model still running.
    int runningTasks() const { return m_tasks.runningTasks(); }
    // Set by the application delegate.
    void setOnHideDockIconChanged(std::function<void(bool)> callback) { m_onHideDockIconChanged = std::move(callback); }
    void setOnOpenStudioRequested(std::function<void()> callback) { m_onOpenStudioRequested = std::move(callback); }

    // MARK: Environment, settings file, language

    // Locates the executables, reads the proxy marker (and detects the network service in the
    // background), and moves between stopped and missingBinary.
    Q_INVOKABLE void refreshEnvironment();
    // Replaces the settings when the file differs. A changed exit country (or strictness) on an
    // active connection goes to tor as a choice made here does: the live switch while connected,
    // pending until tor has it; ports and bridges wait for the next connect.
    Q_INVOKABLE void reloadSettingsFromDisk();
    // Sets the language, then stores it as the kit's current language.
    void setLanguage(TaviLanguage language);
    // The text for the view model's language.
    Q_INVOKABLE QString t(const QString &en, const QString &tr) const;

    // MARK: Connection lifecycle, new identity, commands

    Q_INVOKABLE void toggleConnection();
    Q_INVOKABLE void connect();
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void requestNewIdentity();
    void handleSuiteCommand(const TaviSuiteCommandEnvelope &envelope);
    void handleURLCommand(const TorURLCommand &command);

    // MARK: Toasts

    // Shows the toast for 3.6 s; a newer toast replaces it at once with its own full time.
    Q_INVOKABLE void showToast(const QString &message, bool isError);
    Q_INVOKABLE void showToast(const QString &en, const QString &tr, bool isError);

    // MARK: Exit country and settings

    Q_INVOKABLE void selectExitCountry(const QString &code);
    Q_INVOKABLE void setStrictExitNodes(bool strict);
    Q_INVOKABLE void setAutoEnableSystemSOCKS(bool enabled);
    Q_INVOKABLE void setKillSwitchAlertEnabled(bool enabled);
    Q_INVOKABLE void updatePorts(int socks, int control, int httpBridge, int dns);
    void updateBridgeConfiguration(TorBridgeMode mode, const QString &rawLinesText);
    // The same with the mode's raw value ("obfs4"); anything else is ignored.
    Q_INVOKABLE void updateBridgeConfiguration(const QString &modeRaw, const QString &rawLinesText);
    Q_INVOKABLE void setHideDockIcon(bool hidden);
    Q_INVOKABLE void setStartInMenuBarOnly(bool enabled);
    // Saves the setting; while connected starts or stops the bridge at once.
    Q_INVOKABLE void setHTTPBridgeEnabled(bool enabled);

    // MARK: System proxy

    Q_INVOKABLE void toggleSystemSOCKSProxy(bool enable);

    // MARK: Exit check

    Q_INVOKABLE void runLeakCheck(bool silent);

    // MARK: Installer and clipboard

    Q_INVOKABLE void installTorViaHomebrew();
    Q_INVOKABLE void cancelTorInstall();
    Q_INVOKABLE void copyToClipboard(const QString &text, const QString &labelEN, const QString &labelTR);

    // MARK: Quit

    // The whole teardown at quit ends within this, also with a settings store that does not
    // answer: the backup then stays for the next launch.
    static constexpr std::chrono::milliseconds shutdownDeadline{SystemSOCKSProxyGuard::kDefaultQuitRestoreDeadlineMs};
    // How long shutdownSynchronously() waits for the tasks it ended (within the deadline).
    static constexpr std::chrono::milliseconds shutdownTaskLimit{3000};
    // Ends every task (stale, sleeps woken, the control connection closed so that its pending
    // calls fail, a Homebrew installation cancelled), stops the HTTP bridge and tor, restores
    // the system proxy (after any guard call still in flight) and removes the live tile; then
    // turns the event loop (no user input) until every task has ended, at most `taskLimit`
    // (zero: no event is processed, for a process that exits from inside an event handler).
    // Everything keeps to one deadline, shutdownDeadline from the call, which the proxy guard
    // also keeps when it is destroyed. Blocks; shows nothing; changes no property. Runs once: a
    // later call does nothing.
    void shutdownSynchronously(std::chrono::milliseconds taskLimit = shutdownTaskLimit);

    // MARK: QML forms of the properties QML binds to

    QString selectedTabRaw() const { return m_selectedTab.toRaw(); }
    // Anything but a tab's raw value is ignored.
    void setSelectedTabRaw(const QString &raw);
    QString languageCode() const { return m_language.rawValue(); }
    // Anything but a language code is ignored.
    void setLanguageCode(const QString &code);
    // An empty text is none.
    QString killSwitchAlertBannerText() const { return m_killSwitchAlertBanner.value_or(QString()); }
    void setKillSwitchAlertBannerText(const QString &banner);
    QString toastMessageText() const { return m_toastMessage.value_or(QString()); }
    QString settingsFileWarningText() const { return settingsFileWarning().value_or(QString()); }
    QString exitSwitchFailureText() const { return exitSwitchFailure().value_or(QString()); }
    // Only an empty text is taken (the message dismissed); any other is ignored.
    void setExitSwitchFailureText(const QString &text);

Q_SIGNALS:
    void selectedTabChanged();
    void languageChanged();
    void settingsChanged();
    void connectionStateChanged();
    void connectedSinceChanged();
    void circuitsChanged();
    void selectedCircuitIDChanged();
    void streamsChanged();
    void trafficSnapshotChanged();
    void trafficHistoryChanged();
    void leakCheckResultChanged();
    void isCheckingLeakChanged();
    void isHTTPBridgeRunningChanged();
    void httpBridgeActiveConnectionsChanged();
    void httpBridgeTotalConnectionsChanged();
    void isSystemSOCKSActiveChanged();
    void systemProxyPendingChanged();
    void activeNetworkServiceNameChanged();
    void killSwitchAlertBannerChanged();
    void torBinaryPathChanged();
    void homebrewBinaryPathChanged();
    void obfs4BinaryPathChanged();
    void snowflakeBinaryPathChanged();
    void isInstallingTorChanged();
    void installerLogLinesChanged();
    void liveDaemonLogsChanged();
    void toastMessageChanged();
    void toastIsErrorChanged();
    void featuredCircuitChanged();
    void menuBarCompactLabelChanged();
    void appliedPortsChanged();
    void hopCountriesChanged();
    // Also sent when the language changes (the text follows it).
    void settingsFileWarningChanged();
    void exitSwitchChanged();
    // Also sent when the language changes.
    void exitSwitchFailureChanged();

private:
    // Test access (tests/support).
    friend class StudioViewModelProbe;

    // Each group below is the part of the class one source file holds, in the files' order.

    // MARK: Services (TorStudioViewModel.cpp)

    StudioSettingsStore &m_settingsStore;
    StudioDaemonSupervisor &m_daemonSupervisor;
    StudioControlPort &m_controlPort;
    StudioHTTPBridge &m_httpBridge;
    StudioProxyGuard &m_proxyGuard;
    StudioExitVerifier &m_exitVerifier;
    StudioTelemetryBus &m_telemetryBus;
    StudioClock &m_clock;
    StudioClipboard *m_clipboard;
    TaviAppLogger *m_logger;

    // MARK: Tasks (TorStudioViewModel.cpp)

    // A task of the current connection generation; stale once it moves on.
    StudioTask connectionTask(StudioCancellation cancellation = {});
    // A task tied to no connection.
    StudioTask detachedTask(StudioCancellation cancellation = {});
    // Makes every connection task stale.
    void advanceConnectionGeneration();
    // Cancels the token in `slot`, puts a fresh one there and returns it.
    static StudioCancellation renewCancellation(StudioCancellation &slot);
    // Turns the event loop until no task runs, at most `limit`.
    void awaitTasksEnded(std::chrono::milliseconds limit);

    quint64 m_connectionGeneration = 0;
    // Every task made by connectionTask()/detachedTask().
    StudioTaskTracker m_tasks;

    // MARK: Published state and its setters (TorStudioViewModel.cpp)

    // Each emits its signal, and the derived ones, only on change. Every write of published state
    // goes through them.
    void setSettings(const TorSettings &settings);
    void setConnectionState(const TorConnectionState &state);
    void setConnectedSince(const std::optional<QDateTime> &since);
    void setCircuits(const QList<TorCircuit> &circuits);
    void setStreams(const QList<TorStream> &streams);
    void setTrafficSnapshot(const TorTrafficSnapshot &snapshot);
    void setTrafficHistory(const QList<TorTrafficSnapshot> &history);
    void setLeakCheckResult(const std::optional<TorLeakCheckResult> &result);
    void setIsCheckingLeak(bool checking);
    void setIsHTTPBridgeRunning(bool running);
    void setHTTPBridgeActiveConnections(int count);
    void setHTTPBridgeTotalConnections(int count);
    void setIsSystemSOCKSActive(bool active);
    void setSystemProxyPending(std::optional<bool> pending);
    void setActiveNetworkServiceName(const std::optional<QString> &name);
    void setTorBinaryPath(const std::optional<QString> &path);
    void setHomebrewBinaryPath(const std::optional<QString> &path);
    void setObfs4BinaryPath(const std::optional<QString> &path);
    void setSnowflakeBinaryPath(const std::optional<QString> &path);
    void setIsInstallingTor(bool installing);
    void setInstallerLogLines(const QStringList &lines);
    void setLiveDaemonLogs(const QStringList &lines);
    void setToastMessage(const std::optional<QString> &message);
    void setToastIsError(bool isError);
    void setAppliedPorts(const std::optional<StudioPorts> &ports);
    void setHopCountries(const StudioHopCountry::Map &countries);
    void setUnreadableSettingsFile(const std::optional<StudioSettingsStore::UnreadableFile> &file);
    void setSettingsSaveFailure(const std::exception_ptr &failure);

    TorStudioTab m_selectedTab = TorStudioTab::circuitMap;
    TaviLanguage m_language;
    TorSettings m_settings;
    TorConnectionState m_connectionState;
    std::optional<QDateTime> m_connectedSince;
    QList<TorCircuit> m_circuits;
    std::optional<QString> m_selectedCircuitID;
    QList<TorStream> m_streams;
    TorTrafficSnapshot m_trafficSnapshot;
    QList<TorTrafficSnapshot> m_trafficHistory;
    std::optional<TorLeakCheckResult> m_leakCheckResult;
    bool m_isCheckingLeak = false;
    bool m_isHTTPBridgeRunning = false;
    int m_httpBridgeActiveConnections = 0;
    int m_httpBridgeTotalConnections = 0;
    bool m_isSystemSOCKSActive = false;
    std::optional<bool> m_systemProxyPending;
    std::optional<QString> m_activeNetworkServiceName;
    std::optional<QString> m_killSwitchAlertBanner;
    std::optional<QString> m_torBinaryPath;
    std::optional<QString> m_homebrewBinaryPath;
    std::optional<QString> m_obfs4BinaryPath;
    std::optional<QString> m_snowflakeBinaryPath;
    bool m_isInstallingTor = false;
    QStringList m_installerLogLines;
    QStringList m_liveDaemonLogs;
    std::optional<QString> m_toastMessage;
    bool m_toastIsError = false;
    std::optional<StudioPorts> m_appliedPorts;
    StudioHopCountry::Map m_hopCountries;
    // The settings file that the last load could not read, until a save has replaced it.
    std::optional<StudioSettingsStore::UnreadableFile> m_unreadableSettingsFile;
    // Why the last save failed; none once a save succeeded.
    std::exception_ptr m_settingsSaveFailure;

    // MARK: Environment, language, toasts, errors, quit (TorStudioViewModel.cpp)

    QCoro::Task<> detectNetworkService(StudioTask task, quint64 refresh);
    void followKitLanguage(TaviLanguage language);
    QCoro::Task<> dismissToastLater(StudioTask task);
    // The localized description of a thrown error (what() for a foreign one).
    QString errorDescription(const std::exception_ptr &error) const;

    // Environment refreshes started; an older network-service detection never lands over a
    // newer one.
    StudioLatestCall m_environmentRefreshes;
    StudioCancellation m_toastCancellation;
    // Set by the application delegate.
    std::function<void(bool)> m_onHideDockIconChanged;
    std::function<void()> m_onOpenStudioRequested;
    // Set by shutdownSynchronously(): from then on nothing publishes a tile or starts tor.
    bool m_isShutDown = false;

    // MARK: Connection lifecycle, new identity, commands (TorStudioViewModelConnection.cpp)

    // What the lifecycle works with, fixed at connect.
    struct LifecycleValues
    {
        QString cookieFile;
        StudioPorts ports;
        bool startHTTPBridge = false;
        bool enableSystemProxy = false;
    };
    // Attach (40 tries), bootstrap polls (180), then going live. A task of the connection it was
    // started for: once stale it touches nothing, so it never stops a newer daemon.
    QCoro::Task<> awaitBootstrapAndAttachControl(StudioTask task, LifecycleValues values);
    QCoro::Task<> goLive(StudioTask task, LifecycleValues values);
    // The control connection of the current connection generation is attached.
    bool isControlAttached() const;
    // One attach to the current daemon's control port (cookie and port of the connect): true when
    // attached. Marks the generation attached; after a re-attach the daemon's exit choice counts
    // as unknown, so the saved one is sent again.
    QCoro::Task<bool> attachControl(StudioTask task);
    // Waits until the control connection is attached again (the polling loop re-attaches):
    // true once it is, false when the wait runs out, the daemon is gone or the task turned stale.
    QCoro::Task<bool> awaitControlAttached(StudioTask task);
    // The bootstrap progress tor reports once the bootstrap is finished.
    static constexpr int bootstrapCompleteProgress = 100;
    // The end of the bootstrap: the state becomes connected (since now) and the map is polled
    // at once.
    void bootstrapFinished();
    QCoro::Task<> runNewIdentity(StudioTask task);

    StudioCancellation m_lifecycleCancellation;
    // The connection generation whose control connection is attached.
    std::optional<quint64> m_controlAttachedGeneration;
    // Where the current daemon's control port is reached: its cookie file (set at connect).
    QString m_controlCookieFile;

    // MARK: The current daemon and its events (TorStudioViewModelEngineEvents.cpp)

    // Starts tor (throws as the supervisor does) and takes its launch as the current daemon:
    // from then on only its events reach the handlers below.
    StudioDaemonSupervisor::RuntimePaths startDaemon(const TorSettings &settings);
    // Engine events arrive here queued, in order; the daemon's only when they are of the
    // current daemon (startDaemon()).
    void wireCallbacks();
    void handleBootstrapProgress(const TorControlProtocol::BootstrapStatus &status);
    void handleDaemonLogLine(const QString &line);
    void handleBridgeStats(bool running, int activeConnections, int totalHandledConnections);
    // The cause tor gave for its end, from its last [err]/[warn] lines (before it was live).
    std::optional<QString> daemonFailureCause() const;
    // The kill switch: the connection ends, and a switched system proxy is restored.
    void handleUnexpectedDaemonDrop(const TorDaemonExit &exit);
    // Empties the circuit map: circuits, streams, the selection and the relays' countries.
    void clearCircuitMap();

    // The launch of the current daemon (startDaemon()); events of any other are dropped.
    quint64 m_daemonLaunch = 0;
    // The daemon's last bootstrap report and its last [err]/[warn] line (reset at every start).
    std::optional<TorControlProtocol::BootstrapStatus> m_lastBootstrapStatus;
    std::optional<QString> m_lastDaemonProblem;
    // The daemon's last output line (reset at every start): what a shell said when it could not
    // run tor at all.
    std::optional<QString> m_lastDaemonLine;
    // Set by startDaemon(), cleared by connect().
    bool m_torStartedForConnection = false;

    // MARK: System proxy (TorStudioViewModelSystemProxy.cpp)

    // A new proxy guard call: its number, and where it leaves the proxy when the user's switch
    // shows it as on its way (none for the bridge's re-application, the kill switch's restore and
    // the background retries of a refused restore).
    quint64 beginProxyCall(std::optional<bool> target);
    // The answer of call `proxyCall` came: when it is the newest, no switch is on its way any
    // more. Called only while the view model exists.
    void endProxyCall(quint64 proxyCall);
    // Publishes systemProxyPending() from the call on its way and the automatic switch awaited.
    void refreshSystemProxyPending();
    // The guard's enable as proxy call `proxyCall`, ended with endProxyCall() while the view model
    // exists; while it runs the kill switch counts the proxy as switched.
    QCoro::Task<StudioOutcome<TorProxyGuardSnapshot>> enableForProxyCall(StudioTask task, int socksPort,
                                                                         std::optional<int> httpPort, quint64 proxyCall);
    // The guard's restore as proxy call `proxyCall`, ended the same way; a thrown error gives the
    // default outcome (the marker tells what is left).
    QCoro::Task<StudioProxyGuard::RestoreOutcome> restoreForProxyCall(StudioTask task, quint64 proxyCall);
    QCoro::Task<> runSystemProxySwitchOn(StudioTask task, int socksPort, std::optional<int> httpPort, quint64 proxyCall);
    QCoro::Task<> runSystemProxySwitchOff(StudioTask task, quint64 proxyCall);
    // Points the switched proxy at the bridge (or away from it) after the bridge switch.
    QCoro::Task<> runSystemProxyReapply(StudioTask task, int socksPort, std::optional<int> httpPort, quint64 proxyCall);
    // Disconnect's restore of a switched system proxy, on the guard's worker; `proxyCall` as with
    // the proxy switches.
    QCoro::Task<> restoreProxyAfterDisconnect(StudioTask task, quint64 proxyCall);
    // The kill switch's restore; the alert and the banner follow once the guard has answered.
    QCoro::Task<> runKillSwitchRestore(StudioTask task, QString reason, bool alert, quint64 proxyCall);
    // The banner of a restore that failed for `failure`.
    QString restoreFailureBanner(const QString &failure) const;
    // A restore the settings store refused, while no connection is active: `banner` says so and
    // the restore is tried again with growing pauses while this process owns a backup and no
    // connection is active.
    void handleFailedProxyRestore(const QString &banner);
    // Starts the retries anew; `now`: the first try at once (quillon://disconnect while
    // nothing is connected), else after the first pause.
    void retryProxyRestore(bool now);
    QCoro::Task<> runProxyRestoreRetries(StudioTask task, bool now);
    // The launch's recovery of an earlier run's switch (construction).
    QCoro::Task<> recoverProxyGuardOnLaunch(StudioTask task);

    // Every proxy guard call of the switches and the kill switch takes the next number; only the
    // newest call's answer sets the switch and speaks (the guard runs them in call order).
    StudioLatestCall m_proxyCalls;
    int m_proxyEnablesInFlight = 0;
    // Where the newest proxy call on its way leaves the proxy.
    std::optional<bool> m_proxyCallTarget;
    // The connection generation whose lifecycle will switch the proxy on once live.
    std::optional<quint64> m_autoRouteGeneration;
    StudioCancellation m_proxyRetryCancellation;
    // The banner a failed restore showed, taken away once the proxy is restored.
    std::optional<QString> m_proxyRestoreBanner;

    // MARK: Exit check (TorStudioViewModelExitCheck.cpp)

    // `checkNumber`: the check's place among all checks started; an older check never lands over
    // a newer one that has finished.
    QCoro::Task<> runExitCheck(StudioTask task, TorExitIPVerifier::Check check, bool silent, quint64 checkNumber);
    // Checks of an earlier connection no longer count as running (called on every state change).
    void forgetExitChecksOfEarlierConnections();

    StudioLatestCall m_exitChecks;
    int m_runningExitChecks = 0;
    quint64 m_exitCheckGeneration = 0;

    // MARK: Exit country and settings (TorStudioViewModelSettings.cpp)

    // The exit the daemon is asked for: a normalised code and the strictness (which means
    // nothing with AUTO).
    struct ExitChoice
    {
        QString code;
        bool strictNodes = false;
        bool sameAs(const ExitChoice &other) const;
    };
    // The settings' choice, normalised.
    ExitChoice wantedExitChoice() const;
    // The live switch while connected: (the re-attach, when detached), SETCONF, NEWNYM, pause,
    // poll, tile, toast, quiet check. `announce`: the success toast may be shown (not after a
    // failed save). `previous`: the choice before this one, put back on failure when the
    // daemon's own is unknown.
    QCoro::Task<> runExitCountrySwitch(StudioTask task, ExitChoice choice, bool announce, ExitChoice previous);
    // SETCONF of the settings' choice when the daemon applies another one (after the attach,
    // and for a choice made while bootstrapping or reconnecting) or when its choice is unknown
    // (after a re-attach, after a SETCONF that got no answer). `quiet`: a failure is only logged
    // (the polling loop tries again next round).
    QCoro::Task<> applyExitChoiceToDaemon(StudioTask task, bool quiet = false);
    // A choice made while active but not switched live (bootstrapping, reconnecting) goes to the
    // daemon now when its control connection is attached (else the lifecycle sends it right after
    // the attach).
    void applyExitChoiceIfAttached();
    // SETCONF of `choice`. Accepted: it is the daemon's choice (true), no longer pending.
    // Refused: failExitSwitch() (false; also false once stale). Unanswered: the daemon's choice is
    // unknown from then on, then failExitSwitch(). `quiet`: a failure is only logged.
    QCoro::Task<bool> sendExitChoice(StudioTask task, ExitChoice choice, std::optional<ExitChoice> previous,
                                     bool quiet = false);
    // Switch `switchNumber` to `choice` failed for `failure`. When no newer switch is on its way
    // and the exit tor keeps is known (the daemon's choice, else `previous`), it goes back into
    // the settings and the lasting message names it; otherwise the choice stays saved and
    // pending (the polling loop sends it again). The error toast in any case.
    void failExitSwitch(quint64 switchNumber, const ExitChoice &choice, const std::optional<ExitChoice> &previous,
                        const std::exception_ptr &failure);
    void showExitSwitchFailure(const std::exception_ptr &error);
    void logExitSwitch(const ExitChoice &choice);
    // After a failed switch: the settings show again what the daemon applies, or `previous` when
    // that is unknown (when no newer switch is on its way); the choice put back, if any.
    std::optional<ExitChoice> putBackExitChoice(quint64 switchNumber, const std::optional<ExitChoice> &previous);
    // The settings' choice was just made while a connection is active: pending until tor
    // confirms it, unless tor is known to apply it already.
    void markExitChoicePending();
    // The settings were read from the file again (the command-line tool changed them): a choice
    // other than `before` reaches an active connection as one made here would, unless tor
    // already applies it and no other switch is on its way.
    void followReloadedExitChoice(const ExitChoice &before);
    // The exit country shown as chosen: while a switch is pending the one tor applies (none
    // while that is unknown), otherwise the saved one.
    std::optional<QString> shownExitCountryCode() const;
    // Publishes the settings and saves them; a failed save is an error toast with its reason
    // (the value stays in effect for this run). true when saved.
    bool storeSettings(const TorSettings &settings);
    // Saves the settings as they are: a failure stays as the lasting warning until a save
    // succeeds. true when saved.
    bool saveSettings();

    // The exit the running daemon applies: set at connect, replaced by every accepted SETCONF;
    // none while unknown (no connection, after a re-attach or an unanswered SETCONF).
    std::optional<ExitChoice> m_daemonExitChoice;
    // Exit switches started; a failed one puts the daemon's choice back only when it is the latest.
    StudioLatestCall m_exitSwitches;
    // The choice on its way to tor, with the one tor applied when it was made (none while
    // unknown); it counts only for the connection generation it was made in.
    struct PendingExitSwitch
    {
        ExitChoice choice;
        std::optional<ExitChoice> current;
        quint64 generation = 0;
    };
    std::optional<PendingExitSwitch> m_pendingExitSwitch;
    void setPendingExitSwitch(const std::optional<PendingExitSwitch> &pending);
    // The last switch tor did not take, until dismissed or another exit country is chosen.
    struct FailedExitSwitch
    {
        QString wantedCode;
        QString keptCode;
        std::exception_ptr reason;
    };
    std::optional<FailedExitSwitch> m_failedExitSwitch;
    void setFailedExitSwitch(const std::optional<FailedExitSwitch> &failed);

    // MARK: Telemetry, live tile, session counters (TorStudioViewModelTelemetry.cpp)

    void startTelemetryPolling();
    QCoro::Task<> runTelemetryPolling(StudioTask task);
    // One poll, then the live tile: false (and no tile) when `task` turned stale meanwhile.
    QCoro::Task<bool> pollTelemetryAndPublishTile(StudioTask task);
    // One poll; writes nothing when `task` turned stale meanwhile.
    QCoro::Task<> pollControlTelemetryOnce(StudioTask task);
    void publishLiveTile();
    void resetSessionCounters();
    // Starts a country lookup for every hop fingerprint of `circuits` not looked up yet, and
    // again for one whose country was not known when its next try is due.
    void resolveNewHopCountries(const QList<TorCircuit> &circuits);
    // Relay address, then its GeoIP country, into hopCountries ("??" when tor has no answer; the
    // relay is asked again later: early in a connection tor may not know it yet).
    QCoro::Task<> resolveHopCountry(StudioTask task, QString fingerprint);

    StudioCancellation m_pollingCancellation;
    quint64 m_lastTrafficRead = 0;
    quint64 m_lastTrafficWritten = 0;
    std::optional<QDateTime> m_lastTrafficTimestamp;
    // Fingerprints whose country lookup has started.
    QSet<QString> m_hopCountryLookups;
    // Relays whose country is not known (yet): when to ask again (none while asking) and the
    // pause that led there, doubled after each further unknown answer.
    struct HopCountryRetry
    {
        std::optional<QDateTime> due;
        double pauseSeconds = 0;
    };
    QHash<QString, HopCountryRetry> m_hopCountryRetries;

    // MARK: Homebrew installer and clipboard (TorStudioViewModelInstaller.cpp)

    QCoro::Task<> runHomebrewInstall(StudioTask task, std::shared_ptr<TaviProcessCancellation> cancellation,
                                     quint64 install);
    // Output lines of installation `install`; dropped unless it is the latest one.
    void appendInstallerOutput(quint64 install, const QStringList &lines);

    // Installations started; only the latest one writes.
    StudioLatestCall m_installs;
    std::shared_ptr<TaviProcessCancellation> m_installCancellation;
};
