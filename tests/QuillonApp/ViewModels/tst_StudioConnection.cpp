// The Studio view model's connection: connect and its lifecycle (attach, bootstrap polls, going
// live), disconnect, the races between an older connection's tasks and a newer connection, new
// identity, and the suite and URL commands; over recording fakes on virtual time.
#include "StudioConnectionSteps.h"
#include "StudioViewModelFixture.h"
#include "StudioViewModelProbe.h"
#include "TaviSuiteTestFiles.h"

#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Services/HTTPBridgeError.h"
#include "QuillonCore/Services/SystemSOCKSProxyError.h"
#include "QuillonCore/Services/TorDaemonError.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace StudioConnectionSteps;
using StudioTestValues::readLiveTile;

namespace {

// Expected toast when connect finds no tor executable and no Homebrew; effectSeen also takes this
// toast as proof that a connect ran, because a connect without tor launches nothing.
const QString kNotInstalled =
    QStringLiteral("Tor engine is not installed yet. Install it with `sudo apt-get install tor`, then press Re-check.");
// Message of the bootstrapping(5, …) state that connect sets right after launching tor, before any
// poll answers; neverFinished expects it as the "last status" whenever no poll ever gave a
// readable report.
const QString kStarting = QStringLiteral("Starting local Tor daemon...");
// Toast of every disconnect, even one with nothing running; effectSeen and toggleConnection read
// it to tell that a disconnect happened.
const QString kDisconnected = QStringLiteral("Tor tunnel disconnected cleanly.");
// Toast for a new-identity request that is refused, either while the state is not connected or
// during the pause of an earlier request.
const QString kRefused = QStringLiteral("Connect to Tor first to rotate circuits.");
const QString kIdentityReady = QStringLiteral("New Tor identity ready \u2014 fresh 3-hop circuits built.");

// Live toast for the SOCKS port applied at connect. Default settings give 9150, so tests that use
// TorSettings() expect liveToast(9150).
QString liveToast(int socksPort)
{
    return QStringLiteral("Tor 3-hop onion tunnel is live on SOCKS5 :%1.").arg(socksPort);
}

// The tone of the published live tile; none without a tile.
std::optional<TaviLiveActivityTile::Tone> tileTone(const StudioViewModelFixture &f)
{
    // readLiveTile yields nullopt when the tile file is absent, so nullopt here means nothing was
    // published or the tile was removed.
    const std::optional<TaviLiveActivityTile> tile = readLiveTile(f.liveTilePath());
    // Reduces the tile to its tone so tests can compare one field: active while bootstrapping,
    // success when live, danger on failure.
    return tile ? std::optional<TaviLiveActivityTile::Tone>(tile->tone) : std::nullopt;
}

// What a command did, as the fakes and the toast tell: "connect", "disconnect", "newIdentity",
// "refused" (new identity refused) or nothing.
QString effectSeen(StudioViewModelFixture &f, const QString &before)
{
    // The order of the checks matters. Connect is tested first because a connect with tor missing
    // starts nothing and leaves only the not-installed toast.
    const TorStudioViewModel &vm = f.vm();
    // Any recorded supervisor start means a launch happened, whatever toast followed.
    if (!f.supervisor.starts.isEmpty() || vm.toastMessage() == std::optional<QString>(kNotInstalled))
        return "connect";
    if (vm.toastMessage() == std::optional<QString>(kDisconnected))
        return "disconnect";
    if (vm.toastMessage() == std::optional<QString>(kRefused))
        return "refused";
    // Only a new identity moves a connected state to reconnecting. The `before` check keeps a
    // state that was already reconnecting from counting as one.
    if (vm.connectionState().kind() == TorConnectionState::reconnecting && before == "connected")
        return "newIdentity";
    // An empty string stands for "no effect", matching the empty entries in the data tables.
    return QString();
}

} // namespace

