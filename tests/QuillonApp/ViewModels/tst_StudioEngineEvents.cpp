// The Studio view model's engine events (bootstrap progress, tor's lines, the bridge's
// statistics, the daemon's unexpected end with the kill switch), the HTTP bridge and system
// proxy switches and the exit check, over recording fakes on virtual time. Supervisor events
// come from a thread of their own, as the real supervisor's do.
#include "StudioViewModelFixture.h"
#include "StudioTestValues.h"
#include "StudioViewModelProbe.h"

#include "QuillonCore/Services/HTTPBridgeError.h"
#include "QuillonCore/Services/SystemSOCKSProxyError.h"
#include "QuillonCore/Services/TorExitVerifierError.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

using StudioTestValues::state;
using StudioTestValues::leakResult;
using StudioTestValues::readLiveTile;

// Ports every running view model gets. The guard calls and bridge starts below use the first
// entry, 9350, as the SOCKS port and the third, 8318, as the HTTP bridge port; no test here checks
// the other two.
const StudioPorts kApplied{9350, 9351, 8318, 9353};
// The whole English banner expected when tor ends with exit code 1, alerts are on and the restore
// succeeds; killSwitch and killSwitchDuringASwitchInFlight compare it exactly.
const QString kKillSwitchBannerEN = QStringLiteral(
    "Kill-Switch Triggered: Tor exited unexpectedly (exit code 1). GNOME System SOCKS proxy was automatically "
    "restored to prevent leaks.");
// The Turkish form of the same banner, expected when the interface language is switched to Turkish
// before the end arrives.
const QString kKillSwitchBannerTR = QStringLiteral(
    "Kill-Switch Tetiklendi: Tor beklenmedik şekilde kapandı (çıkış kodu 1). Sızıntıyı önlemek için GNOME Sistem SOCKS "
    "ayarı otomatik geri yüklendi.");

// Builds a three-hop circuit with guard, middle and exit roles, whose fingerprints are "$"
// followed by 40 copies of one letter. killSwitch selects it and maps the guard's fingerprint to a
// country, so it can check that circuits, selection and hop countries are all cleared.
TorCircuit circuit(const QString &id)
{
    // The circuit is marked "BUILT" with purpose "GENERAL", and its last argument is left empty.
    return TorCircuit(id, "BUILT",
                      {TorRelayHop("$" + QString(40, 'A'), "a", TorRelayRole::guard),
                       TorRelayHop("$" + QString(40, 'B'), "b", TorRelayRole::middle),
                       TorRelayHop("$" + QString(40, 'C'), "c", TorRelayRole::exit)},
                      "GENERAL", std::nullopt);
}

// A view model whose daemon (launch 1) runs, in `connection`, on the applied ports; the guard's
// calls of the construction are forgotten.
TorStudioViewModel &running(StudioViewModelFixture &f, const QString &connection = "connected")
{
    // The tor install is put in place before make() builds the view model.
    f.installTor();
    TorStudioViewModel &vm = f.make();
    // This start is launch 1. Events the supervisor fake emits without a launch number land as the
    // latest daemon's, as the race and forgotten-cause tests show.
    StudioViewModelProbe::startDaemon(vm, vm.settings());
    StudioViewModelProbe::setAppliedPorts(vm, kApplied);
    // state() turns names such as "boot:40", "connected", "reconnecting", "stopped" or "error"
    // into connection states; the ports are already set when the state changes.
    StudioViewModelProbe::setConnectionState(vm, state(connection));
    // The control connection is attached last, once ports and state are in place.
    f.attachControl(vm);
    // Clearing the guard's record means each test's checks on proxyGuard.calls count only what
    // that test triggers.
    f.proxyGuard.calls.clear();
    return vm;
}

// Returns an empty string when no toast shows, so rows that expect silence can compare against "".
QString toast(const TorStudioViewModel &vm)
{
    return vm.toastMessage().value_or(QString());
}

} // namespace

