// The Studio view model's settings actions: the exit country (normalised, saved, switched live,
// applied once attached, put back after a failed switch), strict exit nodes, ports, bridges, the
// plain switches, a save that fails, and the clipboard; over recording fakes on virtual time, the
// real settings store, and the real control client against a scripted control port.
#include "QuillonFullDisk.h"
#include "StudioConnectionSteps.h"
#include "StudioViewModelFixture.h"
#include "StudioViewModelProbe.h"
#include "TaviSuiteTestFiles.h"
#include "TorEngineScriptedControlPort.h"

#include "QuillonApp/Presenters/ExitCountryGrid.h"
#include "QuillonApp/ViewModels/StudioControlPortAdapter.h"
#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace StudioConnectionSteps;

namespace {

// Builds the toast expected when a code is only stored and not switched live: "Exit country set to
// ", then the flag and English name from the catalogue entry TorExitCountry::find returns, then a
// full stop. Expectations come from the same catalogue the view model uses, so a row such as "ZZ"
// or "AUTO" needs no spelled-out name.
QString setToast(const QString &code)
{
    const TorExitCountry country = TorExitCountry::find(code);
    return QStringLiteral("Exit country set to ") + country.flag + " " + country.nameEN + ".";
}

// Same construction for the toast that appears only after a live switch has finished its pause,
// for example switchedToast("CH") once CH has been sent with SETCONF and NEWNYM.
QString switchedToast(const QString &code)
{
    const TorExitCountry country = TorExitCountry::find(code);
    return QStringLiteral("Switched exit country to ") + country.flag + " " + country.nameEN + ".";
}

// Default settings changed in three fields: the exit code, the strictness, and the automatic
// system SOCKS proxy switched off. The reload test builds both the file and the expected in-memory
// settings with this helper, so any default it leaves alone drops out of that comparison.
TorSettings withExit(const QString &code, bool strict = false)
{
    TorSettings settings;
    settings.exitCountryCode = code;
    settings.strictExitNodes = strict;
    settings.autoEnableSystemSOCKSProxy = false;
    return settings;
}

// The control-port calls that start a connection and reach the exit ("connect" without its
// arguments), in order.
QStringList exitRelatedCalls(const StudioViewModelFixture &f)
{
    // Every call starting "connect " is shortened to "connect", so rows need not spell its
    // arguments. fetchBootstrapStatus, signalNewIdentity and setExitCountry calls are kept
    // verbatim, and everything else is dropped. For example {"connect <args>", "fetchCircuits",
    // "setExitCountry NL 0"} becomes {"connect", "setExitCountry NL 0"}.
    QStringList calls;
    for (const QString &call : f.controlPort.calls) {
        if (call.startsWith("connect "))
            calls << "connect";
        else if (call == "fetchBootstrapStatus" || call == "signalNewIdentity" || call.startsWith("setExitCountry "))
            calls << call;
    }
    // Order is kept as recorded, so the rows can check that SETCONF comes before or after the
    // first bootstrap poll.
    return calls;
}

// While alive, the settings file cannot be written: its folder is read-only, and since the
// superuser writes there all the same, the file's name is taken by a folder.
class UnwritableSettings
{
public:
    // The directory is created first because permissions cannot be set on a missing path. When
    // running as root (effective uid 0), any existing settings.json is removed and a folder is
    // made under that name, so opening the name as a file for writing fails even though root
    // ignores the directory's mode. This has to happen before the write bit is removed.
    explicit UnwritableSettings(const QString &directory) : m_directory(directory)
    {
        QDir().mkpath(directory);
        if (geteuid() == 0) {
            QFile::remove(directory + "/settings.json");
            QDir().mkpath(directory + "/settings.json");
        }
        // Owner read and execute remain, so the folder can still be entered and listed while no
        // new entry can be created in it.
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::ExeOwner);
    }
    // Write permission is given back first: without it the folder made under the settings file's
    // name could not be removed from the directory. When not running as root no such folder exists
    // and the removal has nothing to do.
    ~UnwritableSettings()
    {
        QFile::setPermissions(m_directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(m_directory + "/settings.json").removeRecursively();
    }

private:
    // Kept only so the destructor can restore the same directory.
    QString m_directory;
};

} // namespace