// Every test slot builds its own fixture, so no fakes or view model carry over between slots or
// data rows. Time only moves through f.advance on the fixture's virtual clock.
class TestStudioConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. It sets the current language back to
    // English so a row that switched to Turkish cannot change the English texts the next test
    // expects.
    void init() { TaviLanguage::setCurrent(TaviLanguage::en); }

    // MARK: Connect

    // The toast names the way to install tor that this machine offers: Homebrew's button only
    // when brew was found, else the package.
    void connectWithoutTor_data()
    {
        // With `homebrew` true, a brew executable is registered with the fake supervisor, and that
        // switches which install hint the toast gives.
        QTest::addColumn<bool>("homebrew");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no Homebrew") << false << "en" << kNotInstalled;
        // In the Turkish row the apt-get command stays untranslated inside the sentence.
        QTest::newRow("no Homebrew, tr")
            << false << "tr"
            << QStringLiteral("Tor motoru henüz kurulu değil. `sudo apt-get install tor` ile kurun, ardından Kontrol Et'e basın.");
        // With brew found, the hint points at the install button instead of the package command.
        QTest::newRow("Homebrew")
            << true << "en" << QStringLiteral("Tor engine is not installed yet. Click 'Install Tor via Homebrew' to set it up.");
        QTest::newRow("Homebrew, tr")
            << true << "tr"
            << QStringLiteral("Tor motoru henüz kurulu değil. Kurmak için 'Homebrew ile Tor Kur' düğmesine tıklayın.");
    }

    // Without tor, connect stops at missingBinary with an error toast and never starts the
    // supervisor. The kill-switch banner set beforehand survives, unlike in connectValidation.
    void connectWithoutTor()
    {
        QFETCH(bool, homebrew);
        QFETCH(QString, language);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        // Only brew is registered; tor is never installed here, so the view model sees no tor
        // executable.
        if (homebrew)
            f.supervisor.setExecutable(StudioDaemonSupervisor::Executable::homebrew, "/home/linuxbrew/.linuxbrew/bin/brew");
        // make() without installTor or a cookie, so connect cannot get past the binary check.
        TorStudioViewModel &vm = f.make();
        // fromRaw is dereferenced without a check, so every `language` value in the data must
        // parse ("en" and "tr" do).
        vm.setLanguage(*TaviLanguage::fromRaw(language));
        // Set before connect so the last check can prove that a missing-binary connect leaves the
        // banner in place.
        vm.setKillSwitchAlertBanner(QStringLiteral("Kill-Switch Triggered"));
        vm.connect();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeMissingBinary());
        QCOMPARE(vm.toastMessage(), std::optional<QString>(toast));
        QVERIFY(vm.toastIsError());
        QVERIFY(f.supervisor.starts.isEmpty());
        QCOMPARE(vm.killSwitchAlertBanner(), std::optional<QString>("Kill-Switch Triggered"));
    }

    // Equal or out-of-range ports and a malformed exit code stop connect before tor starts; the
    // code is trimmed and upper-cased for the test.
    void connectValidation_data()
    {
        // socks and control become the saved ports; exitCode is stored as written, so the trimming
        // and upper-casing happen inside the view model.
        QTest::addColumn<int>("socks");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("exitCode");
        QTest::addColumn<QString>("error");
        // duplicatePorts takes the list of ports used twice, here just 9150.
        QTest::newRow("SOCKS and control equal")
            << 9150 << 9150 << "AUTO" << TorConfigValidationError::duplicatePorts({9150}).description(TaviLanguage::en);
        // 80 lies below the accepted port range while control 9151 is valid, so only the SOCKS
        // port is named.
        QTest::newRow("SOCKS below the range")
            << 80 << 9151 << "AUTO" << TorConfigValidationError::invalidPort("SOCKS", 80).description(TaviLanguage::en);
        // An empty error means the settings pass: " de\n" is trimmed and upper-cased to "DE", and
        // connect goes on to launch tor.
        QTest::newRow("de with blanks") << 9150 << 9151 << " de\n" << QString();
        // Three letters are rejected even in upper case; the error quotes the code as given.
        QTest::newRow("three letters")
            << 9150 << 9151 << "DEU" << TorConfigValidationError::invalidExitCountryCode("DEU").description(TaviLanguage::en);
    }
    // Runs validation through a real connect: on success it launches tor, on failure it sets the
    // error state and toast before anything starts.
    void connectValidation()
    {
        QFETCH(int, socks);
        QFETCH(int, control);
        QFETCH(QString, exitCode);
        QFETCH(QString, error);
        StudioViewModelFixture f;
        TorSettings settings;
        settings.socksPort = socks;
        settings.controlPort = control;
        settings.exitCountryCode = exitCode;
        TorStudioViewModel &vm = ready(f, settings);
        vm.setKillSwitchAlertBanner(QStringLiteral("Kill-Switch Triggered"));
        vm.connect();
        // Checked before the branch because connect clears the banner in every row, whether
        // validation passes or fails.
        QVERIFY(!vm.killSwitchAlertBanner());
        if (error.isEmpty()) {
            QCOMPARE(f.supervisor.starts.size(), 1);
            // A valid connect always starts with bootstrapping at 5% and the starting message,
            // publishes an active tile, and gives no toast.
            QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(5, kStarting));
            QVERIFY(!vm.toastMessage());
            QCOMPARE(tileTone(f), std::optional<TaviLiveActivityTile::Tone>(TaviLiveActivityTile::Tone::active));
            return;
        }
        // The message must name the offending value: 'DEU' quoted for the country code, else the
        // SOCKS port number ("9150" for the duplicate row, "80" for the range row).
        QVERIFY2(error.contains(exitCode == "DEU" ? "'DEU'" : QString::number(socks)), qPrintable(error));
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError(error));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(error));
        QVERIFY(vm.toastIsError());
        QVERIFY(f.supervisor.starts.isEmpty());
        // A failed validation applies no ports and publishes no tile at all, not even a danger
        // tile.
        QVERIFY(!vm.appliedPorts());
        QVERIFY(!QFile::exists(f.liveTilePath()));
    }

    // Connect passes the saved settings to the supervisor unchanged and freezes the ports for this
    // connection. A later settings reload does not move the bridge, the toast or the applied
    // ports.
    void connectStartsTorWithTheSettingsAndPublishesThePorts()
    {
        StudioViewModelFixture f;
        TorSettings settings;
        settings.socksPort = 9250;
        settings.controlPort = 9251;
        TorStudioViewModel &vm = ready(f, settings);
        QSignalSpy states(&vm, &TorStudioViewModel::connectionStateChanged);
        vm.connect();
        // Exactly one start, with the settings exactly as saved.
        QCOMPARE(f.supervisor.starts, QList<TorSettings>{settings});
        QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(5, kStarting));
        // The applied ports are a snapshot taken at connect from the same settings.
        QCOMPARE(vm.appliedPorts(), std::optional<StudioPorts>(StudioPorts::fromSettings(settings)));
        // The lifecycle attached with the cookie the supervisor named and the control port.
        QCOMPARE(f.controlPort.calls.value(0),
                 QStringLiteral("connect 9251 %1 3").arg(f.supervisor.paths.cookieAuthFile));

        // A settings change meanwhile moves nothing of this connection.
        TorSettings changed = settings;
        // Changes the SOCKS port to 9350 and reloads it from disk while the connection is still
        // bootstrapping.
        changed.socksPort = 9350;
        f.saveSettings(changed);
        vm.reloadSettingsFromDisk();
        // One 100% status is queued, so the first poll after the 0.5 s pause goes live.
        f.controlPort.bootstrapStatuses.push(progress(100));
        f.advance(0.5);
        QVERIFY(vm.isConnected());
        // The bridge pair ends with 9250, the SOCKS port of the connect, not the reloaded 9350.
        QCOMPARE(f.httpBridge.starts, (QList<std::pair<int, int>>{{8118, 9250}}));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(liveToast(9250)));
        // Still 9250 after going live: the reload changed the settings but not the applied ports.
        QCOMPARE(vm.appliedPorts()->socksPort, 9250);
    }

    // A launch that throws ends in the error state with the daemon error's text as an error toast
    // and a danger tile. No attach is tried, and torStartedForConnection stays false until a
    // launch succeeds.
    void launchFailure()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        // The fake's start throws this stored exception until it is cleared.
        f.supervisor.startError = std::make_exception_ptr(TorDaemonError::launchFailed("exec format error"));
        vm.connect();
        const QString text = TorDaemonError::launchFailed("exec format error").description(TaviLanguage::en);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError(text));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(text));
        QVERIFY(vm.toastIsError());
        QVERIFY(!vm.appliedPorts());
        QVERIFY(f.controlPort.calls.isEmpty());
        QCOMPARE(tileTone(f), std::optional<TaviLiveActivityTile::Tone>(TaviLiveActivityTile::Tone::danger));
        // Tor never ran: the hero card does not send the user to its output.
        QVERIFY(!vm.torStartedForConnection());
        // Clearing the error and connecting again shows the flag is set for each connect that
        // launches tor.
        f.supervisor.startError = nullptr;
        vm.connect();
        QVERIFY(vm.torStartedForConnection());
    }

    // MARK: Attach

    // Tor writes its cookie a second after the launch: four pauses of 0.25 s, then the attach.
    void cookieAfterOneSecond()
    {
        // The lifecycle polls for the cookie every 0.25 s and attaches on the first check that
        // finds it; here that happens at exactly 1000 ms of virtual time.
        StudioViewModelFixture f;
        // Tor is installed but no cookie is written, so every check before writeCookie must wait.
        f.installTor();
        TorStudioViewModel &vm = f.make();
        vm.connect();
        // Three pauses add up to 0.75 s, and no connect reaches the control port because the
        // cookie is still absent.
        for (int pause = 1; pause <= 3; ++pause) {
            f.advance(0.25);
            QVERIFY(f.controlPort.calls.isEmpty());
        }
        // Writing the cookie does not attach by itself: the lifecycle sees it only when its
        // current pause ends.
        writeCookie(f);
        QVERIFY(f.controlPort.calls.isEmpty());
        // The fourth pause brings the clock to 1.0 s, and that check finds the cookie and
        // attaches.
        f.advance(0.25);
        QCOMPARE(f.clock.elapsed(), std::chrono::milliseconds(1000));
        // Attached: the telemetry starts, then the bootstrap is polled.
        QCOMPARE(f.controlPort.calls,
                 (QStringList{QStringLiteral("connect 9151 %1 3").arg(f.supervisor.paths.cookieAuthFile),
                              "fetchCircuits", "fetchStreams", "fetchTrafficCounters", "fetchBootstrapStatus"}));
        // No bootstrap status was queued, so the first poll leaves the state where connect put it.
        QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(5, kStarting));
    }

    // Refused 40 times: the error names the control port, tor is stopped, no toast; the last
    // refusal is in the log.
    void fortyRefusals()
    {
        // Attach is tried once right away and then after each 0.3 s pause. After the 40th failure
        // the lifecycle gives up at the next pause end: it stops tor, sets an error naming the
        // control port and logs the last refusal once.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        const TorControlClientError refusal = TorControlClientError::authenticationFailed("server hash mismatch");
        // Every connect to the control port fails with this refusal, with no success queued.
        f.controlPort.connects.setFallbackError(refusal);
        vm.connect();
        // Before each pause the attempt count equals the loop index, so 39 pauses plus the first
        // attempt make 40.
        for (int attempt = 1; attempt < 40; ++attempt) {
            QCOMPARE(f.controlPort.connects.calls(), attempt);
            f.advance(0.3);
        }
        QCOMPARE(f.controlPort.connects.calls(), 40);
        // Still active right after the 40th failure; giving up waits for the following pause to
        // end.
        QVERIFY(vm.isActive());
        const int stops = f.supervisor.stops;
        // This pause ends without a 41st attempt.
        f.advance(0.3);
        QCOMPARE(f.controlPort.connects.calls(), 40);
        // The state's text names only port 9151; the client's own error text goes to the log line
        // checked below.
        QCOMPARE(vm.connectionState(),
                 TorConnectionState::makeError(QStringLiteral("Could not authenticate to Tor ControlPort :9151.")));
        QCOMPARE(f.supervisor.stops, stops + 1);
        QVERIFY(!f.supervisor.isRunning());
        // Unlike a launch failure, giving up on attach shows no toast.
        QVERIFY(!vm.toastMessage());
        QVERIFY(!vm.appliedPorts());
        QCOMPARE(tileTone(f), std::optional<TaviLiveActivityTile::Tone>(TaviLiveActivityTile::Tone::danger));
        // Exactly one lifecycle line, holding the attempt count and the last refusal's
        // description.
        QCOMPARE(f.logLines().filter("lifecycle:"),
                 QStringList{QStringLiteral("lifecycle: Control port :9151 not attached after 40 attempts: ")
                             + refusal.description(TaviLanguage::en)});
    }

    // Tor dies while the lifecycle waits to attach: it ends at its next check and leaves the
    // state to the kill switch.
    void daemonGoneDuringAttach()
    {
        // When the supervisor reports that tor stopped during an attach pause, the lifecycle ends
        // quietly: no more attempts, no state change, no extra stop.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        // The first attempt fails, which puts the lifecycle into its 0.3 s pause.
        f.controlPort.connects.setFallbackError(TorControlClientError::connectionFailed("refused"));
        vm.connect();
        // Marks tor as gone while the lifecycle sleeps, without any termination signal.
        f.supervisor.running = false;
        // The check after the pause sees tor gone and ends; the 60 s that follow prove no retry is
        // scheduled.
        f.advance(0.3);
        f.advance(60);
        QCOMPARE(f.controlPort.connects.calls(), 1);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(5, kStarting));
        // The count is still the single stop start() makes, so the lifecycle did not stop tor
        // again.
        QCOMPARE(f.supervisor.stops, 1); // the one of start()
    }

    // MARK: Bootstrap polls

    void pollsTenFortyFiveHundred()
    {
        // The first poll runs inside connect, right after the attach, and each later one follows a
        // 0.5 s pause. At 100% the connection goes live: connectedSince is set, the bridge starts,
        // telemetry runs and one exit check is made.
        StudioViewModelFixture f;
        TorSettings settings;
        // Proxy switching is off, so going live does not depend on the proxy guard.
        settings.autoEnableSystemSOCKSProxy = false;
        TorStudioViewModel &vm = ready(f, settings);
        // The queued statuses are used one per poll, in order: 10, 45, 100.
        f.controlPort.bootstrapStatuses.push(progress(10));
        f.controlPort.bootstrapStatuses.push(progress(45));
        f.controlPort.bootstrapStatuses.push(progress(100));
        vm.connect();
        // Without advancing time the state already shows 10%, and the tile's metric shows "10%",
        // proving the first poll is synchronous within connect.
        QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(10, "Loading 10"));
        QCOMPARE(readLiveTile(f.liveTilePath())->primaryMetric, "10%");
        f.advance(0.5);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(45, "Loading 45"));
        // connectedSince is set only when the connection goes live, never while bootstrapping.
        QVERIFY(!vm.connectedSince());
        f.advance(0.5);
        QVERIFY(vm.isConnected());
        // Set to the virtual clock's time of going live, 1.0 s after connect.
        QCOMPARE(vm.connectedSince(), std::optional<QDateTime>(f.clock.now()));
        // Three polls, one per status; polling stops at 100.
        QCOMPARE(f.controlPort.calls.count("fetchBootstrapStatus"), 3);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(liveToast(9150)));
        QVERIFY(!vm.toastIsError());
        QCOMPARE(f.httpBridge.starts.size(), 1);
        // Live: the tile, telemetry polling and a quiet exit check.
        QCOMPARE(tileTone(f), std::optional<TaviLiveActivityTile::Tone>(TaviLiveActivityTile::Tone::success));
        QVERIFY(f.controlPort.calls.contains("fetchCircuits"));
        QCOMPARE(f.exitVerifier.checks.size(), 1);
    }

    // Never 100 (or nothing readable): after the 180th poll the connection is not live but in
    // error, with tor's last report; tor is stopped, the bridge and the proxy are left alone.
    void neverFinished_data()
    {
        // `answer` picks how the fake answers polls; `message` is the expected error with the last
        // status seen.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        // A fallback of 42 makes every poll report 42%, so the last status is 42% with its
        // message.
        QTest::newRow("stuck at 42") << "42" << "Tor did not finish bootstrapping (last status: 42%, Loading 42).";
        // Nothing queued and no fallback: no poll yields a status, so the last one is the 5% that
        // connect set.
        QTest::newRow("no status") << "none" << "Tor did not finish bootstrapping (last status: 5%, " + kStarting + ").";
        // Every poll throws a timeout, which likewise leaves the initial 5% status.
        QTest::newRow("every poll fails") << "fail" << "Tor did not finish bootstrapping (last status: 5%, " + kStarting + ").";
        // Tor's own output reports 20% once; failed polls after it do not replace it, so 20% is
        // the last status.
        QTest::newRow("tor's own output, polls fail")
            << "output" << "Tor did not finish bootstrapping (last status: 20%, Loading 20).";
    }
    // After 180 polls without 100%, the next pause end turns the state into an error. That stops
    // tor and ends every task of the connection, and it never starts the bridge, the proxy or the
    // exit check.
    void neverFinished()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        StudioViewModelFixture f;
        TorSettings settings;
        // Proxy switching is on to show the switch is never attempted for a connection that never
        // went live.
        settings.autoEnableSystemSOCKSProxy = true;
        TorStudioViewModel &vm = ready(f, settings);
        if (answer == "42")
            f.controlPort.bootstrapStatuses.setFallback(progress(42));
        else if (answer == "fail" || answer == "output")
            f.controlPort.bootstrapStatuses.setFallbackError(TorControlClientError::timeout());
        vm.connect();
        if (answer == "output") {
            // Emitted from another thread, so it arrives as a queued signal; processEvents
            // delivers it before any poll pause ends.
            f.supervisor.emitBootstrapFromThread(20, "Loading 20");
            f.processEvents();
        }
        // The first poll is part of connect, so 179 pauses give polls 2 to 180.
        for (int poll = 1; poll < 180; ++poll)
            f.advance(0.5);
        QCOMPARE(f.controlPort.bootstrapStatuses.calls(), 180);
        // Still bootstrapping right after the 180th poll, because giving up waits for the next
        // pause to end.
        QVERIFY(vm.connectionState().isBootstrapping());
        f.advance(0.5);
        // That pause ends with no 181st poll.
        QCOMPARE(f.controlPort.bootstrapStatuses.calls(), 180);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError(message));
        QVERIFY(!vm.connectedSince());
        QCOMPARE(f.supervisor.stops, 2); // the one of start(), and tor stopped
        QVERIFY(!f.supervisor.isRunning());
        QVERIFY(f.httpBridge.starts.isEmpty());
        QVERIFY(f.proxyGuard.calls.filter("enable").isEmpty());
        QVERIFY(f.exitVerifier.checks.isEmpty());
        QVERIFY(!vm.toastMessage());
        QCOMPARE(tileTone(f), std::optional<TaviLiveActivityTile::Tone>(TaviLiveActivityTile::Tone::danger));
        QVERIFY(!vm.appliedPorts());
        // Nothing of it goes on.
        const int calls = f.controlPort.calls.size();
        f.advance(30);
        QCOMPARE(f.controlPort.calls.size(), calls);
        QCOMPARE(f.clock.pendingSleeps(), 0);
    }

    // Connected is set by tor's own output during a pause: the next poll goes live at once and
    // keeps that time.
    void connectedDuringAPause()
    {
        // If the state turns connected during a poll pause, the lifecycle goes live at the pause
        // end without polling again. It keeps the connectedSince already set, but still gives the
        // live toast.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        // A single 60% status is queued, so connect's poll leaves the lifecycle waiting in its
        // pause.
        f.controlPort.bootstrapStatuses.push(progress(60));
        vm.connect();
        // Seven seconds before now, so the check below can tell a kept time from a time taken at
        // going live.
        const QDateTime since = f.clock.now().addSecs(-7);
        // The probe sets the state from outside, as tor's own output would.
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
        StudioViewModelProbe::setConnectedSince(vm, since);
        f.advance(0.5);
        // Still one poll: the connected state ended polling.
        QCOMPARE(f.controlPort.bootstrapStatuses.calls(), 1);
        QCOMPARE(vm.connectedSince(), std::optional<QDateTime>(since));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(liveToast(9150)));
    }

    // A failure while going live stays the toast shown: the bridge's port taken, the proxy
    // switch refused, or both; the connection is live all the same.
    void failureWhileGoingLive_data()
    {
        // bridgeFails and proxyFails make the fakes throw; proxyOn enables the automatic switch;
        // toast is the message expected to remain.
        QTest::addColumn<bool>("bridgeFails");
        QTest::addColumn<bool>("proxyOn");
        QTest::addColumn<bool>("proxyFails");
        QTest::addColumn<QString>("toast");
        const QString bridge = HTTPBridgeError::listenerFailed("Address already in use").description(TaviLanguage::en);
        const QString proxy = SystemSOCKSProxyError::noActiveNetworkService().description(TaviLanguage::en);
        // The bridge error stays the toast even when the proxy switch after it succeeds.
        QTest::newRow("bridge port taken") << true << false << false << bridge;
        QTest::newRow("bridge port taken, proxy switched") << true << true << false << bridge;
        // The proxy step runs after the bridge, so its error is the toast that remains when both
        // fail.
        QTest::newRow("proxy refused") << false << true << true << proxy;
        QTest::newRow("both") << true << true << true << proxy;
        // With no failure the normal live toast is shown and is not an error.
        QTest::newRow("neither") << false << true << false << liveToast(9150);
    }
    void failureWhileGoingLive()
    {
        QFETCH(bool, bridgeFails);
        QFETCH(bool, proxyOn);
        QFETCH(bool, proxyFails);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        TorSettings settings;
        settings.autoEnableSystemSOCKSProxy = proxyOn;
        TorStudioViewModel &vm = ready(f, settings);
        if (bridgeFails)
            f.httpBridge.startError = std::make_exception_ptr(HTTPBridgeError::listenerFailed("Address already in use"));
        if (proxyFails)
            f.proxyGuard.enableError = std::make_exception_ptr(SystemSOCKSProxyError::noActiveNetworkService());
        QVERIFY(connectFully(f));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(toast));
        // An error toast only when some step failed; the connection counts as live either way.
        QCOMPARE(vm.toastIsError(), bridgeFails || proxyFails);
        QVERIFY(vm.isConnected());
        if (proxyOn)
            QCOMPARE(f.proxyGuard.calls.filter("enable"),
                     QStringList{bridgeFails ? QStringLiteral("enable 9150 -") : QStringLiteral("enable 9150 8118")});
        // The switch counts as active only when it was both requested and accepted.
        QCOMPARE(vm.isSystemSOCKSActive(), proxyOn && !proxyFails);
        // A failure while going live still publishes the success tile.
        QCOMPARE(tileTone(f), std::optional<TaviLiveActivityTile::Tone>(TaviLiveActivityTile::Tone::success));
    }

    // MARK: Disconnect

    void disconnectWhileBootstrapping()
    {
        // Disconnect during bootstrap tears everything down at once: the control connection
        // closes, tor stops, the bridge stops and the tile file is removed. The lifecycle's
        // pending pause then ends without another poll.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        // Every poll returns 30%, so this connection would never go live.
        f.controlPort.bootstrapStatuses.setFallback(progress(30));
        vm.connect();
        QCOMPARE(vm.connectionState().progress(), 30);
        QCOMPARE(tileTone(f), std::optional<TaviLiveActivityTile::Tone>(TaviLiveActivityTile::Tone::active));
        const int polls = f.controlPort.bootstrapStatuses.calls();
        vm.disconnect();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeStopped());
        QCOMPARE(f.controlPort.calls.last(), "disconnect");
        QVERIFY(!f.supervisor.isRunning());
        // Disconnect stops the bridge even though it was never started here.
        QCOMPARE(f.httpBridge.stops, 1);
        // The tile file is deleted, not rewritten with a stopped tone.
        QVERIFY(!QFile::exists(f.liveTilePath()));
        QVERIFY(!vm.appliedPorts());
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kDisconnected));
        QVERIFY(!vm.toastIsError());
        // The lifecycle ends at its next check.
        f.advance(10);
        QCOMPARE(f.controlPort.bootstrapStatuses.calls(), polls);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeStopped());
    }

    void disconnectClearsTheConnection()
    {
        // Disconnect clears every per-connection value that telemetry would fill: circuits, the
        // selected circuit, streams, the leak check and the hop countries.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        QVERIFY(connectFully(f));
        // Circuit "7" is added so that selecting ID "7" below refers to a circuit that exists.
        TorCircuit circuit("7", "BUILT", {}, "GENERAL", std::nullopt);
        StudioViewModelProbe::setCircuits(vm, {circuit});
        vm.setSelectedCircuitID(QStringLiteral("7"));
        StudioViewModelProbe::setStreams(vm, {TorStream("1", "SUCCEEDED", "7", "example.org:443")});
        StudioViewModelProbe::setLeakCheckResult(vm, StudioTestValues::leakResult(true, "198.51.100.7"));
        StudioViewModelProbe::setHopCountries(vm, {{"$7", "de"}});
        vm.disconnect();
        QVERIFY(!vm.connectedSince());
        QVERIFY(vm.circuits().isEmpty());
        QVERIFY(!vm.selectedCircuitID());
        QVERIFY(vm.streams().isEmpty());
        QVERIFY(!vm.leakCheckResult());
        QVERIFY(vm.hopCountries().isEmpty());
        QCOMPARE(f.httpBridge.stops, 1);
    }

    // The proxy is restored on the guard's worker; the switch follows the marker once it has.
    void disconnectRestoresTheSystemProxy()
    {
        // With the guard's marker present and the switch reported on, disconnect makes exactly one
        // restore call. The switch turns off once the restore has removed the marker.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        f.proxyGuard.markerPresent = true;
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        // Clears earlier guard calls so that only disconnect's calls remain to compare.
        f.proxyGuard.calls.clear();
        vm.disconnect();
        QCOMPARE(f.proxyGuard.calls, QStringList{"restore"});
        QVERIFY(!vm.isSystemSOCKSActive());
        QVERIFY(!f.proxyGuard.markerPresent);
    }

    // A proxy switch on its way is pending, never off or on: from connect (automatic switch on)
    // until the guard has switched, and from disconnect until it has restored.
    void proxySwitchOnItsWayIsPending()
    {
        // systemProxyPending is true from connect until the guard finishes enabling, and false
        // from disconnect until it finishes restoring; at other times it is nullopt. The guard's
        // calls are held on gates so each window can be observed.
        StudioViewModelFixture f;
        TorSettings settings;
        settings.autoEnableSystemSOCKSProxy = true;
        TorStudioViewModel &vm = ready(f, settings);
        QSignalSpy changes(&vm, &TorStudioViewModel::systemProxyPendingChanged);
        // While the gate is closed, every guard call waits. The shared pointer is both stored in
        // the fake and kept here to open the gate later.
        const auto gate = f.proxyGuard.hold = std::make_shared<StudioFakeGate>();
        f.controlPort.bootstrapStatuses.push(progress(40));
        f.controlPort.bootstrapStatuses.push(progress(100));
        vm.connect();
        QVERIFY(vm.connectionState().isBootstrapping());
        // Pending is already true while bootstrapping, before the guard has been called; the
        // property read shows the Qt property reports the same value.
        QCOMPARE(vm.systemProxyPending(), std::optional<bool>(true));
        QCOMPARE(vm.property("systemProxyPending").value<std::optional<bool>>(), std::optional<bool>(true));
        // The next poll reaches 100: the connection goes live and the enable call starts but is
        // held.
        f.advance(0.5);
        QVERIFY(vm.isConnected());
        QCOMPARE(f.proxyGuard.calls.filter("enable").size(), 1);
        QCOMPARE(vm.systemProxyPending(), std::optional<bool>(true));
        QVERIFY(!vm.isSystemSOCKSActive());
        // Opening the gate lets the enable finish; processEvents delivers its result to the view
        // model.
        gate->open();
        f.processEvents();
        QVERIFY(vm.isSystemSOCKSActive());
        QCOMPARE(vm.systemProxyPending(), std::nullopt);
        QCOMPARE(changes.count(), 2); // on at connect, none once switched

        // A fresh gate, because the first one is open; the restore called by disconnect will be
        // held on this one.
        const auto restoreGate = f.proxyGuard.hold = std::make_shared<StudioFakeGate>();
        vm.disconnect();
        // Pending is false while the restore is held, and the switch is still reported as on.
        QCOMPARE(vm.systemProxyPending(), std::optional<bool>(false));
        QCOMPARE(vm.property("systemProxyPending").value<std::optional<bool>>(), std::optional<bool>(false));
        QVERIFY(vm.isSystemSOCKSActive());
        restoreGate->open();
        f.processEvents();
        QVERIFY(!vm.isSystemSOCKSActive());
        QCOMPARE(vm.systemProxyPending(), std::nullopt);

        // Without the automatic switch, and with nothing switched, nothing is ever pending.
        TorSettings manual;
        // A second fixture with the automatic switch off: connecting and disconnecting with
        // nothing switched must never emit a pending change.
        manual.autoEnableSystemSOCKSProxy = false;
        StudioViewModelFixture g;
        TorStudioViewModel &other = ready(g, manual);
        QSignalSpy otherChanges(&other, &TorStudioViewModel::systemProxyPendingChanged);
        QVERIFY(connectFully(g));
        other.disconnect();
        g.processEvents();
        QCOMPARE(otherChanges.count(), 0);
    }

    // A tor that dies before the automatic switch started leaves nothing pending.
    void pendingSwitchEndsWithTheConnection()
    {
        // When tor terminates unexpectedly before the automatic switch was attempted, the pending
        // flag set by connect goes back to nullopt.
        StudioViewModelFixture f;
        TorSettings settings;
        settings.autoEnableSystemSOCKSProxy = true;
        TorStudioViewModel &vm = ready(f, settings);
        // Every poll reports 40%, so the connection never goes live and the guard is never asked
        // to enable.
        f.controlPort.bootstrapStatuses.setFallback(progress(40));
        vm.connect();
        QCOMPARE(vm.systemProxyPending(), std::optional<bool>(true));
        // Exit code 1 is reported from another thread; processEvents delivers it.
        f.supervisor.emitUnexpectedTerminationFromThread(1);
        f.processEvents();
        QCOMPARE(vm.systemProxyPending(), std::nullopt);
    }

    // A restore the settings store refuses is not a clean disconnect: the error toast, a lasting
    // banner that says why, the switch still on, and another try 2 s later.
    void disconnectWhoseRestoreIsRefused_data()
    {
        // toast is the short error toast; banner is the lasting explanation that stays until a
        // retried restore succeeds.
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("banner");
        // The refusal reason comes from the guard's error and is inserted into the banner.
        QTest::newRow("English") << false << "Could not restore the GNOME System Proxy settings; they may still point at Tor."
                                 << "Could not restore the GNOME proxy settings: the settings store refused the change. They "
                                    "still point at Tor, so apps that follow them stay offline; Quillon keeps trying to "
                                    "restore them.";
        // The inserted reason stays in English inside the Turkish banner, so it is passed through
        // without translation.
        QTest::newRow("Turkish") << true << "GNOME Sistem Proxy ayarları geri yüklenemedi; hâlâ Tor'a yönlendiriyor olabilir."
                                 << "GNOME vekil ayarları geri yüklenemedi: the settings store refused the change. Ayarlar "
                                    "hâlâ Tor'u gösteriyor, bu yüzden onları izleyen uygulamalar çevrimdışı kalır; Quillon "
                                    "geri yüklemeyi denemeye devam ediyor.";
    }
    // A refused restore leaves the switch reported on, with an error toast and a banner. A retry
    // after 2 s restores the proxy and clears the banner.
    void disconnectWhoseRestoreIsRefused()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, toast);
        QFETCH(QString, banner);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        vm.setLanguage(turkish ? TaviLanguage::tr : TaviLanguage::en);
        f.proxyGuard.markerPresent = true;
        // The fake refuses every restore until this flag is set back.
        f.proxyGuard.restoreWorks = false;
        StudioViewModelProbe::setIsSystemSOCKSActive(vm, true);
        f.proxyGuard.calls.clear();
        vm.disconnect();
        QCOMPARE(vm.toastMessage(), std::optional<QString>(toast));
        QVERIFY(vm.toastIsError());
        QCOMPARE(vm.killSwitchAlertBanner(), std::optional<QString>(banner));
        QVERIFY(vm.isSystemSOCKSActive());
        // Lets the next attempt succeed; the retry fires when the 2 s of virtual time have passed.
        f.proxyGuard.restoreWorks = true;
        f.advance(2);
        // Exactly two restores: the refused one and the retry.
        QCOMPARE(f.proxyGuard.calls, QStringList({"restore", "restore"}));
        QVERIFY(!vm.isSystemSOCKSActive());
        QVERIFY(!vm.killSwitchAlertBanner());
        // Sets the view model's own language back to English to match the language set by init.
        vm.setLanguage(TaviLanguage::en);
    }

    // Tor was removed meanwhile: disconnect ends in missingBinary.
    void disconnectWithTorGone()
    {
        // The tor executable is removed after connect, so disconnect ends in missingBinary instead
        // of stopped, but still gives the clean-disconnect toast.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        vm.connect();
        // A nullopt path unregisters tor, and the view model's binary path is then empty as well.
        f.supervisor.setExecutable(StudioDaemonSupervisor::Executable::tor, std::nullopt);
        vm.disconnect();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeMissingBinary());
        QVERIFY(!vm.torBinaryPath());
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kDisconnected));
    }

    // Disconnect with no connection still runs each teardown step exactly once and gives the
    // clean-disconnect toast.
    void disconnectWhenNothingRuns()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        vm.disconnect();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeStopped());
        QCOMPARE(f.supervisor.stops, 1);
        QCOMPARE(f.httpBridge.stops, 1);
        QCOMPARE(f.controlPort.disconnects, 1);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kDisconnected));
    }

    // before is a string read by StudioTestValues::state; connects says whether toggle should
    // start tor.
    void toggleConnection_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("connects");
        QTest::newRow("stopped") << "stopped" << true;
        QTest::newRow("error") << "error" << true;
        // Bootstrapping, connected and reconnecting all count as active, so toggle disconnects.
        QTest::newRow("bootstrapping") << "boot:40" << false;
        QTest::newRow("connected") << "connected" << false;
        QTest::newRow("reconnecting") << "reconnecting" << false;
    }
    // Toggle connects from stopped or error and otherwise disconnects; the toast tells which one
    // ran.
    void toggleConnection()
    {
        QFETCH(QString, before);
        QFETCH(bool, connects);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        StudioViewModelProbe::setConnectionState(vm, state(before));
        vm.toggleConnection();
        QCOMPARE(f.supervisor.starts.size(), connects ? 1 : 0);
        // ready() installed tor and the cookie, so a toggle that connects launches tor and shows
        // no toast.
        QCOMPARE(vm.toastMessage(), connects ? std::optional<QString>() : std::optional<QString>(kDisconnected));
    }

    // MARK: Races

    // Disconnect, then connect, while a task of the first connection waits: once it resumes it
    // touches nothing of the second (no stop, no close, no state, no toast), and one tor runs.
    void olderTaskAfterReconnect_data()
    {
        // Each row names where a task of the first connection is held when that connection is
        // replaced.
        QTest::addColumn<QString>("await");
        QTest::newRow("attach") << "attach";
        QTest::newRow("bootstrap poll") << "poll";
        QTest::newRow("pause between polls") << "pause";
        QTest::newRow("going live, proxy switch") << "going live";
        QTest::newRow("new-identity signal") << "newnym";
        QTest::newRow("new-identity pause") << "newnym pause";
        QTest::newRow("between SETCONF and NEWNYM") << "setconf";
        QTest::newRow("exit switch pause") << "exit pause";
        QTest::newRow("installation") << "install";
    }
    // The first connection's task is left waiting at a gate or in a pause, and a second connection
    // is made. When the task resumes, every counter, the state, the toast, the tile and the log
    // must be unchanged.
    void olderTaskAfterReconnect()
    {
        QFETCH(QString, await);
        StudioViewModelFixture f;
        TorSettings settings;
        // The automatic switch is on only in the going-live row, where the guard's enable is the
        // held call.
        settings.autoEnableSystemSOCKSProxy = await == "going live";
        TorStudioViewModel &vm = ready(f, settings);
        // Rows without a gate wait in a timed pause and resume when the clock advances.
        std::shared_ptr<StudioFakeGate> gate;
        if (await == "going live") {
            gate = f.proxyGuard.hold = std::make_shared<StudioFakeGate>();
            f.controlPort.bootstrapStatuses.push(progress(100));
            vm.connect();
            // Live, but the live toast comes only after the held proxy step.
            QVERIFY(vm.isConnected());
            QVERIFY(f.proxyGuard.calls.contains("enable 9150 8118"));
            QVERIFY(!vm.toastMessage());
        } else if (await == "attach") {
            // The first attach attempt is held.
            gate = f.controlPort.connects.pushHeld(StudioFakeDone());
            vm.connect();
        } else if (await == "poll") {
            // The first bootstrap poll is held, and it would report 100.
            gate = f.controlPort.bootstrapStatuses.pushHeld(progress(100));
            vm.connect();
        } else if (await == "pause") {
            // A single 20% status is queued, so the lifecycle waits in its 0.5 s poll pause.
            f.controlPort.bootstrapStatuses.push(progress(20));
            vm.connect();
        } else if (await == "install") {
            QVERIFY(connectFully(f));
            // The installation is held after a full connect, so it outlives the disconnect.
            gate = f.supervisor.installs.pushHeld("/home/linuxbrew/.linuxbrew/bin/tor");
            vm.installTorViaHomebrew();
        } else {
            QVERIFY(connectFully(f));
            if (await == "newnym") {
                gate = f.controlPort.newIdentities.pushHeld(StudioFakeDone());
                vm.requestNewIdentity();
            } else if (await == "newnym pause") {
                // NEWNYM answers at once, so the task waits in its 0.9 s pause.
                vm.requestNewIdentity();
            } else if (await == "setconf") {
                // The exit-country SETCONF is held, before the NEWNYM that follows it.
                gate = f.controlPort.exitCountries.pushHeld(StudioFakeDone());
                vm.selectExitCountry("NL");
            } else {
                // The exit switch completes its calls and waits in its pause.
                vm.selectExitCountry("NL");
            }
        }
        // Lets each held call actually start before the disconnect.
        f.processEvents();

        vm.disconnect();
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kDisconnected));
        // The second connection's polls return 50%, a state that is easy to tell apart from
        // anything an older task would set.
        f.controlPort.bootstrapStatuses.setFallback(progress(50));
        vm.connect();
        // The launch counter is 2, so the second connect launched its own tor.
        QCOMPARE(f.supervisor.launch, quint64(2));
        // Snapshots of every counter an older task could still touch.
        const int stops = f.supervisor.stops;
        const int bridgeStops = f.httpBridge.stops;
        const int closes = f.controlPort.disconnects;
        const int newnyms = f.controlPort.newIdentities.calls();
        const QStringList logged = f.logLines();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(50, "Loading 50"));

        if (gate)
            gate->open();
        // One second is longer than the 0.9 s new-identity pause and the 0.5 s poll pause, so
        // every older task resumes.
        f.advance(1.0); // past every pause of the older tasks

        QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(50, "Loading 50"));
        QVERIFY(!vm.connectedSince());
        QVERIFY(!vm.isSystemSOCKSActive());
        QCOMPARE(tileTone(f), std::optional<TaviLiveActivityTile::Tone>(TaviLiveActivityTile::Tone::active));
        QCOMPARE(f.supervisor.stops, stops);
        QVERIFY(f.supervisor.isRunning());
        QCOMPARE(f.supervisor.launch, quint64(2));
        QCOMPARE(f.httpBridge.stops, bridgeStops);
        QCOMPARE(f.controlPort.disconnects, closes);
        QCOMPARE(f.controlPort.newIdentities.calls(), newnyms);
        if (await == "install") {
            // The installation is no task of the connection: it ends as its own, leaving the
            // connection as it is.
            QCOMPARE(vm.toastMessage(),
                     std::optional<QString>("Tor installed at /home/linuxbrew/.linuxbrew/bin/tor. Ready to connect!"));
            QCOMPARE(vm.torBinaryPath(), std::optional<QString>("/home/linuxbrew/.linuxbrew/bin/tor"));
        } else {
            QCOMPARE(vm.toastMessage(), std::optional<QString>(kDisconnected));
        }
        // The older tasks added no log line when they resumed.
        QCOMPARE(f.logLines(), logged);
    }

    // MARK: New identity

    void newIdentityRefusedUnlessConnected_data()
    {
        // Every state except connected; each must refuse the request.
        QTest::addColumn<QString>("before");
        QTest::newRow("stopped") << "stopped";
        QTest::newRow("bootstrapping") << "boot:40";
        QTest::newRow("reconnecting") << "reconnecting";
        QTest::newRow("error") << "error";
        QTest::newRow("tor missing") << "missing";
    }
    // A refused request leaves the state unchanged, shows an error toast and sends no NEWNYM.
    void newIdentityRefusedUnlessConnected()
    {
        QFETCH(QString, before);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        StudioViewModelProbe::setConnectionState(vm, state(before));
        vm.requestNewIdentity();
        QCOMPARE(vm.connectionState(), state(before));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kRefused));
        QVERIFY(vm.toastIsError());
        QCOMPARE(f.controlPort.newIdentities.calls(), 0);
    }

    // NEWNYM switches to reconnecting and clears the leak result. After a 0.9 s pause the circuits
    // are fetched again, an exit check runs, and the connection is connected again with its
    // original connectedSince.
    void newIdentity()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        QVERIFY(connectFully(f));
        const QDateTime since = *vm.connectedSince();
        StudioViewModelProbe::setLeakCheckResult(vm, StudioTestValues::leakResult(true, "198.51.100.7"));
        // The exit-check count after connect, so the new identity's check shows as exactly one
        // more.
        const int checks = f.exitVerifier.checks.size();
        const TorCircuit fresh("9", "BUILT", {}, "GENERAL", std::nullopt);

        vm.requestNewIdentity();
        // The second request comes during the pause, so it gets the refusal toast and sends
        // nothing.
        vm.requestNewIdentity(); // during the pause: refused, no second signal
        QCOMPARE(f.controlPort.newIdentities.calls(), 1);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kRefused));
        QCOMPARE(vm.connectionState(), TorConnectionState::makeReconnecting());
        QVERIFY(!vm.leakCheckResult());
        QCOMPARE(f.logLines().filter("circuit:"), QStringList{"circuit: Sent SIGNAL NEWNYM to Tor ControlPort"});

        // At 0.89 s the pause has not yet ended.
        f.advance(0.89);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeReconnecting());
        // Set just before the pause ends, so the refresh after it returns the fresh circuit.
        f.controlPort.circuits.setFallback({fresh});
        // At 0.90 s the pause ends: circuits, exit check and connected state all follow in this
        // one step.
        f.advance(0.01);
        QCOMPARE(vm.circuits(), QList<TorCircuit>{fresh});
        QCOMPARE(f.exitVerifier.checks.size(), checks + 1);
        QVERIFY(vm.isConnected());
        QCOMPARE(vm.connectedSince(), std::optional<QDateTime>(since));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(kIdentityReady));
        QVERIFY(!vm.toastIsError());
    }

    void newIdentityInTurkish()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        QVERIFY(connectFully(f));
        vm.setLanguage(TaviLanguage::tr);
        vm.requestNewIdentity();
        // Exactly the new-identity pause, after which the toast appears in the current language.
        f.advance(0.9);
        QCOMPARE(vm.toastMessage(),
                 std::optional<QString>(QStringLiteral("Yeni Tor kimliği hazır \u2014 taze 3 düğümlü devreler kuruldu.")));
        vm.setLanguage(TaviLanguage::en);
    }

    // Tor refuses NEWNYM: connected again at once, the client's text in the toast, the old
    // result kept, nothing logged.
    void newIdentityRefusedByTor()
    {
        // If tor answers NEWNYM with an error, the connection is connected again without waiting
        // and the toast has the "Could not rotate identity" prefix. The leak result is kept,
        // unlike on success, and no circuit line is logged.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        QVERIFY(connectFully(f));
        const TorLeakCheckResult result = StudioTestValues::leakResult(true, "198.51.100.7");
        StudioViewModelProbe::setLeakCheckResult(vm, result);
        const TorControlClientError refusal = TorControlClientError::commandFailed(552, "Unrecognized signal");
        // Only the next NEWNYM fails.
        f.controlPort.newIdentities.pushError(refusal);
        vm.requestNewIdentity();
        QVERIFY(vm.isConnected());
        QCOMPARE(vm.toastMessage(),
                 std::optional<QString>(QStringLiteral("Could not rotate identity: ") + refusal.description(TaviLanguage::en)));
        QVERIFY(vm.toastIsError());
        QCOMPARE(vm.leakCheckResult(), std::optional<TorLeakCheckResult>(result));
        QVERIFY(f.logLines().filter("circuit:").isEmpty());
    }

    // The state moved on during the pause (tor's own output, say): the task leaves it alone.
    void newIdentityLeavesAStateItDidNotSet()
    {
        // If the state changes during the new-identity pause, the task does not set connected or
        // give its toast when the pause ends.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        QVERIFY(connectFully(f));
        vm.requestNewIdentity();
        // Replaced mid-pause, as tor's own output would do.
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(80, "Loading"));
        f.advance(0.9);
        QCOMPARE(vm.connectionState(), TorConnectionState::makeBootstrapping(80, "Loading"));
        QVERIFY(vm.toastMessage() != std::optional<QString>(kIdentityReady));
    }

    // MARK: Commands

    // What each URL verb does in each state: "connect", "disconnect", "newIdentity" or nothing.
    void urlCommands_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("effect");
        // The order of these six states matches the position of each entry in the effect lists
        // below.
        const QStringList states{"stopped", "boot:40", "connected", "reconnecting", "error", "missing"};
        // Connect acts only from stopped, error or missing. Disconnect acts only from the active
        // states. Toggle picks whichever applies. A new identity works only when connected, and
        // open never touches the connection.
        const QMap<QString, QStringList> effects{
            {"connect", {"connect", "", "", "", "connect", "connect"}},
            {"disconnect", {"", "disconnect", "disconnect", "disconnect", "", ""}},
            {"toggle", {"connect", "disconnect", "disconnect", "disconnect", "connect", "connect"}},
            {"newIdentity", {"refused", "refused", "newIdentity", "refused", "refused", "refused"}},
            {"open", {"", "", "", "", "", ""}},
        };
        // Five verbs by six states make 30 rows, named like "toggle while connected".
        for (auto it = effects.cbegin(); it != effects.cend(); ++it) {
            for (int i = 0; i < states.size(); ++i)
                QTest::addRow("%s while %s", qPrintable(it.key()), qPrintable(states[i]))
                    << it.key() << states[i] << it.value()[i];
        }
    }
    // Each URL command logs one line naming its verb, then has the effect shown by effectSeen.
    // Rows without an effect must also leave no toast.
    void urlCommands()
    {
        QFETCH(QString, verb);
        QFETCH(QString, before);
        QFETCH(QString, effect);
        StudioViewModelFixture f;
        // The "missing" rows skip installing tor, so a connect there ends in the not-installed
        // toast.
        if (before != "missing")
            f.installTor();
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state(before));
        f.attachControl(vm);
        // Any verb not matched earlier, which in the data is only "open", maps to the open
        // command.
        const TorURLCommand command = verb == "connect"      ? TorURLCommand::connect()
                                      : verb == "disconnect" ? TorURLCommand::disconnect()
                                      : verb == "toggle"     ? TorURLCommand::toggle()
                                      : verb == "newIdentity" ? TorURLCommand::newIdentity()
                                                              : TorURLCommand::open();
        vm.handleURLCommand(command);
        QCOMPARE(f.logLines().filter("url:"), QStringList{"url: Handling quillon:// URL command: " + verb});
        QCOMPARE(effectSeen(f, before), effect);
        if (effect.isEmpty())
            QVERIFY2(!vm.toastMessage(), qPrintable(vm.toastMessage().value_or(QString())));
    }

    // Open calls the open-studio callback only once one has been set; both calls are logged either
    // way.
    void urlOpen()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // With no callback set this call has no effect beyond its log line.
        vm.handleURLCommand(TorURLCommand::open()); // no callback yet: only the log line
        int opened = 0;
        vm.setOnOpenStudioRequested([&opened] { ++opened; });
        vm.handleURLCommand(TorURLCommand::open());
        QCOMPARE(opened, 1);
        QCOMPARE(f.logLines().filter("url:").size(), 2);
    }

    // The country command saves the exit code to the settings without connecting, and its toast
    // names the country with its flag.
    void urlCountry()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        vm.handleURLCommand(TorURLCommand::country("NL"));
        // The country command's log line shows the code quoted.
        QCOMPARE(f.logLines().filter("url:"),
                 QStringList{QStringLiteral("url: Handling quillon:// URL command: country(code: \"NL\")")});
        QCOMPARE(vm.settings().exitCountryCode, "NL");
        QCOMPARE(vm.toastMessage(), std::optional<QString>(QStringLiteral("Exit country set to \U0001F1F3\U0001F1F1 Netherlands.")));
    }

    void suiteCommands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("effect");
        // Toggle connects from stopped, error or missing, as the URL toggle does.
        QTest::newRow("toggle while stopped") << "torToggleConnection" << "stopped" << "connect";
        QTest::newRow("toggle in error") << "torToggleConnection" << "error" << "connect";
        QTest::newRow("toggle with tor missing") << "torToggleConnection" << "missing" << "connect";
        // Reconnecting counts as active, so toggle disconnects.
        QTest::newRow("toggle while reconnecting") << "torToggleConnection" << "reconnecting" << "disconnect";
        QTest::newRow("toggle while connected") << "torToggleConnection" << "connected" << "disconnect";
        QTest::newRow("new identity while connected") << "torNewIdentity" << "connected" << "newIdentity";
        QTest::newRow("new identity while stopped") << "torNewIdentity" << "stopped" << "refused";
        // Kinds meant for other suite tools are logged but change nothing.
        QTest::newRow("another tool's kind while connected") << "pellucidSmartOffload" << "connected" << "";
        QTest::newRow("another tool's kind while stopped") << "musicPlayPause" << "stopped" << "";
    }
    // Suite commands are dispatched by kind alone; the payload is not used. The log line names the
    // kind and the sending app.
    void suiteCommands()
    {
        QFETCH(QString, kind);
        QFETCH(QString, before);
        QFETCH(QString, effect);
        StudioViewModelFixture f;
        if (before != "missing")
            f.installTor();
        TorStudioViewModel &vm = f.make();
        StudioViewModelProbe::setConnectionState(vm, state(before));
        f.attachControl(vm);
        // fromRaw is dereferenced unchecked, so every kind in the data must be a valid command
        // kind.
        const TaviSuiteCommandEnvelope envelope{.id = QUuid::createUuid(),
                                                .timestamp = f.clock.now(),
                                                .sourceApp = TaviSuiteApp::brannock,
                                                .targetApp = TaviSuiteApp::quillon,
                                                .kind = *TaviSuiteCommandKind::fromRaw(kind),
                                                .targetPID = std::nullopt,
                                                .targetName = std::nullopt,
                                                .payload = QStringLiteral("ignored")};
        vm.handleSuiteCommand(envelope);
        QCOMPARE(f.logLines().filter("suite:"),
                 QStringList{"suite: Received suite command " + kind + " from Brannock"});
        QCOMPARE(effectSeen(f, before), effect);
        // Ignored commands leave both the state and the toast as they were.
        if (effect.isEmpty()) {
            QCOMPARE(vm.connectionState(), state(before));
            QVERIFY(!vm.toastMessage());
        }
    }
};

// Runs the tests on a core application with no GUI. Because the class is declared in this .cpp,
// its moc output is included below.
QTEST_GUILESS_MAIN(TestStudioConnection)
#include "tst_StudioConnection.moc"