// Each test builds its own fixture, so no view model, fake or virtual clock is shared between
// tests; only the global language is reset afterwards.
class TestStudioEngineEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row. It puts the global interface language
    // back to English, because several tests switch to Turkish.
    void cleanup() { TaviLanguage::setCurrent(TaviLanguage::en); }

    // MARK: Bootstrap progress

    void bootstrapProgress_data()
    {
        // before is the state set up first, progress the bootstrap percentage, and after the state
        // expected once the event is handled.
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("sinceIsNow"); // connectedSince set by this event
        QTest::addColumn<bool>("tile");       // the live tile republished
        // Below 100 a bootstrapping state only takes the new percentage, and connectedSince stays
        // empty.
        QTest::newRow("bootstrapping, 60") << "boot:40" << 60 << "boot:60" << false << true;
        // Reaching 100 from bootstrapping makes the state connected and stamps connectedSince with
        // the event's time.
        QTest::newRow("bootstrapping, 100") << "boot:40" << 100 << "connected" << true << true;
        QTest::newRow("connected, 100 again keeps the first time") << "connected" << 100 << "connected" << false << true;
        // Mended: a live connection is not knocked back to bootstrapping.
        QTest::newRow("connected, 40") << "connected" << 40 << "connected" << false << true;
        // A reconnecting state stays reconnecting below 100 but still republishes the tile; at 100
        // it becomes connected and gets a new connectedSince.
        QTest::newRow("reconnecting, 40") << "reconnecting" << 40 << "reconnecting" << false << true;
        QTest::newRow("reconnecting, 100") << "reconnecting" << 100 << "connected" << true << true;
        // In the stopped, error and not-installed states the event changes nothing and writes no
        // tile.
        QTest::newRow("stopped") << "stopped" << 100 << "stopped" << false << false;
        QTest::newRow("error") << "error" << 40 << "error" << false << false;
        QTest::newRow("missing tor") << "missing" << 100 << "missing" << false << false;
    }
    void bootstrapProgress()
    {
        QFETCH(QString, before);
        QFETCH(int, progress);
        QFETCH(QString, after);
        QFETCH(bool, sinceIsNow);
        QFETCH(bool, tile);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f, before);
        // Captured before the 10 s advance. A connectedSince stamped by the event equals now,
        // which is 10 s after earlier, so a kept time can be told apart from a new one.
        const QDateTime earlier = f.clock.now();
        // Only the connected row starts with a connectedSince; every other row starts without one.
        StudioViewModelProbe::setConnectedSince(vm, before == "connected" ? std::optional<QDateTime>(earlier) : std::nullopt);
        f.advance(10);

        // Emitted from the supervisor's own thread, so the event is queued to the main thread and
        // nothing changes until processEvents runs it.
        f.supervisor.emitBootstrapFromThread(progress, "Loading relay descriptors");
        QVERIFY(!QFile::exists(f.liveTilePath())); // nothing before the event reaches the main thread
        f.processEvents();
        // The state after the event must equal the row's expected state.
        QCOMPARE(vm.connectionState(), state(after));
        if (sinceIsNow)
            QCOMPARE(vm.connectedSince(), std::optional<QDateTime>(f.clock.now()));
        else
            QCOMPARE(vm.connectedSince(), before == "connected" ? std::optional<QDateTime>(earlier) : std::nullopt);
        // The tile file exists exactly when the row expects it. When written, its timestamp equals
        // the virtual clock to the second, 10 s after setup.
        QCOMPARE(QFile::exists(f.liveTilePath()), tile);
        if (tile)
            QCOMPARE(readLiveTile(f.liveTilePath())->timestamp.toSecsSinceEpoch(), f.clock.now().toSecsSinceEpoch());
        // The event starts nothing of the connection's own; only the end of the bootstrap polls
        // the map at once (the telemetry runs from the attach on).
        QVERIFY(f.httpBridge.starts.isEmpty());
        // The bootstrap event never asks the system proxy guard for anything.
        QVERIFY(f.proxyGuard.calls.isEmpty());
        // The rows that stamp connectedSince are exactly the rows where the bootstrap finished, so
        // the same flag says whether the immediate poll ran.
        const bool finished = sinceIsNow;
        // When the bootstrap ends, the control port records one fetch of circuits, streams and
        // traffic counters in that order; otherwise it records no call at all.
        QCOMPARE(f.controlPort.calls, finished ? QStringList({"fetchCircuits", "fetchStreams", "fetchTrafficCounters"})
                                               : QStringList());
        // No bootstrap event starts an exit check.
        QVERIFY(f.exitVerifier.checks.isEmpty());
    }

    // MARK: Output lines, bridge statistics

    void consoleKeepsTheNewest200()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        // Builds 201 lines, one more than the console keeps.
        QStringList lines;
        for (int i = 1; i <= 201; ++i)
            lines << QString("[notice] line %1").arg(i);
        // All 201 lines arrive as one batch from the supervisor thread.
        f.supervisor.emitLogLinesFromThread(lines);
        f.processEvents();
        QCOMPARE(vm.liveDaemonLogs(), lines.mid(1));
        QCOMPARE(vm.liveDaemonLogs().first(), QString("[notice] line 2"));
    }

    void bridgeStatistics()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        // Reports the bridge as running with 2 active and 9 total connections, matching the three
        // checks below.
        f.httpBridge.emitStats(true, 2, 9);
        QVERIFY(!vm.isHTTPBridgeRunning()); // delivered through the event loop
        f.processEvents();
        QVERIFY(vm.isHTTPBridgeRunning());
        QCOMPARE(vm.httpBridgeActiveConnections(), 2);
        QCOMPARE(vm.httpBridgeTotalConnections(), 9);
        // Stopping the bridge fake drives a new report through the event loop.
        f.httpBridge.stop();
        f.processEvents();
        QVERIFY(!vm.isHTTPBridgeRunning());
        // After the stop, the active count falls to 0 while the total of 9 is kept.
        QCOMPARE(vm.httpBridgeActiveConnections(), 0);
        QCOMPARE(vm.httpBridgeTotalConnections(), 9);
    }

    // Tor ending before it was live: its own words name the cause in the error, not just its
    // exit code. The lines that only point back ("see warnings above") are passed over. Once
    // live, the exit code alone.
    void endBeforeLiveNamesTorsCause_data()
    {
        // connection is the state the daemon ends in, lines are what tor printed, and message is
        // the whole error text expected.
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        // Tor's output for a listener that cannot bind: a notice, two warnings, and a final error
        // that only points back to the warnings.
        const QStringList portInUse{
            "Dec 13 05:45:57.971 [notice] Opening Control listener on 127.0.0.1:9151",
            "Dec 13 05:45:57.971 [warn] Could not bind to 127.0.0.1:9151: Address already in use. Is Tor already running?",
            "Dec 13 05:45:57.971 [warn] Failed to parse/validate config: Failed to bind one of the listener ports.",
            "Dec 13 05:45:57.971 [err] Reading config failed--see warnings above."};
        // The expected cause is the bind warning without its timestamp and level tag. Neither the
        // later parse warning nor the final back-pointing error is used.
        QTest::newRow("port in use") << "boot:5" << portInUse
                                     << "Tor stopped unexpectedly (exit code 1): Could not bind to 127.0.0.1:9151: Address "
                                        "already in use. Is Tor already running?";
        // Here the expected cause is the disk-space error. It is neither the earlier root warning
        // nor the final error that follows it.
        QTest::newRow("the last of several")
            << "boot:40"
            << QStringList{"Dec 13 [warn] You are running Tor as root. You don't need to, and you probably shouldn't.",
                           "Dec 13 [notice] Bootstrapped 40% (loading_descriptors): Loading relay descriptors",
                           "Dec 13 [err] Error writing to \"/product/runtime/data/state\": No space left on device",
                           "Dec 13 [err] set_options(): Bug: Acting on config options left us in a broken state. Dying."}
            << "Tor stopped unexpectedly (exit code 1): Error writing to \"/product/runtime/data/state\": No space left "
               "on device";
        // With only a notice there is no cause, and the message ends with a full stop after the
        // exit code.
        QTest::newRow("no warning") << "boot:5" << QStringList{"Dec 13 [notice] Tor 0.4.9.11 running on Linux"}
                                    << "Tor stopped unexpectedly (exit code 1).";
        // The same port-in-use lines, but once connected only the exit code is named.
        QTest::newRow("once live") << "connected" << portInUse << "Tor stopped unexpectedly (exit code 1).";
    }
    void endBeforeLiveNamesTorsCause()
    {
        QFETCH(QString, connection);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        StudioViewModelFixture f;
        // The connection state is set before any line arrives, because it decides whether a cause
        // is named.
        TorStudioViewModel &vm = running(f, connection);
        // The lines and the end are both queued from the supervisor thread in this order, so the
        // lines are in place when the end is handled.
        f.supervisor.emitLogLinesFromThread(lines);
        f.supervisor.emitUnexpectedTerminationFromThread(1);
        f.processEvents();
        // The whole error text must match, cause included.
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError(message));
    }

    // How tor ended is named whole in the interface language: a signal as a signal, the shell's
    // 126 and 127 by what they mean, with the line the console shows as the cause.
    void daemonEndIsNamedInTheLanguage_data()
    {
        QTest::addColumn<QString>("connection");
        // TorDaemonExit tells a signal apart from an exit code, and the wording differs between
        // the two.
        QTest::addColumn<TorDaemonExit>("exit");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        // The single line the console holds before each end; the rows that name a cause expect
        // exactly this text.
        const QString denied = QStringLiteral("/usr/local/bin/tor: line 2: /opt/tor/tor: Permission denied");
        // Connected rows append no cause even though the console holds the line.
        QTest::newRow("killed") << "connected" << TorDaemonExit::signal(9) << "en" << "Tor stopped unexpectedly (signal 9).";
        QTest::newRow("killed, tr") << "connected" << TorDaemonExit::signal(9) << "tr"
                                    << "Tor beklenmedik şekilde durdu (sinyal 9).";
        // An exit code of 9 is worded as an exit code, unlike the signal 9 rows above.
        QTest::newRow("exit code 9 stays an exit code") << "connected" << TorDaemonExit::exitCode(9) << "en"
                                                        << "Tor stopped unexpectedly (exit code 9).";
        // Code 126 before the connection was live reads "could not be started", followed by the
        // console line as the cause.
        QTest::newRow("could not run") << "boot:5" << TorDaemonExit::exitCode(126) << "en"
                                       << "Tor could not be started (exit code 126): " + denied;
        QTest::newRow("could not run, tr") << "boot:5" << TorDaemonExit::exitCode(126) << "tr"
                                           << "Tor başlatılamadı (çıkış kodu 126): " + denied;
        // Code 127 reads "not found", checked here in Turkish.
        QTest::newRow("not found, tr") << "boot:5" << TorDaemonExit::exitCode(127) << "tr"
                                       << "Tor bulunamadı (çıkış kodu 127): " + denied;
    }
    void daemonEndIsNamedInTheLanguage()
    {
        QFETCH(QString, connection);
        QFETCH(TorDaemonExit, exit);
        QFETCH(QString, language);
        QFETCH(QString, message);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f, connection);
        // fromRaw parses the row's "en" or "tr"; the rows use only these two, so the dereference
        // always has a value.
        vm.setLanguage(*TaviLanguage::fromRaw(language));
        // The console line is emitted before the end, as it would be printed by a wrapper script
        // that fails.
        f.supervisor.emitLogLinesFromThread({"/usr/local/bin/tor: line 2: /opt/tor/tor: Permission denied"});
        f.supervisor.emitUnexpectedTerminationFromThread(exit);
        f.processEvents();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError(message));
        // Puts English back inside the test as well, ahead of cleanup.
        vm.setLanguage(TaviLanguage::en);
    }

    // A new daemon starts with no cause of the one before.
    void causeOfAnEarlierDaemonIsForgotten()
    {
        StudioViewModelFixture f;
        // Bootstrapping, so a warning from this daemon would otherwise become the cause of its
        // end.
        TorStudioViewModel &vm = running(f, "boot:5");
        f.supervisor.emitLogLinesFromThread({"[warn] Could not bind to 127.0.0.1:9151: Address already in use."});
        // Handled before the restart, so the warning belongs to launch 1.
        f.processEvents();
        // Launch 2 starts with an empty cause.
        StudioViewModelProbe::startDaemon(vm, vm.settings());
        f.supervisor.emitUnexpectedTerminationFromThread(1);
        f.processEvents();
        // Only the exit code remains in the message; the bind warning of launch 1 does not appear.
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError("Tor stopped unexpectedly (exit code 1)."));
    }

    // MARK: Races

    // Events of a daemon that a later start replaced are dropped, its end above all.
    void lateEventsOfThePreviousDaemonAreDropped()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        StudioViewModelProbe::startDaemon(vm, vm.settings()); // launch 2 replaces launch 1
        StudioViewModelProbe::setConnectionState(vm, state("boot:20"));
        // With the marker present, a wrongly accepted end would make the guard restore; an empty
        // call record shows the end was dropped.
        f.proxyGuard.markerPresent = true;
        // The trailing 1 tags these three events as launch 1, which launch 2 has replaced.
        f.supervisor.emitLogLinesFromThread({"old line"}, 1);
        f.supervisor.emitBootstrapFromThread(100, "Done", 1);
        f.supervisor.emitUnexpectedTerminationFromThread(1, 1);
        f.processEvents();
        // The old daemon's bootstrap of 100 leaves launch 2 at 20 %.
        QCOMPARE(vm.connectionState(), state("boot:20"));
        QVERIFY(vm.liveDaemonLogs().isEmpty());
        QVERIFY(f.proxyGuard.calls.isEmpty());
        // The dropped end raises no kill-switch banner either.
        QVERIFY(!vm.killSwitchAlertBanner());

        // With no launch number the line belongs to launch 2 and is shown.
        f.supervisor.emitLogLinesFromThread({"new line"});
        f.processEvents();
        QCOMPARE(vm.liveDaemonLogs(), QStringList{"new line"});
    }

    // MARK: Kill switch

    void killSwitch_data()
    {
        // marker is the proxy guard's backup marker, alerts the saved kill-switch alert setting,
        // restores whether a guard restore is expected, and banner the expected banner, where an
        // empty text means none.
        QTest::addColumn<bool>("switchOn"); // isSystemSOCKSActive
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("alerts");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<bool>("restores");
        QTest::addColumn<QString>("banner");
        QTest::newRow("proxy on, alerts on") << true << true << true << false << true << kKillSwitchBannerEN;
        QTest::newRow("proxy on, alerts on, Turkish") << true << true << true << true << true << kKillSwitchBannerTR;
        // With alerts off the restore still runs but no banner or alert appears.
        QTest::newRow("proxy on, alerts off") << true << true << false << false << true << "";
        // A marker alone, with the switch off, is enough to trigger the restore and the banner.
        QTest::newRow("marker only, alerts on") << false << true << true << false << true << kKillSwitchBannerEN;
        QTest::newRow("marker only, alerts off") << false << true << false << false << true << "";
        // The switch alone, without a marker, also triggers the restore.
        QTest::newRow("switch on without a marker, alerts on") << true << false << true << false << true
                                                                << kKillSwitchBannerEN;
        // With neither a switch nor a marker there is no restore and no banner, whatever the alert
        // setting.
        QTest::newRow("no proxy, alerts on") << false << false << true << false << false << "";
        QTest::newRow("no proxy, alerts off") << false << false << false << false << false << "";
    }
    void killSwitch()
    {
        QFETCH(bool, switchOn);
        QFETCH(bool, marker);
        QFETCH(bool, alerts);
        QFETCH(bool, turkish);
        QFETCH(bool, restores);
        QFETCH(QString, banner);
        StudioViewModelFixture f;
        TorSettings settings;
        // Saved before running() makes the view model, so the view model starts with this setting.
        settings.killSwitchAlertEnabled = alerts;
        f.saveSettings(settings);
        TorStudioViewModel &vm = running(f);
        // Starts telemetry by hand; its single circuit fetch is the baseline for the later check
        // that polling stopped.
        StudioViewModelProbe::startTelemetryPolling(vm);
        // The telemetry start fetches circuits once at once.
        QCOMPARE(f.controlPort.circuits.calls(), 1);
        // The language is set before the end, so the error, the alert and the banner are all
        // worded in it.
        vm.setLanguage(turkish ? TaviLanguage::tr : TaviLanguage::en);
        // connectedSince and the traffic snapshot are set to survive the end; circuits, streams,
        // countries, selection and leak result are set to be cleared by it.
        const QDateTime since = f.clock.now();
        StudioViewModelProbe::setConnectedSince(vm, since);
        StudioViewModelProbe::setCircuits(vm, {circuit("7")});
        vm.setSelectedCircuitID(QString("7"));
        StudioViewModelProbe::setStreams(vm, {TorStream("12", "SUCCEEDED", "7", "example.org:443")});
        StudioViewModelProbe::setHopCountries(vm, {{"$" + QString(40, 'A'), "de"}});
        StudioViewModelProbe::setLeakCheckResult(vm, leakResult(true, "203.0.113.7"));
        const TorTrafficSnapshot traffic(5000, 600, 2000, 400, since);
        StudioViewModelProbe::setTrafficSnapshot(vm, traffic);
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, switchOn);
        f.proxyGuard.markerPresent = marker;
        // The bridge is marked running so the end has a bridge to stop; stops are counted from
        // this point.
        f.httpBridge.running = true;
        const int bridgeStops = f.httpBridge.stops;

        // Exit code 1 from the supervisor thread, handled at the next processEvents.
        f.supervisor.emitUnexpectedTerminationFromThread(1);
        f.processEvents();

        const QString expectedState = turkish ? "Tor beklenmedik şekilde durdu (çıkış kodu 1)."
                                              : "Tor stopped unexpectedly (exit code 1).";
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError(expectedState));
        // The end stops the bridge exactly once.
        QCOMPARE(f.httpBridge.stops, bridgeStops + 1);
        QCOMPARE(f.proxyGuard.calls.contains("restore"), restores);
        // Every row ends with no marker and the switch shown off, including the rows where no
        // restore ran.
        QVERIFY(!f.proxyGuard.markerPresent);
        QVERIFY(!vm.isSystemSOCKSActive());
        const bool alerted = !banner.isEmpty();
        // An alert is raised exactly when a banner is expected. It carries the exit wording in the
        // current language together with that language.
        QCOMPARE(f.proxyGuard.alerts.size(), alerted ? 1 : 0);
        if (alerted) {
            QCOMPARE(f.proxyGuard.alerts.first().first, turkish ? QString("çıkış kodu 1") : QString("exit code 1"));
            QCOMPARE(f.proxyGuard.alerts.first().second, turkish ? TaviLanguage(TaviLanguage::tr) : TaviLanguage(TaviLanguage::en));
        }
        QCOMPARE(vm.killSwitchAlertBanner().value_or(QString()), banner);
        // The end shows no toast beside the banner.
        QVERIFY(!vm.toastMessage());
        // Nothing on screen says the traffic is protected any more.
        QVERIFY(!vm.leakCheckResult());
        QVERIFY(vm.circuits().isEmpty());
        QVERIFY(vm.streams().isEmpty());
        QVERIFY(!vm.selectedCircuitID());
        QVERIFY(vm.hopCountries().isEmpty());
        // The applied ports are cleared as well, so nothing shown keeps using the dead daemon's
        // ports.
        QVERIFY(!vm.appliedPorts());
        // The rest stays until the next connect or disconnect.
        QCOMPARE(vm.connectedSince(), std::optional<QDateTime>(since));
        QCOMPARE(vm.trafficSnapshot(), traffic);
        // The danger tile, and no more polls.
        const std::optional<TaviLiveActivityTile> tile = readLiveTile(f.liveTilePath());
        QVERIFY(tile);
        QCOMPARE(tile->tone, TaviLiveActivityTile::Tone::danger);
        // After 31.5 s more of virtual time the circuit fetch count is still 1, so telemetry
        // stopped. The control port was never sent a disconnect.
        f.advance(1.5);
        f.advance(30);
        QCOMPARE(f.controlPort.circuits.calls(), 1);
        QVERIFY(f.controlPort.calls.indexOf("disconnect") < 0);
    }

    // A restore that fails keeps the switch on, and the banner says so instead of claiming a
    // restore; no notification claims it either.
    void killSwitchWhoseRestoreFails()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        // The switch reads on and the marker is present, but the guard's restore will fail.
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        f.proxyGuard.markerPresent = true;
        f.proxyGuard.restoreWorks = false;
        // Ends with signal 9, so the banner names the signal.
        f.supervisor.emitUnexpectedTerminationFromThread(TorDaemonExit::signal(9));
        f.processEvents();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError("Tor stopped unexpectedly (signal 9)."));
        // A failed restore leaves the switch on.
        QVERIFY(vm.isSystemSOCKSActive());
        // No alert is raised, since nothing was restored.
        QVERIFY(f.proxyGuard.alerts.isEmpty());
        // The banner warns that the proxy still points at Tor and says how to turn it off.
        QCOMPARE(vm.killSwitchAlertBanner(),
                 std::optional<QString>("Kill-Switch Triggered: Tor exited unexpectedly (signal 9). The GNOME system "
                                        "proxy could not be restored and still points at Tor: apps that follow it stay "
                                        "offline until you switch System Proxy off."));
    }

    // A restore the settings store refuses is tried again after 2, 4, 8... s while this
    // process owns the backup and nothing is connected; once it works, the banner goes.
    void refusedRestoreIsRetriedWithBackoff()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        f.proxyGuard.markerPresent = true;
        f.proxyGuard.restoreWorks = false;
        // A plain int is an exit code, here 9.
        f.supervisor.emitUnexpectedTerminationFromThread(9);
        f.processEvents();
        // The first restore runs as soon as the end is handled.
        QCOMPARE(f.proxyGuard.calls.count("restore"), 1);
        // The first retry waits 2 s: at 1.9 s there is still one call, and at 2.0 s there are two.
        f.advance(1.9);
        QCOMPARE(f.proxyGuard.calls.count("restore"), 1);
        f.advance(0.1);
        QCOMPARE(f.proxyGuard.calls.count("restore"), 2);
        // The next wait is 4 s: at 3.9 s still two calls, at 4.0 s three.
        f.advance(3.9);
        QCOMPARE(f.proxyGuard.calls.count("restore"), 2);
        f.advance(0.1);
        QCOMPARE(f.proxyGuard.calls.count("restore"), 3);
        QVERIFY(vm.isSystemSOCKSActive());
        QVERIFY(vm.killSwitchAlertBanner());

        // The restore now succeeds, and the next retry comes 8 s later as the fourth call.
        f.proxyGuard.restoreWorks = true;
        f.advance(8);
        QCOMPARE(f.proxyGuard.calls.count("restore"), 4);
        // A successful retry turns the switch off, removes the banner and shows the restored
        // toast.
        QVERIFY(!vm.isSystemSOCKSActive());
        QVERIFY(!vm.killSwitchAlertBanner());
        QCOMPARE(toast(vm), QString("GNOME System Proxy restored."));
        // After a success no retry runs, even 600 s later.
        f.advance(600);
        QCOMPARE(f.proxyGuard.calls.count("restore"), 4);
    }

    // A connection switches the proxy itself: no retry runs while one is active, and none
    // touches a backup this process does not own.
    void noRetryWhileConnectedOrForAnotherOwner()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        f.proxyGuard.markerPresent = true;
        f.proxyGuard.restoreWorks = false;
        f.supervisor.emitUnexpectedTerminationFromThread(9);
        f.processEvents();
        // A starting connection stops the retries: in 120 s there is no restore beyond the first.
        StudioViewModelProbe::setConnectionState(vm, state("boot:30"));
        f.advance(120);
        QCOMPARE(f.proxyGuard.calls.count("restore"), 1);

        // Failed again after that connection; meanwhile another process took the backup over.
        StudioViewModelProbe::setConnectionState(vm, state("error"));
        // The disconnect link in the error state, with a restore still owed, tries the restore at
        // once, making the second call.
        vm.handleURLCommand(TorURLCommand::disconnect());
        QCOMPARE(f.proxyGuard.calls.count("restore"), 2);
        // Another live process now owns the backup, so no retry runs for 120 s.
        f.proxyGuard.markerOwnerAlive = true;
        f.advance(120);
        QCOMPARE(f.proxyGuard.calls.count("restore"), 2);
        // The switch reads off here even though restoreWorks is still false.
        QVERIFY(!vm.isSystemSOCKSActive());
    }

    // quillon://disconnect with nothing connected but a restore still owed tries it at once;
    // without one it does nothing.
    void disconnectLinkInTheErrorStateRetriesTheRestore()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        f.proxyGuard.markerPresent = true;
        f.proxyGuard.restoreWorks = false;
        f.supervisor.emitUnexpectedTerminationFromThread(9);
        f.processEvents();
        QCOMPARE(f.proxyGuard.calls.count("restore"), 1);
        // The restore now succeeds, so the disconnect link's attempt clears the owed restore.
        f.proxyGuard.restoreWorks = true;
        vm.handleURLCommand(TorURLCommand::disconnect());
        QCOMPARE(f.proxyGuard.calls.count("restore"), 2);
        QVERIFY(!vm.isSystemSOCKSActive());
        QVERIFY(!vm.killSwitchAlertBanner());
        // The disconnect leaves the error state and its message unchanged.
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError("Tor stopped unexpectedly (exit code 9)."));

        // With nothing owed, a second disconnect calls no restore and changes nothing.
        vm.handleURLCommand(TorURLCommand::disconnect());
        QCOMPARE(f.proxyGuard.calls.count("restore"), 2);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError("Tor stopped unexpectedly (exit code 9)."));
    }

    // A switch still on its way when tor dies counts as switched: the restore follows it.
    void killSwitchDuringASwitchInFlight()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        // The gate holds each guard answer until it is opened, so the enable is still pending when
        // tor ends.
        f.proxyGuard.hold = std::make_shared<StudioFakeGate>();
        vm.toggleSystemSOCKSProxy(true);
        f.supervisor.emitUnexpectedTerminationFromThread(1);
        f.processEvents();
        // The restore is recorded after the pending enable, so it follows it.
        QCOMPARE(f.proxyGuard.calls, QStringList({"enable 9350 -", "restore"}));
        // Opening the gate lets both answers land, the enable first and the restore after it.
        f.proxyGuard.hold->open();
        QVERIFY(!f.proxyGuard.markerPresent);
        QVERIFY(!vm.isSystemSOCKSActive());
        QCOMPARE(f.proxyGuard.alerts.size(), 1);
        QCOMPARE(vm.killSwitchAlertBanner(), std::optional<QString>(kKillSwitchBannerEN));
        QVERIFY(!vm.toastMessage()); // the switch of the lost connection says nothing
    }

    // A success toast still showing goes with the connection; an error toast keeps its time.
    void killSwitchAndAShowingToast_data()
    {
        // isError is the kind of toast shown, and kept says whether it is expected to survive the
        // end.
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("kept");
        QTest::newRow("success toast") << false << false;
        QTest::newRow("error toast") << true << true;
    }
    void killSwitchAndAShowingToast()
    {
        QFETCH(bool, isError);
        QFETCH(bool, kept);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        // Shown 1 s before tor ends.
        vm.showToast("Shown before tor went", isError);
        f.advance(1);
        f.supervisor.emitUnexpectedTerminationFromThread(1);
        f.processEvents();
        // Only the error toast survives the end.
        QCOMPARE(vm.toastMessage(), kept ? std::optional<QString>("Shown before tor went") : std::nullopt);
        // Either way, no toast remains 3 s later.
        f.advance(3);
        QVERIFY(!vm.toastMessage());
    }

    // MARK: HTTP bridge switch

    void bridgeSwitchWhileNotConnectedOnlySaves_data()
    {
        // States with no live connection; the switch may be turned either on or off.
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("enable");
        QTest::newRow("stopped, off") << "stopped" << false;
        QTest::newRow("stopped, on") << "stopped" << true;
        QTest::newRow("bootstrapping, off") << "boot:40" << false;
        QTest::newRow("error, on") << "error" << true;
    }
    void bridgeSwitchWhileNotConnectedOnlySaves()
    {
        QFETCH(QString, connection);
        QFETCH(bool, enable);
        StudioViewModelFixture f;
        TorSettings saved;
        // The opposite value is saved, so setting the switch really changes the setting.
        saved.enableHTTPBridge = !enable;
        f.saveSettings(saved);
        TorStudioViewModel &vm = running(f, connection);
        // The proxy reads on, so any attempt to make it follow the bridge would show up in the
        // guard's record.
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        vm.setHTTPBridgeEnabled(enable);
        QCOMPARE(vm.settings().enableHTTPBridge, enable);
        // The new value reaches the settings store and not only the view model.
        QCOMPARE(f.settingsStore.load().enableHTTPBridge, enable);
        QVERIFY(!vm.toastMessage());
        QVERIFY(f.httpBridge.starts.isEmpty());
        QCOMPARE(f.httpBridge.stops, 0);
        QVERIFY(f.proxyGuard.calls.isEmpty());
    }

    // While connected the bridge runs on the applied ports; a switched proxy follows it.
    void bridgeSwitchWhileConnected_data()
    {
        // guardCall is the one guard call expected, written as "enable", the SOCKS port, and the
        // HTTP port or "-"; an empty text means no call.
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("proxyOn");
        QTest::addColumn<QString>("guardCall");
        QTest::addColumn<QString>("toast");
        QTest::newRow("on") << true << false << "" << "HTTP-to-SOCKS5 Bridge started on 127.0.0.1:8318.";
        // With the proxy switched, turning the bridge on re-enables the proxy with the bridge's
        // port.
        QTest::newRow("on with the proxy switched") << true << true << "enable 9350 8318"
                                                    << "HTTP-to-SOCKS5 Bridge started on 127.0.0.1:8318.";
        QTest::newRow("off") << false << false << "" << "HTTP-to-SOCKS5 Bridge stopped.";
        // Turning the bridge off re-enables the proxy with no HTTP port.
        QTest::newRow("off with the proxy switched") << false << true << "enable 9350 -" << "HTTP-to-SOCKS5 Bridge stopped.";
    }
    void bridgeSwitchWhileConnected()
    {
        QFETCH(bool, enable);
        QFETCH(bool, proxyOn);
        QFETCH(QString, guardCall);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, proxyOn);
        f.proxyGuard.markerPresent = proxyOn;
        vm.setHTTPBridgeEnabled(enable);
        QCOMPARE(f.settingsStore.load().enableHTTPBridge, enable);
        // Starts are recorded as pairs of bridge port and SOCKS port, both taken from the applied
        // ports.
        if (enable)
            QCOMPARE(f.httpBridge.starts, (QList<std::pair<int, int>>{{8318, 9350}}));
        else
            QCOMPARE(f.httpBridge.stops, 1);
        QCOMPARE(f.proxyGuard.calls, guardCall.isEmpty() ? QStringList() : QStringList{guardCall});
        // Following the bridge leaves the switch as it was.
        QCOMPARE(vm.isSystemSOCKSActive(), proxyOn);
        QCOMPARE(::toast(vm), toast);
        QVERIFY(!vm.toastIsError());
        // The published flag follows the bridge's own report.
        f.processEvents();
        QCOMPARE(vm.isHTTPBridgeRunning(), enable);
    }

    // A bridge that cannot listen gives an error toast; the setting stays saved and the proxy is
    // not touched.
    void bridgeStartFailure()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        // The next start throws a listener failure whose text ends up in the toast.
        f.httpBridge.startError = std::make_exception_ptr(HTTPBridgeError::listenerFailed("Address already in use"));
        vm.setHTTPBridgeEnabled(true);
        QCOMPARE(::toast(vm), QString("Failed to start HTTP-to-SOCKS5 bridge: Address already in use"));
        QVERIFY(vm.toastIsError());
        QVERIFY(f.settingsStore.load().enableHTTPBridge);
        // The proxy is not asked to follow a bridge that never started.
        QVERIFY(f.proxyGuard.calls.isEmpty());
        f.processEvents();
        QVERIFY(!vm.isHTTPBridgeRunning());
    }

    // A proxy that cannot follow the bridge is reported; the switch shows what the marker says.
    void proxyFailingToFollowTheBridge_data()
    {
        QTest::addColumn<bool>("markerAfter");
        QTest::newRow("the earlier switch stays") << true;
        QTest::newRow("the guard put the settings back") << false;
    }
    void proxyFailingToFollowTheBridge()
    {
        QFETCH(bool, markerAfter);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        // The marker's state after the failed enable; the switch must then show it.
        f.proxyGuard.markerPresent = markerAfter;
        // The guard's enable throws a command failure while the proxy tries to follow the bridge.
        f.proxyGuard.enableError = std::make_exception_ptr(SystemSOCKSProxyError::commandFailed("gsettings: not writable"));
        vm.setHTTPBridgeEnabled(true);
        QCOMPARE(f.proxyGuard.calls, QStringList{"enable 9350 8318"});
        QCOMPARE(vm.isSystemSOCKSActive(), markerAfter);
        QCOMPARE(::toast(vm), QString("System proxy settings failed: gsettings: not writable"));
        QVERIFY(vm.toastIsError());
        // A proxy failure does not stop the bridge.
        QVERIFY(f.httpBridge.running);
    }

    // MARK: System proxy switch

    void switchOnNeedsAConnection_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("stopped") << "stopped";
        QTest::newRow("bootstrapping") << "boot:40";
        QTest::newRow("reconnecting") << "reconnecting";
        QTest::newRow("error") << "error";
    }
    void switchOnNeedsAConnection()
    {
        QFETCH(QString, connection);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f, connection);
        // Turning the proxy on without a live connection shows an error toast and never reaches
        // the guard.
        vm.toggleSystemSOCKSProxy(true);
        QCOMPARE(::toast(vm), QString("Connect to Tor first before enabling System Proxy."));
        QVERIFY(vm.toastIsError());
        QVERIFY(f.proxyGuard.calls.isEmpty());
        QVERIFY(!vm.isSystemSOCKSActive());
    }

    // The toast names the services the guard switched and the applied ports.
    void switchOn_data()
    {
        // switched is the list of services the guard fake reports, service the active service name
        // expected afterwards, and toast the whole text expected.
        QTest::addColumn<bool>("bridgeRunning");
        QTest::addColumn<QStringList>("switched");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("guardCall");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("toast");
        // With an empty list the expected service is "Wired connection 1", not the "Ethernet" set
        // beforehand.
        QTest::newRow("SOCKS only") << false << QStringList{} << false << "enable 9350 -" << "Wired connection 1"
                                    << "Chrome & desktop app traffic routed via Tor on Wired connection 1 (SOCKS5 :9350).";
        QTest::newRow("with the bridge") << true << QStringList{} << false << "enable 9350 8318" << "Wired connection 1"
                                         << "Chrome & desktop app traffic routed via Tor on Wired connection 1 "
                                            "(SOCKS5 :9350 + HTTP/HTTPS :8318).";
        // With two services the toast lists both, separated by commas, and the active name is the
        // first of them.
        QTest::newRow("two services switched")
            << false << QStringList{"Wi-Fi", "Wired connection 1"} << false << "enable 9350 -" << "Wi-Fi"
            << "Chrome & desktop app traffic routed via Tor on Wi-Fi, Wired connection 1 (SOCKS5 :9350).";
        // The Turkish text puts the service name first.
        QTest::newRow("Turkish") << true << QStringList{} << true << "enable 9350 8318" << "Wired connection 1"
                                 << "Wired connection 1 üzerinden Chrome ve masaüstü uygulama trafiği Tor'a "
                                    "yönlendirildi (SOCKS5 :9350 + HTTP/HTTPS :8318).";
    }
    void switchOn()
    {
        QFETCH(bool, bridgeRunning);
        QFETCH(QStringList, switched);
        QFETCH(bool, turkish);
        QFETCH(QString, guardCall);
        QFETCH(QString, service);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        vm.setLanguage(turkish ? TaviLanguage::tr : TaviLanguage::en);
        f.httpBridge.running = bridgeRunning; // the bridge itself, not the published flag
        f.proxyGuard.switchedServices = switched;
        // This preset name is replaced by the name taken from the guard's answer.
        StudioViewModelProbe::setActiveNetworkServiceName(vm, QString("Ethernet"));
        vm.toggleSystemSOCKSProxy(true);
        QCOMPARE(f.proxyGuard.calls, QStringList{guardCall});
        QVERIFY(vm.isSystemSOCKSActive());
        QCOMPARE(vm.activeNetworkServiceName(), std::optional<QString>(service));
        QCOMPARE(::toast(vm), toast);
        QVERIFY(!vm.toastIsError());
    }

    void switchOnFailure_data()
    {
        QTest::addColumn<bool>("markerAfter");
        // markerAfter is the marker left once the enable fails; the switch must show it.
        QTest::newRow("nothing switched") << false;
        QTest::newRow("an earlier switch stays") << true;
    }
    void switchOnFailure()
    {
        QFETCH(bool, markerAfter);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        f.proxyGuard.markerPresent = markerAfter;
        // The enable throws because the guard finds no active network service.
        f.proxyGuard.enableError = std::make_exception_ptr(SystemSOCKSProxyError::noActiveNetworkService());
        vm.toggleSystemSOCKSProxy(true);
        QCOMPARE(vm.isSystemSOCKSActive(), markerAfter);
        QCOMPARE(::toast(vm), QString("No active system proxy service (GNOME proxy settings) was detected."));
        QVERIFY(vm.toastIsError());
    }

    void switchOff_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("restoreWorks");
        QTest::addColumn<bool>("stillOn");
        QTest::addColumn<QString>("toast");
        // restored and failed are the two possible outcomes of turning the switch off.
        const QString restored = "GNOME System Proxy restored.";
        const QString failed = "Could not restore the GNOME System Proxy settings; they may still point at Tor.";
        QTest::newRow("switched") << "connected" << true << true << false << restored;
        // Turning off still calls restore and reports success when nothing was ever switched, and
        // also while stopped.
        QTest::newRow("never switched") << "connected" << false << true << false << restored;
        QTest::newRow("while stopped") << "stopped" << true << true << false << restored;
        QTest::newRow("restore fails") << "connected" << true << false << true << failed;
    }
    void switchOff()
    {
        QFETCH(QString, connection);
        QFETCH(bool, marker);
        QFETCH(bool, restoreWorks);
        QFETCH(bool, stillOn);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f, connection);
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        f.proxyGuard.markerPresent = marker;
        f.proxyGuard.restoreWorks = restoreWorks;
        vm.toggleSystemSOCKSProxy(false);
        // Turning off always makes exactly one restore call, whatever the marker or the connection
        // state.
        QCOMPARE(f.proxyGuard.calls, QStringList{"restore"});
        QCOMPARE(vm.isSystemSOCKSActive(), stillOn);
        QCOMPARE(::toast(vm), toast);
        // The toast is an error exactly when the switch is still on.
        QCOMPARE(vm.toastIsError(), stillOn);
    }

    // Only the newest switch speaks and sets the switch: the guard answers in call order.
    void newestSwitchWins()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        f.proxyGuard.hold = std::make_shared<StudioFakeGate>();
        // All three toggles wait behind the gate, so none of them has answered yet.
        vm.toggleSystemSOCKSProxy(true);
        vm.toggleSystemSOCKSProxy(false);
        vm.toggleSystemSOCKSProxy(true);
        // The spies are made after the toggles, so they count only the signals sent by the
        // answers.
        QSignalSpy toasts(&vm, &TorStudioViewModel::toastMessageChanged);
        QSignalSpy switches(&vm, &TorStudioViewModel::isSystemSOCKSActiveChanged);
        f.proxyGuard.hold->open();
        // The guard is called once per toggle, in call order.
        QCOMPARE(f.proxyGuard.calls, QStringList({"enable 9350 -", "restore", "enable 9350 -"}));
        // Only the newest answer sets the switch and shows a toast, so each signal fires once.
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(switches.count(), 1);
        QVERIFY(vm.isSystemSOCKSActive());
        QVERIFY(::toast(vm).startsWith("Chrome & desktop app traffic routed via Tor"));
    }

    // MARK: Exit check

    void checkNeedsAConnection_data()
    {
        // silent suppresses the toast; a non-empty expected toast must be an error.
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("toast");
        const QString connectFirst = "Connect to Tor before running an exit IP & DNS check.";
        // A silent check shows nothing but still does not run without a connection.
        QTest::newRow("stopped, silent") << "stopped" << true << "";
        QTest::newRow("stopped") << "stopped" << false << connectFirst;
        QTest::newRow("bootstrapping") << "boot:40" << false << connectFirst;
        QTest::newRow("reconnecting") << "reconnecting" << false << connectFirst;
        QTest::newRow("reconnecting, silent") << "reconnecting" << true << "";
    }
    void checkNeedsAConnection()
    {
        QFETCH(QString, connection);
        QFETCH(bool, silent);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f, connection);
        QSignalSpy checking(&vm, &TorStudioViewModel::isCheckingLeakChanged);
        vm.runLeakCheck(silent);
        QCOMPARE(::toast(vm), toast);
        QCOMPARE(vm.toastIsError(), !toast.isEmpty());
        // No check reaches the verifier, and the checking flag never changes.
        QVERIFY(f.exitVerifier.checks.isEmpty());
        QCOMPARE(checking.count(), 0);
    }

    // The check goes through the bridge only while it reports itself running, on the applied
    // ports, for the exit code as set.
    void checkArguments_data()
    {
        // bridgeSetting is the saved bridge switch, bridgeRunning the running flag of the
        // published bridge statistics, and exitCode the saved exit country.
        QTest::addColumn<bool>("bridgeSetting");
        QTest::addColumn<bool>("bridgeRunning");
        QTest::addColumn<QString>("exitCode");
        QTest::addColumn<bool>("turkish");
        QTest::newRow("through the bridge") << true << true << "DE" << false;
        // With the bridge switched on but not reporting itself running, the check goes over SOCKS.
        QTest::newRow("bridge set but not running: SOCKS") << true << false << "DE" << false;
        QTest::newRow("automatic exit, Turkish") << false << false << "AUTO" << true;
    }
    void checkArguments()
    {
        QFETCH(bool, bridgeSetting);
        QFETCH(bool, bridgeRunning);
        QFETCH(QString, exitCode);
        QFETCH(bool, turkish);
        StudioViewModelFixture f;
        TorSettings settings;
        settings.enableHTTPBridge = bridgeSetting;
        settings.exitCountryCode = exitCode;
        f.saveSettings(settings);
        TorStudioViewModel &vm = running(f);
        vm.setLanguage(turkish ? TaviLanguage::tr : TaviLanguage::en);
        // Sets the published bridge statistics, which is what decides whether the check uses the
        // bridge.
        StudioViewModelProbe::setHTTPBridgeStats(vm, bridgeRunning, 0, 0);
        // A silent check still runs when connected.
        vm.runLeakCheck(true);
        QCOMPARE(f.exitVerifier.checks.size(), 1);
        const TorExitIPVerifier::Check check = f.exitVerifier.checks.first();
        QCOMPARE(check.socksPort, 9350);
        // The bridge port is passed in every row, even when the bridge is not used.
        QCOMPARE(check.httpBridgePort, 8318);
        QCOMPARE(check.useHTTPBridge, bridgeRunning);
        // The check expects the saved exit country, including "AUTO".
        QCOMPARE(check.expectedCountryCode, exitCode);
        QCOMPARE(check.language, turkish ? TaviLanguage(TaviLanguage::tr) : TaviLanguage(TaviLanguage::en));
    }

    void checkVerdict_data()
    {
        // tone is the raw tone expected on the live tile after the verdict.
        QTest::addColumn<bool>("isUsingTor");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("tone");
        QTest::newRow("Tor") << true << false << "Verified Tor Exit IP: 203.0.113.7" << "success";
        QTest::newRow("Tor, silent") << true << true << "" << "success";
        QTest::newRow("not Tor") << false << false << "Warning: Traffic did not exit via Tor!" << "warning";
        QTest::newRow("not Tor, silent") << false << true << "" << "warning";
    }
    void checkVerdict()
    {
        QFETCH(bool, isUsingTor);
        QFETCH(bool, silent);
        QFETCH(QString, toast);
        QFETCH(QString, tone);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        const TorLeakCheckResult result = leakResult(isUsingTor, "203.0.113.7");
        // The result waits behind the returned gate, so the check stays running until the gate
        // opens.
        const auto gate = f.exitVerifier.results.pushHeld(result);
        vm.runLeakCheck(silent);
        // The checking flag is up while the answer is held.
        QVERIFY(vm.isCheckingLeak());
        gate->open();
        QCOMPARE(vm.leakCheckResult(), std::optional<TorLeakCheckResult>(result));
        QVERIFY(!vm.isCheckingLeak());
        QCOMPARE(::toast(vm), toast);
        // The toast is an error only when it is shown and the traffic did not exit via Tor.
        QCOMPARE(vm.toastIsError(), !toast.isEmpty() && !isUsingTor);
        const std::optional<TaviLiveActivityTile> tile = readLiveTile(f.liveTilePath());
        QVERIFY(tile);
        // The tile shows success or warning by the verdict, and its secondary metric ends with the
        // exit IP.
        QCOMPARE(TaviLiveActivityTile::toneToRaw(tile->tone), tone);
        QVERIFY(tile->secondaryMetric->endsWith("203.0.113.7"));
    }

    void failingCheckKeepsThePreviousResult_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("toast");
        QTest::newRow("silent") << true << "";
        // The shown toast carries the verifier's own error text.
        QTest::newRow("shown") << false << "Tor exit check failed: curl: (7) Failed to connect";
    }
    void failingCheckKeepsThePreviousResult()
    {
        QFETCH(bool, silent);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        const TorLeakCheckResult previous = leakResult(true, "198.51.100.3");
        StudioViewModelProbe::setLeakCheckResult(vm, previous);
        // The next check fails with a network error.
        f.exitVerifier.results.pushError(TorExitVerifierError::networkFailure("curl: (7) Failed to connect"));
        vm.runLeakCheck(silent);
        // A failed check keeps the result from before.
        QCOMPARE(vm.leakCheckResult(), std::optional<TorLeakCheckResult>(previous));
        QVERIFY(!vm.isCheckingLeak());
        QCOMPARE(::toast(vm), toast);
        QCOMPARE(vm.toastIsError(), !silent);
        // A failure writes no tile.
        QVERIFY(!QFile::exists(f.liveTilePath()));
    }

    // MARK: Exit check races

    // An older check never lands over a newer one; the flag stays up while any runs.
    void checksFinishingOutOfOrder()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        const TorLeakCheckResult older = leakResult(true, "198.51.100.1");
        const TorLeakCheckResult newer = leakResult(true, "198.51.100.2");
        // Results are handed out in push order, so the first check started gets older and the
        // second gets newer.
        const auto olderGate = f.exitVerifier.results.pushHeld(older);
        const auto newerGate = f.exitVerifier.results.pushHeld(newer);
        // The first check is silent and the second is shown, so any toast must come from the newer
        // check.
        vm.runLeakCheck(true);
        vm.runLeakCheck(false);
        // The newer check lands first; the flag stays up because the older one is still running.
        newerGate->open();
        QCOMPARE(vm.leakCheckResult(), std::optional<TorLeakCheckResult>(newer));
        QVERIFY(vm.isCheckingLeak());
        QCOMPARE(::toast(vm), QString("Verified Tor Exit IP: 198.51.100.2"));
        // The older check finishes later and changes nothing, while the flag now drops.
        olderGate->open();
        QCOMPARE(vm.leakCheckResult(), std::optional<TorLeakCheckResult>(newer));
        QVERIFY(!vm.isCheckingLeak());
        QCOMPARE(::toast(vm), QString("Verified Tor Exit IP: 198.51.100.2"));
    }

    // In order, each lands; the last leaves its result.
    void checksFinishingInOrder()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        // The first result exits via Tor and the second does not, so it is clear which one landed
        // last.
        const auto first = f.exitVerifier.results.pushHeld(leakResult(true, "198.51.100.1"));
        const auto second = f.exitVerifier.results.pushHeld(leakResult(false, "198.51.100.2"));
        vm.runLeakCheck(false);
        vm.runLeakCheck(false);
        // Finishing in order, the first lands and the flag stays up for the second.
        first->open();
        QCOMPARE(vm.leakCheckResult()->exitIP(), QString("198.51.100.1"));
        QVERIFY(vm.isCheckingLeak());
        second->open();
        QCOMPARE(vm.leakCheckResult()->exitIP(), QString("198.51.100.2"));
        QVERIFY(!vm.isCheckingLeak());
        // The toast comes from the last result: the warning.
        QCOMPARE(::toast(vm), QString("Warning: Traffic did not exit via Tor!"));
    }

    // A check answering after its connection ended lands nothing; it stops counting as running
    // when the connection ends.
    void checkAnsweringAfterDisconnectLandsNothing()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        const auto gate = f.exitVerifier.results.pushHeld(leakResult(true, "203.0.113.7"));
        vm.runLeakCheck(false);
        QVERIFY(vm.isCheckingLeak());
        // Moving to a new connection generation and then stopping ends the connection the check
        // belongs to.
        StudioViewModelProbe::advanceConnectionGeneration(vm);
        StudioViewModelProbe::setConnectionState(vm, state("stopped"));
        // The flag drops when the connection ends, before the check has answered.
        QVERIFY(!vm.isCheckingLeak());
        // The spy is made only now, so it counts just what the late answer emits.
        QSignalSpy results(&vm, &TorStudioViewModel::leakCheckResultChanged);
        gate->open();
        // The late answer emits nothing and sets no result, toast or tile.
        QCOMPARE(results.count(), 0);
        QVERIFY(!vm.leakCheckResult());
        QVERIFY(!vm.isCheckingLeak());
        QVERIFY(!vm.toastMessage());
        QVERIFY(!QFile::exists(f.liveTilePath()));
    }

    // A check of the lost connection does not keep the next connection's flag up or land in it.
    void checkOfTheLastConnectionInTheNext()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        const auto old = f.exitVerifier.results.pushHeld(leakResult(true, "198.51.100.1"));
        const auto current = f.exitVerifier.results.pushHeld(leakResult(true, "198.51.100.2"));
        vm.runLeakCheck(true);
        StudioViewModelProbe::advanceConnectionGeneration(vm); // a new connection, still connected
        // A second check is started within the new connection.
        vm.runLeakCheck(true);
        // The current connection's check lands and the flag drops, even though the old check has
        // not answered.
        current->open();
        QCOMPARE(vm.leakCheckResult()->exitIP(), QString("198.51.100.2"));
        QVERIFY(!vm.isCheckingLeak());
        // The old connection's answer neither replaces the result nor raises the flag again.
        old->open();
        QCOMPARE(vm.leakCheckResult()->exitIP(), QString("198.51.100.2"));
        QVERIFY(!vm.isCheckingLeak());
    }

    // The kill switch ends the checks of its connection with it.
    void killSwitchEndsARunningCheck()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = running(f);
        const auto gate = f.exitVerifier.results.pushHeld(leakResult(true, "203.0.113.7"));
        vm.runLeakCheck(false);
        // Tor ends while the check's answer is held.
        f.supervisor.emitUnexpectedTerminationFromThread(1);
        f.processEvents();
        // The end lowers the flag without waiting for the answer.
        QVERIFY(!vm.isCheckingLeak());
        gate->open();
        // The answer, arriving after the end, sets no result and shows no toast; the tile stays at
        // the danger tone written by the end.
        QVERIFY(!vm.leakCheckResult());
        QVERIFY(!vm.toastMessage());
        QCOMPARE(readLiveTile(f.liveTilePath())->tone, TaviLiveActivityTile::Tone::danger);
    }
};

// A QCoreApplication main with no GUI; the queued cross-thread events are delivered by that
// application's event loop.
QTEST_GUILESS_MAIN(TestStudioEngineEvents)
#include "tst_StudioEngineEvents.moc"