// QTest runs each private slot in declaration order, calling init before every one. Each test
// builds its own fixture, so no view model, fake or settings file carries over between tests.
class TestStudioSettingsActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resetting to English before every test keeps expected English texts valid even when an
    // earlier test failed before restoring the language it changed.
    void init() { TaviLanguage::setCurrent(TaviLanguage::en); }

    // MARK: Exit country

    // Trimmed and upper-cased, then checked; a bad code is quoted as typed and changes nothing.
    void exitCountryNormalisation_data()
    {
        // typed is passed to selectExitCountry unchanged; stored is the code expected both in the
        // view model and in the settings file; toast is the exact message expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("toast");
        // " de\n" is trimmed to "de" and upper-cased to "DE". This row spells out the German toast
        // in full instead of using setToast.
        QTest::newRow("de with a blank and a line break") << " de\n" << "DE" << "Exit country set to \U0001F1E9\U0001F1EA Germany.";
        QTest::newRow("auto in lower case") << "auto" << "AUTO" << setToast("AUTO");
        // Two letters pass even outside the catalogue, so the check is about the code's form and
        // not catalogue membership.
        QTest::newRow("outside the catalogue") << "zz" << "ZZ" << setToast("ZZ");
        // A three-letter code is rejected and the default AUTO stays. The message quotes the code
        // exactly as typed.
        QTest::newRow("three letters")
            << "DEU" << "AUTO"
            << QStringLiteral("Invalid exit country code 'DEU'. Use 'AUTO' or a 2-letter ISO-3166 alpha-2 code (e.g., DE, NL, "
                              "CH).");
        // The blanks around "deu" stay in the quoted code, because the error is built from the raw
        // text and not the trimmed one.
        QTest::newRow("three letters with blanks")
            << "  deu " << "AUTO"
            << TorConfigValidationError::invalidExitCountryCode("  deu ").description(TaviLanguage::en);
        // A digit makes a two-character code invalid as well.
        QTest::newRow("digits") << "1A" << "AUTO"
                                << TorConfigValidationError::invalidExitCountryCode("1A").description(TaviLanguage::en);
    }
    void exitCountryNormalisation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // No connection exists here, so every row only validates and stores.
        vm.selectExitCountry(typed);
        QCOMPARE(vm.settings().exitCountryCode, stored);
        // Loading through the real store proves the file changed, not just the in-memory copy.
        QCOMPARE(f.settingsStore.load().exitCountryCode, stored);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(toast));
        // Stored AUTO means rejection except in the row where "auto" was typed on purpose. The
        // expression is therefore true for exactly the DEU, "  deu " and 1A rows.
        QCOMPARE(vm.toastIsError(), stored == "AUTO" && typed != "auto");
        // Without a running connection nothing may reach the control port, not even for a valid
        // code.
        QVERIFY(f.controlPort.calls.isEmpty());
    }

    void exitCountryInTurkish()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // The language is set on the view model here and restored at the end; init would reset it
        // anyway before the next test.
        vm.setLanguage(TaviLanguage::tr);
        vm.selectExitCountry("nl");
        QCOMPARE(vm.toastMessage(), std::optional<QString>(QStringLiteral("Çıkış ülkesi \U0001F1F3\U0001F1F1 Hollanda olarak ayarlandı.")));
        // The rejection message is translated too, but the quoted code keeps the user's spelling.
        vm.selectExitCountry("DEU");
        QCOMPARE(vm.toastMessage(),
                 std::optional<QString>(QStringLiteral("Geçersiz çıkış ülke kodu 'DEU'. 'AUTO' veya 2 harfli ISO-3166 kodu (örn. DE, "
                                                       "NL, CH) kullanın.")));
        vm.setLanguage(TaviLanguage::en);
    }

    // Connected: SETCONF, NEWNYM, the log line, the pause, then the toast; the state stays
    // connected throughout.
    void liveSwitchToAuto()
    {
        // Starts from DE saved, so switching to AUTO is a real change.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("DE"));
        QVERIFY(connectFully(f));
        // A leak-check result is planted through the probe so the test can see that a live switch
        // throws away the result measured on the old exit.
        StudioViewModelProbe::setLeakCheckResult(vm, StudioTestValues::leakResult(true, "198.51.100.7"));
        // Recording connectionStateChanged proves the switch never leaves the connected state, not
        // even briefly.
        QSignalSpy states(&vm, &TorStudioViewModel::connectionStateChanged);
        // Clearing the calls made while connecting leaves only the ones the switch sends.
        f.controlPort.calls.clear();
        vm.selectExitCountry("auto");
        // The fake records the code, then the strictness as 0 or 1. SETCONF must come before
        // NEWNYM so the new circuits are built under the new exit.
        QCOMPARE(f.controlPort.calls, (QStringList{"setExitCountry AUTO 0", "signalNewIdentity"}));
        QCOMPARE(f.logLines().filter("circuit:"),
                 QStringList{"circuit: Live-switched Tor ExitNodes to AUTO (strict=false)"});
        // The old result described the previous exit and is dropped at once.
        QVERIFY(!vm.leakCheckResult());
        QCOMPARE(vm.settings().exitCountryCode, "AUTO");
        // Right after the switch the success toast is not yet shown; it waits for the pause.
        QVERIFY(vm.toastMessage() != std::optional<QString>(switchedToast("AUTO")));
        // The number of exit checks is recorded now so that exactly one more can be expected after
        // the pause.
        const int checks = f.exitVerifier.checks.size();
        // Virtual time: 0.9 s is enough for the pause after NEWNYM to end.
        f.advance(0.9);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(switchedToast("AUTO")));
        QVERIFY(!vm.toastIsError());
        QCOMPARE(states.count(), 0);
        // After the pause: a poll for the new circuits, then a quiet exit check.
        QVERIFY(f.controlPort.calls.contains("fetchCircuits"));
        // The quiet exit check after the poll expects the new code.
        QCOMPARE(f.exitVerifier.checks.size(), checks + 1);
        QCOMPARE(f.exitVerifier.checks.last().expectedCountryCode, "AUTO");
    }

    // Strict exit nodes while connected: with AUTO only saved; with NL the whole switch again,
    // strict.
    void strictExitNodesWhileConnected()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("AUTO"));
        QVERIFY(connectFully(f));
        f.controlPort.calls.clear();
        // With AUTO there is no exit to enforce, so strictness is only saved and no command is
        // sent.
        vm.setStrictExitNodes(true);
        QVERIFY(f.settingsStore.load().strictExitNodes);
        QVERIFY(f.controlPort.calls.isEmpty());
        // The toast from connecting stays: saving strictness alone shows no toast of its own.
        QCOMPARE(vm.toastMessage(), std::optional<QString>(QStringLiteral("Tor 3-hop onion tunnel is live on SOCKS5 :9150.")));

        // Switching to NL and letting its pause pass leaves a live exit that the strictness
        // toggles below can re-send.
        vm.selectExitCountry("NL");
        f.advance(0.9);
        f.controlPort.calls.clear();
        // Each toggle repeats the whole switch with the same code, first strict 0 then strict 1,
        // each followed by its own NEWNYM.
        vm.setStrictExitNodes(false);
        vm.setStrictExitNodes(true);
        QCOMPARE(f.controlPort.calls,
                 (QStringList{"setExitCountry NL 0", "signalNewIdentity", "setExitCountry NL 1", "signalNewIdentity"}));
        // The newest log line carries the current strictness.
        QCOMPARE(f.logLines().filter("circuit:").last(), "circuit: Live-switched Tor ExitNodes to NL (strict=true)");
        f.advance(0.9);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(switchedToast("NL")));
    }

    // Tor refuses SETCONF: the error toast, the daemon's code back in the settings and the file,
    // no NEWNYM, the exit result kept.
    void failedSwitchPutsTheDaemonsCodeBack()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("DE"));
        QVERIFY(connectFully(f));
        const TorLeakCheckResult result = StudioTestValues::leakResult(true, "198.51.100.7");
        StudioViewModelProbe::setLeakCheckResult(vm, result);
        // pushError queues one failure for the next SETCONF only; later calls get the fake's
        // normal answer.
        const TorControlClientError refusal = TorControlClientError::commandFailed(552, "Unrecognized option");
        f.controlPort.exitCountries.pushError(refusal);
        f.controlPort.calls.clear();
        vm.selectExitCountry("NL");
        // No NEWNYM follows a refused SETCONF.
        QCOMPARE(f.controlPort.calls, QStringList{"setExitCountry NL 0"});
        // The code tor still uses is restored in memory and in the file, so the settings never
        // claim an exit tor refused.
        QCOMPARE(vm.settings().exitCountryCode, "DE");
        QCOMPARE(f.settingsStore.load().exitCountryCode, "DE");
        QCOMPARE(vm.toastMessage(),
                 std::optional<QString>("Exit country switch failed: " + refusal.description(TaviLanguage::en)));
        QVERIFY(vm.toastIsError());
        // Unlike a successful switch, the leak result is kept, because the exit it measured is
        // still in use.
        QCOMPARE(vm.leakCheckResult(), std::optional<TorLeakCheckResult>(result));
        QVERIFY(vm.isConnected());
        // Two seconds on, the toast is still the error: no pause or success toast follows a
        // refusal.
        f.advance(2);
        QVERIFY(vm.toastIsError());

        // Strictness refused the same way falls back too.
        f.controlPort.exitCountries.pushError(refusal);
        vm.setStrictExitNodes(true);
        // Strictness falls back to false in both places, just like the code.
        QVERIFY(!vm.settings().strictExitNodes);
        QVERIFY(!f.settingsStore.load().strictExitNodes);
    }

    // SETCONF accepted, NEWNYM refused: the daemon uses the new code, so the settings keep it.
    void refusedNewnymKeepsTheAcceptedCode()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("DE"));
        QVERIFY(connectFully(f));
        const TorControlClientError refusal = TorControlClientError::commandFailed(552, "Unrecognized signal");
        // Here SETCONF succeeds and only NEWNYM gets the queued failure.
        f.controlPort.newIdentities.pushError(refusal);
        vm.selectExitCountry("NL");
        // Tor already took the new exit with SETCONF, so keeping NL matches the daemon even though
        // the switch reports failure.
        QCOMPARE(vm.settings().exitCountryCode, "NL");
        QCOMPARE(vm.toastMessage(),
                 std::optional<QString>("Exit country switch failed: " + refusal.description(TaviLanguage::en)));
        // The "Live-switched" line is written only when both commands succeed.
        QVERIFY(f.logLines().filter("Live-switched").isEmpty());
    }

    // Two switches in a row, the first refused after the second was sent: the second one's code
    // stays.
    void olderFailedSwitchLeavesANewerOne()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("DE"));
        QVERIFY(connectFully(f));
        // pushHeldError holds the first SETCONF unanswered until the gate opens, then fails it
        // with a timeout. The CH switch sent meanwhile gets the fake's normal answer.
        const std::shared_ptr<StudioFakeGate> first =
            f.controlPort.exitCountries.pushHeldError(TorControlClientError::timeout());
        vm.selectExitCountry("NL");
        vm.selectExitCountry("CH");
        // Opening the gate lets the older NL switch fail only after CH was accepted. Its rollback
        // must not overwrite CH with either DE or NL.
        first->open();
        QCOMPARE(vm.settings().exitCountryCode, "CH");
        f.advance(0.9);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(switchedToast("CH")));
    }

    // Disconnect during the pause: the switch ends there, without its toast or poll.
    void switchCutShortByDisconnect()
    {
        // Default settings; the NL choice is switched live on the connected tunnel.
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        QVERIFY(connectFully(f));
        vm.selectExitCountry("NL");
        // Disconnecting during the pause after NEWNYM cancels the rest of that switch.
        vm.disconnect();
        f.controlPort.calls.clear();
        f.advance(0.9);
        // The disconnect toast survives the pause, so the switch's success toast was never shown.
        QCOMPARE(vm.toastMessage(), std::optional<QString>(QStringLiteral("Tor tunnel disconnected cleanly.")));
        // No circuit poll or exit check reaches the control port after the disconnect.
        QVERIFY(f.controlPort.calls.isEmpty());
        // The choice itself stays saved; only the follow-up was cut short.
        QCOMPARE(vm.settings().exitCountryCode, "NL");
    }

    // Chosen while starting: saved with its toast, and sent to tor as soon as the control
    // connection is attached (before the first poll), or at once when it already is.
    void chosenWhileStarting_data()
    {
        // when picks the connection phase at the moment of the choice; calls is the expected
        // exitRelatedCalls output for the whole test.
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("calls");
        // The first connect is refused, so it appears twice. SETCONF goes out right after the
        // second connect attaches and before the first bootstrap poll.
        QTest::newRow("bootstrapping, before the attach")
            << "before attach" << QStringList{"connect", "connect", "setExitCountry NL 0", "fetchBootstrapStatus"};
        // The connect attaches at once and has already polled, so SETCONF follows that poll
        // immediately.
        QTest::newRow("bootstrapping, attached")
            << "attached" << QStringList{"connect", "fetchBootstrapStatus", "setExitCountry NL 0"};
        // Calls are not cleared after connecting. The NEWNYM listed is the one requestNewIdentity
        // sent before the choice, and no second NEWNYM follows this SETCONF.
        QTest::newRow("reconnecting")
            << "reconnecting" << QStringList{"connect", "fetchBootstrapStatus", "signalNewIdentity", "setExitCountry NL 0"};
        // Stopped: the choice is only stored, and nothing is sent.
        QTest::newRow("stopped") << "stopped" << QStringList{};
    }
    void chosenWhileStarting()
    {
        QFETCH(QString, when);
        QFETCH(QStringList, calls);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("DE"));
        // The "stopped" row falls through every branch and never connects.
        if (when == "before attach") {
            f.controlPort.connects.pushError(TorControlClientError::connectionFailed("refused"));
            vm.connect();
        } else if (when == "attached") {
            vm.connect();
        } else if (when == "reconnecting") {
            QVERIFY(connectFully(f));
            vm.requestNewIdentity();
        }
        vm.selectExitCountry("nl");
        // Every row shows the "set to" toast, because no live-switch pause runs while starting.
        QCOMPARE(vm.toastMessage(), std::optional<QString>(setToast("NL")));
        QCOMPARE(f.settingsStore.load().exitCountryCode, "NL");
        // Before the attach tor still has the torrc's exit: the choice is on its way until then.
        QCOMPARE(vm.exitSwitch().has_value(), when == "before attach");
        if (when == "before attach")
            f.advance(0.3);
        QVERIFY(!vm.exitSwitch());
        QCOMPARE(exitRelatedCalls(f), calls);
        // Even while starting, an accepted SETCONF writes the same "Live-switched" line as on a
        // connected tunnel.
        if (when != "stopped")
            QCOMPARE(f.logLines().filter("circuit: Live-switched"),
                     QStringList{"circuit: Live-switched Tor ExitNodes to NL (strict=false)"});
    }

    // A choice made before the attach, as the real control client sends it to a control port
    // that speaks tor's protocol: SETCONF is the first command after the authentication and
    // the taking of ownership.
    void chosenWhileBootstrappingReachesTheControlPort()
    {
        StudioViewModelFixture f;
        // The same 32 bytes go to the scripted port and into the cookie file, so the client's
        // authentication matches; their content plays no other part.
        const QByteArray cookie(32, '\x41');
        TorEngineScriptedControlPort port(cookie);
        // The view model's services take ownership of the adapter; the reference stays valid
        // because the fixture holds those services until the test ends.
        auto client = std::make_unique<StudioControlPortAdapter>();
        StudioControlPortAdapter &adapter = *client;
        f.services.controlPort = std::move(client); // f.controlPort is not used below
        TorSettings settings = withExit("DE");
        // The settings point the client at the scripted port's listening port.
        settings.controlPort = port.port();
        f.installTor();
        f.saveSettings(settings);
        TaviSuiteTestFiles::writeFile(f.supervisor.paths.cookieAuthFile, cookie);
        // The view model is made only after tor is installed and the settings and cookie are
        // written, so it starts from them.
        TorStudioViewModel &vm = f.make();

        vm.connect();
        // The real client connects asynchronously, so right after connect() it is not attached yet
        // and the choice below counts as made before the attach.
        QVERIFY(!adapter.isReady());
        vm.selectExitCountry("nl");
        QCOMPARE(vm.toastMessage(), std::optional<QString>(setToast("NL")));
        // Waits up to 60 s for the first bootstrap poll; SETCONF has to come before it, so by then
        // the whole sequence is on record.
        QTRY_VERIFY_WITH_TIMEOUT(port.commands().contains("GETINFO status/bootstrap-phase"), 60000);
        const QStringList commands = port.commands();
        // AUTHENTICATE is found by pattern because its argument is not fixed here. On failure,
        // QVERIFY2 prints every command joined with " | ".
        const qsizetype authenticated = commands.indexOf(QRegularExpression("^AUTHENTICATE .*"));
        QVERIFY2(authenticated >= 0, qPrintable(commands.join(" | ")));
        // The three commands right after authentication are checked exactly, so SETCONF comes only
        // after ownership is taken and the owning-process setting is reset.
        QCOMPARE(commands.mid(authenticated + 1, 3),
                 (QStringList{"TAKEOWNERSHIP", "RESETCONF __OwningControllerProcess", "SETCONF ExitNodes={NL} StrictNodes=0"}));
        QVERIFY(adapter.isReady());
        QVERIFY(vm.connectionState().isBootstrapping());
        QCOMPARE(vm.settings().exitCountryCode, "NL");
        vm.disconnect();
        // The test waits until the port has seen the connection close, so it does not end with a
        // live socket.
        QTRY_COMPARE_WITH_TIMEOUT(port.closedConnections(), 1, 60000);
    }

    // A choice counts as made only once tor has it. From the choice until tor answers, however
    // long it stalls, the switch is pending: saved, while the views (and the tray's label) show
    // the exit tor applies. Tor takes it: no longer pending. Tor refuses it or never answers: the
    // exit tor keeps is back in the settings and the file, and a message that stays until
    // dismissed or a new choice says so.
    void exitChoicePendingUntilTorAnswers_data()
    {
        // answer chooses how the held SETCONF ends; exitAfter is the code expected in settings,
        // file and label at the end.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("exitAfter");
        QTest::addColumn<QString>("failure"); // the lasting message; empty: none
        // Expected messages reuse the errors' own descriptions, so only the framing sentence is
        // spelled out.
        const QString refused = TorControlClientError::commandFailed(552, "Unrecognized option").description(TaviLanguage::en);
        const QString timedOut = TorControlClientError::timeout().description(TaviLanguage::en);
        QTest::newRow("accepted") << "accepted" << false << "NL" << "";
        QTest::newRow("refused") << "refused" << false << "DE"
                                 << "The exit is still 🇩🇪 Germany: the switch to 🇳🇱 Netherlands failed. " + refused;
        QTest::newRow("refused, tr") << "refused" << true << "DE"
                                     << QStringLiteral("Çıkış ülkesi hâlâ 🇩🇪 Almanya: 🇳🇱 Hollanda seçimine geçilemedi. ")
                                            + refused;
        // A held timeout stands for tor never answering; it takes the same failure path as a
        // refusal.
        QTest::newRow("never answered") << "unanswered" << false << "DE"
                                        << "The exit is still 🇩🇪 Germany: the switch to 🇳🇱 Netherlands failed. " + timedOut;
    }
    void exitChoicePendingUntilTorAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, turkish);
        QFETCH(QString, exitAfter);
        QFETCH(QString, failure);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("DE"));
        QVERIFY(connectFully(f));
        vm.setLanguage(turkish ? TaviLanguage::tr : TaviLanguage::en);
        std::shared_ptr<StudioFakeGate> stall;
        // Each answer is held behind a gate, so the test decides when tor replies.
        if (answer == "accepted")
            stall = f.controlPort.exitCountries.pushHeld(StudioFakeDone{});
        else if (answer == "refused")
            stall = f.controlPort.exitCountries.pushHeldError(TorControlClientError::commandFailed(552, "Unrecognized option"));
        else
            stall = f.controlPort.exitCountries.pushHeldError(TorControlClientError::timeout());

        vm.selectExitCountry("nl");
        // Seven seconds with no reply: the switch is still pending, with target NL and previous
        // DE. The view model sets no deadline of its own.
        f.advance(7);
        QCOMPARE(vm.exitSwitch(), std::optional<StudioExitSwitch>(StudioExitSwitch{"NL", QStringLiteral("DE")}));
        QCOMPARE(vm.settings().exitCountryCode, "NL");
        // The compact label shows tor's exit, DE, while the settings already say NL.
        QCOMPARE(vm.menuBarCompactLabel(), std::optional<QString>(TorExitCountry::find("DE").flag + " DE"));
        QVERIFY(!vm.exitSwitchFailure());

        // Opening the gate delivers the held answer; the 10 s after it let every toast expire, so
        // only the lasting message is left to check.
        stall->open();
        f.advance(10); // every toast has gone by now
        QVERIFY(!vm.exitSwitch());
        QCOMPARE(vm.settings().exitCountryCode, exitAfter);
        QCOMPARE(f.settingsStore.load().exitCountryCode, exitAfter);
        QCOMPARE(vm.menuBarCompactLabel(),
                 std::optional<QString>(TorExitCountry::find(exitAfter).flag + " " + exitAfter));
        // An empty string means no lasting message, as in the accepted row.
        QCOMPARE(vm.exitSwitchFailureText(), failure);
        if (!failure.isEmpty()) {
            // The setter ignores non-empty text; only an empty string dismisses the message.
            vm.setExitSwitchFailureText("anything else"); // only emptying dismisses
            QCOMPARE(vm.exitSwitchFailureText(), failure);
            vm.setExitSwitchFailureText(QString());
            QVERIFY(!vm.exitSwitchFailure());
        }
        vm.setLanguage(TaviLanguage::en);
    }

    // The lasting message follows the language, and a new choice ends it.
    void exitSwitchFailureEndsWithANewChoice()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("DE"));
        QVERIFY(connectFully(f));
        // One refusal, delivered at once, leaves the lasting message in English.
        f.controlPort.exitCountries.pushError(TorControlClientError::commandFailed(552, "Unrecognized option"));
        vm.selectExitCountry("NL");
        QVERIFY(vm.exitSwitchFailureText().startsWith("The exit is still 🇩🇪 Germany"));
        QSignalSpy failures(&vm, &TorStudioViewModel::exitSwitchFailureChanged);
        vm.setLanguage(TaviLanguage::tr);
        // A language change re-renders the lasting message and signals it exactly once.
        QCOMPARE(failures.count(), 1);
        QVERIFY(vm.exitSwitchFailureText().startsWith(QStringLiteral("Çıkış ülkesi hâlâ 🇩🇪 Almanya")));
        vm.setLanguage(TaviLanguage::en);
        // No refusal is queued for CH, so the new choice succeeds and its start clears the old
        // message.
        vm.selectExitCountry("CH");
        QVERIFY(!vm.exitSwitchFailure());
        QCOMPARE(vm.settings().exitCountryCode, "CH");
    }

    // Tor refuses the choice made while starting: its own code back beside the error.
    void refusedWhileStartingPutsTheDaemonsCodeBack()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("DE"));
        // The first connect is refused, so the NL choice waits for the retried attach; the queued
        // refusal then hits that SETCONF.
        f.controlPort.connects.pushError(TorControlClientError::connectionFailed("refused"));
        const TorControlClientError refusal = TorControlClientError::commandFailed(552, "Unrecognized option");
        f.controlPort.exitCountries.pushError(refusal);
        vm.connect();
        vm.selectExitCountry("NL");
        // 0.3 s lets the retry attach, send SETCONF and receive the refusal.
        f.advance(0.3);
        QCOMPARE(vm.settings().exitCountryCode, "DE");
        QCOMPARE(f.settingsStore.load().exitCountryCode, "DE");
        QCOMPARE(vm.toastMessage(),
                 std::optional<QString>("Exit country switch failed: " + refusal.description(TaviLanguage::en)));
        // The refusal rolls back only the exit: the connection keeps bootstrapping.
        QVERIFY(vm.connectionState().isBootstrapping());
    }

    // The settings file changed on disk, as the command-line tool changes it when tor could not
    // take the new exit live. On an active connection the reloaded choice goes to tor as a choice
    // made here does, and the views show it as chosen only once tor has it (before that tor's own
    // exit stays checked, the reloaded one marked as on its way); refused, tor's exit is back in
    // the settings and the file. Stopped, the settings change and nothing more.
    void reloadedExitChoiceReachesTor_data()
    {
        // codeBefore and codeAfter are the file's exit before and after the reload; refused makes
        // the held SETCONF fail.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("codeBefore");
        QTest::addColumn<QString>("codeAfter");
        QTest::addColumn<bool>("strictAfter");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("calls"); // SETCONF and NEWNYM after the reload
        QTest::addColumn<QString>("exitAfter");  // in the settings and the file at the end

        // The common connected case: SETCONF for DE without strictness, then NEWNYM.
        const QStringList liveDE{"setExitCountry DE 0", "signalNewIdentity"};
        QTest::newRow("connected, new country") << "connected" << "AUTO" << "DE" << false << false << liveDE << "DE";
        QTest::newRow("connected, strictness") << "connected" << "DE" << "DE" << true << false
                                               << QStringList{"setExitCountry DE 1", "signalNewIdentity"} << "DE";
        // As with a direct choice, strictness with AUTO is only saved and sends nothing.
        QTest::newRow("connected, strictness with AUTO")
            << "connected" << "AUTO" << "AUTO" << true << false << QStringList{} << "AUTO";
        // Only SETCONF is sent; its refusal puts AUTO back in the settings and the file.
        QTest::newRow("connected, refused") << "connected" << "AUTO" << "DE" << false << true
                                            << QStringList{"setExitCountry DE 0"} << "AUTO";
        // While bootstrapping, the reloaded choice gets SETCONF but no NEWNYM.
        QTest::newRow("bootstrapping, attached") << "bootstrapping" << "AUTO" << "DE" << false << false
                                                 << QStringList{"setExitCountry DE 0"} << "DE";
        // Stopped: the reloaded settings take effect and nothing is sent.
        QTest::newRow("stopped") << "stopped" << "AUTO" << "DE" << false << false << QStringList{} << "DE";
    }
    void reloadedExitChoiceReachesTor()
    {
        QFETCH(QString, state);
        QFETCH(QString, codeBefore);
        QFETCH(QString, codeAfter);
        QFETCH(bool, strictAfter);
        QFETCH(bool, refused);
        QFETCH(QStringList, calls);
        QFETCH(QString, exitAfter);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit(codeBefore));
        if (state == "connected")
            QVERIFY(connectFully(f));
        else if (state == "bootstrapping")
            vm.connect();
        // The gate is pushed in every row; where no SETCONF is sent it stays unused.
        const std::shared_ptr<StudioFakeGate> tor =
            refused ? f.controlPort.exitCountries.pushHeldError(TorControlClientError::commandFailed(552, "Unrecognized option"))
                    : f.controlPort.exitCountries.pushHeld(StudioFakeDone{});
        // Only calls made after the reload are compared.
        f.controlPort.calls.clear();

        // What the grid checks (tor's exit) and marks as on its way.
        const auto tile = [&vm](bool pending) {
            // Builds the grid from the current settings and pending switch. It returns the first
            // tile that is pending or selected, as asked, or an empty string when there is none.
            for (const ExitCountryTile &t : ExitCountryGrid::build(vm.settings(), TaviLanguage::en, vm.exitSwitch()).tiles) {
                if (pending ? t.pending : t.selected)
                    return t.code;
            }
            return QString();
        };
        // Keeps only SETCONF and NEWNYM calls, in order, dropping polls such as fetchCircuits.
        const auto switchCalls = [&f] {
            QStringList sent;
            for (const QString &call : f.controlPort.calls) {
                if (call == "signalNewIdentity" || call.startsWith("setExitCountry "))
                    sent << call;
            }
            return sent;
        };

        // Writing through the fixture stands in for the command-line tool changing the file; the
        // view model learns of it only through the reload.
        f.saveSettings(withExit(codeAfter, strictAfter));
        vm.reloadSettingsFromDisk();
        // The reloaded values take effect at once, before tor has answered anything.
        QCOMPARE(vm.settings(), withExit(codeAfter, strictAfter));
        if (!calls.isEmpty()) {
            // While tor has not answered, only the first expected call, the SETCONF, has been
            // sent.
            QCOMPARE(switchCalls(), calls.mid(0, 1));
            QCOMPARE(vm.exitSwitch(), std::optional<StudioExitSwitch>(StudioExitSwitch{codeAfter, codeBefore}));
            // The grid keeps tor's exit checked and marks the reloaded one as on its way. In the
            // strictness row both are DE.
            QCOMPARE(tile(false), codeBefore);
            QCOMPARE(tile(true), codeAfter);
            if (state == "connected")
                QCOMPARE(vm.menuBarCompactLabel(),
                         std::optional<QString>(TorExitCountry::find(codeBefore).flag + " " + codeBefore));
        }

        // Opening the gate and waiting 1 s takes the switch past its answer and past the pause
        // after NEWNYM.
        tor->open();
        f.advance(1); // past the pause after NEWNYM
        QCOMPARE(switchCalls(), calls);
        QVERIFY(!vm.exitSwitch());
        // After the answer the pending mark is gone, and the checked tile shows the final exit.
        QCOMPARE(tile(false), exitAfter);
        QCOMPARE(tile(true), QString());
        QCOMPARE(vm.settings().exitCountryCode, exitAfter);
        QCOMPARE(f.settingsStore.load().exitCountryCode, exitAfter);
        if (refused) {
            QVERIFY2(vm.exitSwitchFailureText().startsWith("The exit is still "), qPrintable(vm.exitSwitchFailureText()));
            QVERIFY(vm.toastIsError());
        } else if (calls.contains("signalNewIdentity")) {
            QCOMPARE(vm.toastMessage(), std::optional<QString>(switchedToast(codeAfter)));
            QCOMPARE(f.logLines().filter("circuit: Live-switched").last(),
                     QStringLiteral("circuit: Live-switched Tor ExitNodes to %1 (strict=%2)")
                         .arg(codeAfter, strictAfter ? "true" : "false"));
        }
    }

    // MARK: Settings

    // A save that fails: an error toast with the reason and never the action's own toast; the
    // value stays in effect for this run.
    void failingSave_data()
    {
        QTest::addColumn<QString>("action");
        // One row per settings action that saves, each tested against the same unwritable folder.
        for (const char *action : {"exit country", "strict exit nodes", "automatic system proxy", "kill-switch alerts",
                                   "ports", "bridges", "hide the taskbar entry", "start in the tray"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void failingSave()
    {
        QFETCH(QString, action);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        const TorSettings before = vm.settings();
        // Locked only after the view model has loaded its settings, and unlocked when the guard is
        // destroyed at the end of the function.
        UnwritableSettings unwritable(f.productDirectory());
        // Expected is the start plus this action's single change: the change must stay in memory
        // even though the file could not be written.
        TorSettings expected = before;
        if (action == "exit country") {
            vm.selectExitCountry("NL");
            expected.exitCountryCode = "NL";
        } else if (action == "strict exit nodes") {
            vm.setStrictExitNodes(true);
            expected.strictExitNodes = true;
        } else if (action == "automatic system proxy") {
            vm.setAutoEnableSystemSOCKS(false);
            expected.autoEnableSystemSOCKSProxy = false;
        } else if (action == "kill-switch alerts") {
            vm.setKillSwitchAlertEnabled(false);
            expected.killSwitchAlertEnabled = false;
        } else if (action == "ports") {
            vm.updatePorts(9250, 9251, 8218, 9253);
            // The port row builds its expectation through StudioPorts so the four fields land
            // where the view model puts them.
            expected = StudioPorts{9250, 9251, 8218, 9253}.appliedTo(expected);
        } else if (action == "bridges") {
            vm.updateBridgeConfiguration(TorBridgeMode::snowflake, QString());
            expected.bridgeMode = TorBridgeMode::snowflake;
        } else if (action == "hide the taskbar entry") {
            vm.setHideDockIcon(true);
            expected.hideDockIcon = true;
        } else {
            vm.setStartInMenuBarOnly(true);
            expected.startInMenuBarOnly = true;
        }
        // value_or turns a missing toast into an empty string, so the check fails with a printable
        // message instead of reading an empty optional.
        QVERIFY2(vm.toastMessage().value_or(QString()).startsWith("Settings could not be saved: Could not "),
                 qPrintable(vm.toastMessage().value_or(QString())));
        QVERIFY(vm.toastIsError());
        // The whole settings are compared, so no other field may have moved and the changed one
        // must hold.
        QCOMPARE(vm.settings(), expected);
    }

    // A save that fails (a full disk) leaves a lasting warning with the reason until a later
    // save succeeds, whichever setting it was; the change holds for this run meanwhile and the
    // later save writes it too. A reload from the file (the command-line tool changed it) ends
    // it as well: nothing of this run is left unsaved then.
    void failedSaveWarnsUntilASaveSucceeds_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("reload");
        // warning is a prefix; the reason after "Could not write " depends on the failing write.
        QTest::newRow("exit country") << "exit country" << false
                                      << "Quillon could not save its settings (Could not write " << false;
        QTest::newRow("exit country, tr") << "exit country" << true
                                          << QStringLiteral("Quillon ayarlarını kaydedemedi (Could not write ") << false;
        // This action has no toast of its own, yet the lasting warning still appears.
        QTest::newRow("HTTP bridge, no toast of its own") << "HTTP bridge" << false
                                                          << "Quillon could not save its settings (Could not write "
                                                          << false;
        QTest::newRow("ended by a reload") << "exit country" << false
                                           << "Quillon could not save its settings (Could not write " << true;
    }
    void failedSaveWarnsUntilASaveSucceeds()
    {
        QFETCH(QString, action);
        QFETCH(bool, turkish);
        QFETCH(QString, warning);
        QFETCH(bool, reload);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f, withExit("AUTO"));
        vm.setLanguage(turkish ? TaviLanguage::tr : TaviLanguage::en);
        {
            // The full-disk guard lives only inside this block, so the saves after the block are
            // not blocked by it.
            QuillonFullDisk full;
            if (action == "exit country")
                vm.selectExitCountry("NL");
            else
                vm.setHTTPBridgeEnabled(false);
        }
        // The shown text is captured so that later checks compare against exactly this text.
        const QString shown = vm.settingsFileWarningText();
        QVERIFY2(shown.startsWith(warning), qPrintable(shown));
        // Ten seconds later the toast is gone, but the warning text is unchanged.
        f.advance(10); // the toast has gone; the warning stays
        QCOMPARE(vm.settingsFileWarningText(), shown);
        // The file still holds the settings from before the failed save.
        QCOMPARE(f.settingsStore.load(), withExit("AUTO"));

        // Either a reload from the file or any later successful save ends the warning.
        if (reload)
            vm.reloadSettingsFromDisk();
        else
            vm.setKillSwitchAlertEnabled(false);
        QVERIFY(!vm.settingsFileWarning());
        // After a later save the file equals the in-memory settings, so the earlier unsaved change
        // was written too; after a reload both come from the file.
        QCOMPARE(f.settingsStore.load(), vm.settings());
        vm.setLanguage(TaviLanguage::en);
    }

    void failingSaveInTurkish()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        vm.setLanguage(TaviLanguage::tr);
        UnwritableSettings unwritable(f.productDirectory());
        vm.setKillSwitchAlertEnabled(false);
        // The framing is Turkish while the reason keeps its English "Could not " text.
        QVERIFY(vm.toastMessage().value_or(QString()).startsWith("Ayarlar kaydedilemedi: Could not "));
        vm.setLanguage(TaviLanguage::en);
    }

    void plainSwitchesSave()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // Three switches in a row, each saved on its own.
        vm.setAutoEnableSystemSOCKS(false);
        vm.setKillSwitchAlertEnabled(false);
        vm.setStartInMenuBarOnly(true);
        const TorSettings saved = f.settingsStore.load();
        QVERIFY(!saved.autoEnableSystemSOCKSProxy);
        QVERIFY(!saved.killSwitchAlertEnabled);
        QVERIFY(saved.startInMenuBarOnly);
        QCOMPARE(vm.settings(), saved);
        // Plain switches show no toast when the save succeeds.
        QVERIFY(!vm.toastMessage());
    }

    void hideDockIcon()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        vm.setHideDockIcon(true); // no callback yet: only saved
        QVERIFY(f.settingsStore.load().hideDockIcon);
        QList<bool> calls;
        // From here on every change is also reported to the callback with the new value, exactly
        // once per call.
        vm.setOnHideDockIconChanged([&calls](bool hidden) { calls << hidden; });
        vm.setHideDockIcon(false);
        QCOMPARE(calls, QList<bool>{false});
        QVERIFY(!f.settingsStore.load().hideDockIcon);
    }

    void updatePorts_data()
    {
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<QString>("toast");
        // Four distinct ports that are all in range are saved with a reconnect hint.
        QTest::newRow("four distinct") << QList<int>{9250, 9251, 8218, 9253}
                                       << "Ports saved. Reconnect Tor to apply new bindings.";
        // 9250 appears twice, and the error names the duplicate.
        QTest::newRow("two equal") << QList<int>{9250, 9251, 9250, 9253}
                                   << TorConfigValidationError::duplicatePorts({9250}).description(TaviLanguage::en);
        // 70000 is above 65535, the largest TCP port, so the DNS port is rejected.
        QTest::newRow("DNS out of range") << QList<int>{9250, 9251, 8218, 70000}
                                          << TorConfigValidationError::invalidPort("DNS", 70000).description(TaviLanguage::en);
    }
    void updatePorts()
    {
        QFETCH(QList<int>, ports);
        QFETCH(QString, toast);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = ready(f);
        QVERIFY(connectFully(f));
        // The ports are changed while connected, to show the running daemon is left alone.
        vm.updatePorts(ports[0], ports[1], ports[2], ports[3]);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(toast));
        // Whether the ports were saved is read from the toast, and every later check depends on
        // it.
        const bool saved = toast.startsWith("Ports saved");
        QCOMPARE(vm.toastIsError(), !saved);
        const StudioPorts wanted{ports[0], ports[1], ports[2], ports[3]};
        const StudioPorts stored = StudioPorts::fromSettings(f.settingsStore.load());
        // On rejection neither the file nor the settings take any of the four values.
        QCOMPARE(stored == wanted, saved);
        QCOMPARE(StudioPorts::fromSettings(vm.settings()) == wanted, saved);
        // The running daemon and bridge keep theirs.
        QCOMPARE(f.supervisor.starts.size(), 1);
        QCOMPARE(vm.appliedPorts(), std::optional<StudioPorts>(StudioPorts()));
        QCOMPARE(vm.shownPorts(), StudioPorts());
    }

    // MARK: Bridges

    void bridges_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("storedMode");
        QTest::addColumn<QStringList>("storedLines");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("isError");
        // Matches the lines saved before the view model is made; rejected rows must leave them
        // untouched.
        const QStringList earlier{"obfs4 192.0.2.9:443 99AA cert=old iat-mode=0"};
        const QString bad = "obfs4 192.0.2.3:443 FP;reboot";
        const QString rejected = TorConfigValidationError::invalidBridgeLine(bad).description(TaviLanguage::en);
        QTest::newRow("CRLF, blank and indented lines")
            << "obfs4"
            << "obfs4 192.0.2.1:443 AAAA cert=x iat-mode=0\r\n\r\n   \r\n\t  Bridge   obfs4 192.0.2.2:443  BBBB cert=y\t\r\n"
            << "obfs4"
            << QStringList{"obfs4 192.0.2.1:443 AAAA cert=x iat-mode=0", "obfs4 192.0.2.2:443 BBBB cert=y"}
            << "Bridge settings saved (obfs4). Reconnect to apply." << false;
        // One bad line rejects the whole update: the mode stays the default "disabled", the
        // earlier lines stay, and the error quotes the bad line.
        QTest::newRow("one bad line among good ones")
            << "custom" << "obfs4 192.0.2.1:443 AAAA cert=x\n" + bad + "\nobfs4 192.0.2.2:443 BBBB cert=y" << "disabled"
            << earlier << rejected << true;
        // A lone carriage return does not split the line, so the whole text is judged, and
        // rejected, as one line.
        QTest::newRow("a lone carriage return stays in its line")
            << "custom" << "obfs4 192.0.2.1:443\rAAAA cert=x" << "disabled" << earlier
            << TorConfigValidationError::invalidBridgeLine("obfs4 192.0.2.1:443\rAAAA cert=x").description(TaviLanguage::en)
            << true;
        // Only whitespace is the same as no lines, and obfs4 requires at least one.
        QTest::newRow("obfs4 without lines") << "obfs4" << " \n\t\n" << "disabled" << earlier
                                             << "Add at least one valid bridge line for obfs4 mode." << true;
        QTest::newRow("custom without lines") << "custom" << "" << "disabled" << earlier
                                              << "Add at least one valid bridge line for custom mode." << true;
        // Snowflake needs no lines, and saving it clears the stored ones.
        QTest::newRow("snowflake without lines") << "snowflake" << "" << "snowflake" << QStringList{}
                                                 << "Bridge settings saved (Snowflake). Reconnect to apply." << false;
        QTest::newRow("disabled without lines clears them")
            << "disabled" << "" << "disabled" << QStringList{}
            << "Bridge settings saved (Disabled (Direct Tor)). Reconnect to apply." << false;
        // Disabled mode is saved even with a bad line in the text. The stored lines are kept, and
        // the rejection is folded into a toast that is not an error.
        QTest::newRow("disabled with a bad hidden line")
            << "disabled" << "obfs4 192.0.2.1:443 AAAA cert=x\n" + bad << "disabled" << earlier
            << "Bridge settings saved (Disabled (Direct Tor)). The stored bridge lines were kept. " + rejected
                   + " Reconnect to apply."
            << false;
    }
    void bridges()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(QString, storedMode);
        QFETCH(QStringList, storedLines);
        QFETCH(QString, toast);
        QFETCH(bool, isError);
        StudioViewModelFixture f;
        TorSettings settings;
        // Earlier lines are written to the file before the view model is made, so it starts with
        // them.
        settings.customBridgeLines = {"obfs4 192.0.2.9:443 99AA cert=old iat-mode=0"};
        f.saveSettings(settings);
        TorStudioViewModel &vm = f.make();
        vm.updateBridgeConfiguration(mode, text);
        QCOMPARE(vm.toastMessage(), std::optional<QString>(toast));
        QCOMPARE(vm.toastIsError(), isError);
        const TorSettings saved = f.settingsStore.load();
        // rawValue is the mode's string form, the same one the rows and
        // updateBridgeConfiguration's string overload use.
        QCOMPARE(saved.bridgeMode.rawValue(), storedMode);
        QCOMPARE(saved.customBridgeLines, storedLines);
        QCOMPARE(vm.settings(), saved);
    }

    void bridgesInTurkishAndByRawValue()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // An unknown raw mode changes nothing and shows no toast.
        vm.updateBridgeConfiguration(QStringLiteral("bogus"), QString());
        QVERIFY(!vm.toastMessage());
        vm.setLanguage(TaviLanguage::tr);
        vm.updateBridgeConfiguration(QStringLiteral("custom"), "obfs4 192.0.2.1:443 AAAA cert=x");
        QCOMPARE(vm.toastMessage(),
                 std::optional<QString>(QStringLiteral("Köprü ayarları kaydedildi (Özel Köprüler). Uygulamak için yeniden bağlanın.")));
        // The enum overload with empty text hits the same "no lines" rule, here in Turkish.
        vm.updateBridgeConfiguration(TorBridgeMode::obfs4, QString());
        QCOMPARE(vm.toastMessage(),
                 std::optional<QString>(QStringLiteral("obfs4 modu için en az bir geçerli köprü satırı ekleyin.")));
        vm.setLanguage(TaviLanguage::en);
    }

    // MARK: Clipboard

    void copyToClipboard()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        // The text goes to the clipboard as given; the toast names the English or the Turkish
        // label depending on the current language.
        vm.copyToClipboard("198.51.100.7", "Exit IP", "Çıkış IP");
        QCOMPARE(f.clipboard.texts, QStringList{"198.51.100.7"});
        QCOMPARE(vm.toastMessage(), std::optional<QString>("Copied Exit IP to clipboard."));
        QVERIFY(!vm.toastIsError());
        vm.setLanguage(TaviLanguage::tr);
        vm.copyToClipboard("curl --socks5-hostname 127.0.0.1:9150", "curl", "curl");
        QCOMPARE(f.clipboard.texts.last(), "curl --socks5-hostname 127.0.0.1:9150");
        // In Turkish the second label is used, with the Turkish framing.
        QCOMPARE(vm.toastMessage(), std::optional<QString>("curl panoya kopyalandı."));
        vm.setLanguage(TaviLanguage::en);
    }
};

// Builds a main around a QCoreApplication, so the view model's timers and signals work with no
// GUI.
QTEST_GUILESS_MAIN(TestStudioSettingsActions)
#include "tst_StudioSettingsActions.moc"
