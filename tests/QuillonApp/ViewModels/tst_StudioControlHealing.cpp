// The Studio view model's control connection heals: attached, then the connection is lost while
// tor runs. The polling loop attaches again and applies the saved exit choice; a live switch made
// meanwhile waits for the attach or fails with its error and puts the previous choice back; the
// map follows tor from the attach on. Over recording fakes on virtual time.
#include "StudioConnectionSteps.h"
#include "StudioViewModelFixture.h"
#include "StudioViewModelProbe.h"

#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QTest>

using namespace StudioConnectionSteps;

namespace {

const QString kNotConnected = QStringLiteral("Not connected to Tor ControlPort.");

QString switchedToast(const QString &code)
{
    const TorExitCountry country = TorExitCountry::find(code);
    return QStringLiteral("Switched exit country to ") + country.flag + " " + country.nameEN + ".";
}

TorCircuit threeHops(const QString &id)
{
    return TorCircuit(id, "BUILT",
                      {TorRelayHop("$" + QString(40, 'A'), "a", TorRelayRole::guard),
                       TorRelayHop("$" + QString(40, 'B'), "b", TorRelayRole::middle),
                       TorRelayHop("$" + QString(40, 'C'), "c", TorRelayRole::exit)},
                      "GENERAL", std::nullopt);
}

// The calls made since `from` that reach tor's choices or re-attach: "connect", "setExitCountry
// <code> <strict>", "signalNewIdentity" (without the fetches of the map).
QStringList choiceCalls(const StudioViewModelFixture &f, qsizetype from)
{
    QStringList calls;
    for (const QString &call : f.controlPort.calls.mid(from)) {
        if (call.startsWith("connect "))
            calls << "connect";
        else if (call.startsWith("setExitCountry ") || call == "signalNewIdentity")
            calls << call;
    }
    return calls;
}

// Tor installed, the settings saved (no bridge, no proxy switch), connected and attached.
TorStudioViewModel &attached(StudioViewModelFixture &f, const QString &exit = "AUTO", bool strict = false)
{
    TorSettings settings;
    settings.exitCountryCode = exit;
    settings.strictExitNodes = strict;
    settings.enableHTTPBridge = false;
    settings.autoEnableSystemSOCKSProxy = false;
    TorStudioViewModel &vm = ready(f, settings);
    if (!connectFully(f))
        qFatal("the connection did not come up");
    f.advance(4); // the live toast is gone
    return vm;
}

} // namespace

class TestStudioControlHealing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TaviLanguage::setCurrent(TaviLanguage::en); }

    // Attached, then the connection is lost (tor still running). Re-attached: what was asked for
    // reaches tor and only then says so. Never re-attached: the error, and the previous choice
    // back, never a success for what tor does not have.
    void connectionLost_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("reattaches");
        QTest::addColumn<QStringList>("calls"); // after the loss
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("exit"); // the settings afterwards: code and strictness
        const QString rotateFailed = "Could not rotate identity: " + kNotConnected;
        const QString switchFailed = "Exit country switch failed: " + kNotConnected;
        const QString identityReady = QStringLiteral("New Tor identity ready \u2014 fresh 3-hop circuits built.");
        QTest::newRow("country, re-attached")
            << "country" << true << QStringList{"connect", "setExitCountry DE 0", "signalNewIdentity"}
            << switchedToast("DE") << "DE 0";
        QTest::newRow("country, not re-attached") << "country" << false << QStringList{} << switchFailed << "AUTO 0";
        QTest::newRow("strict, re-attached")
            << "strict" << true << QStringList{"connect", "setExitCountry NL 1", "signalNewIdentity"}
            << switchedToast("NL") << "NL 1";
        QTest::newRow("strict, not re-attached") << "strict" << false << QStringList{} << switchFailed << "NL 0";
        QTest::newRow("new identity, re-attached")
            << "newIdentity" << true << QStringList{"connect", "setExitCountry AUTO 0", "signalNewIdentity"}
            << identityReady << "AUTO 0";
        QTest::newRow("new identity, not re-attached")
            << "newIdentity" << false << QStringList{} << rotateFailed << "AUTO 0";
        QTest::newRow("telemetry, re-attached")
            << "telemetry" << true << QStringList{"connect", "setExitCountry AUTO 0"} << "" << "AUTO 0";
        QTest::newRow("telemetry, not re-attached") << "telemetry" << false << QStringList{} << "" << "AUTO 0";
    }
    void connectionLost()
    {
        QFETCH(QString, action);
        QFETCH(bool, reattaches);
        QFETCH(QStringList, calls);
        QFETCH(QString, toast);
        QFETCH(QString, exit);
        StudioViewModelFixture f;
        TorStudioViewModel &vm = attached(f, action == "strict" ? "NL" : "AUTO");
        const TorCircuit fresh = threeHops("42");

        f.controlPort.ready = false; // lost
        if (!reattaches)
            f.controlPort.connects.setFallbackError(TorControlClientError::connectionFailed("Connection refused"));
        f.controlPort.circuits.setFallback({fresh});
        const qsizetype from = f.controlPort.calls.size();
        QStringList toasts;
        QObject::connect(&vm, &TorStudioViewModel::toastMessageChanged, &vm, [&] {
            if (vm.toastMessage())
                toasts << *vm.toastMessage();
        });
        if (action == "country")
            vm.selectExitCountry("de");
        else if (action == "strict")
            vm.setStrictExitNodes(true);
        else if (action == "newIdentity")
            vm.requestNewIdentity();
        for (int second = 0; second < 12; ++second)
            f.advance(1);

        const QStringList seen = choiceCalls(f, from);
        if (reattaches) {
            QCOMPARE(seen, calls);
            QVERIFY(vm.circuits().contains(fresh));
        } else {
            // The loop keeps trying, with growing pauses; nothing else reaches tor.
            QVERIFY(seen.count("connect") >= 4);
            QVERIFY(seen.count("connect") <= 10);
            QCOMPARE(QStringList(seen).filter(QRegularExpression("^(?!connect$)")), calls);
            QVERIFY(!vm.circuits().contains(fresh));
        }
        // One toast, once tor has it (or could not get it): nothing said it worked before.
        QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(vm.toastIsError(), !reattaches && !toast.isEmpty());
        QVERIFY(vm.isConnected());
        const TorSettings saved = f.settingsStore.load();
        QCOMPARE(QStringLiteral("%1 %2").arg(saved.exitCountryCode).arg(saved.strictExitNodes ? 1 : 0), exit);
        QCOMPARE(vm.settings(), saved);
    }

    // A re-attach that answers after its connection ended marks nothing: no poll, no exit choice.
    void reattachAfterDisconnectLandsNothing()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = attached(f);
        f.controlPort.ready = false;
        const auto gate = f.controlPort.connects.pushHeld({});
        f.advance(1.5);
        QCOMPARE(gate->waitingCount(), 1);
        vm.disconnect();
        const qsizetype from = f.controlPort.calls.size();
        gate->open();
        f.advance(10);
        QCOMPARE(f.controlPort.calls.mid(from), QStringList());
        QCOMPARE(vm.connectionState(), TorConnectionState::makeStopped());
    }

    // Connected by tor's own output before the lifecycle attached: a choice is a live switch
    // that waits for the attach, reaches tor once and says so only then.
    void choiceWhileConnectedBeforeTheAttach()
    {
        StudioViewModelFixture f;
        TorSettings settings;
        settings.autoEnableSystemSOCKSProxy = false;
        settings.enableHTTPBridge = false;
        TorStudioViewModel &vm = ready(f, settings);
        f.controlPort.connects.pushError(TorControlClientError::connectionFailed("refused"));
        f.controlPort.bootstrapStatuses.setFallback(progress(100));
        vm.connect();
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
        vm.selectExitCountry("nl");
        QVERIFY(!vm.toastMessage());
        f.advance(0.3); // the second attach succeeds
        f.advance(2);
        QCOMPARE(choiceCalls(f, 0), (QStringList{"connect", "connect", "setExitCountry NL 0", "signalNewIdentity"}));
        QCOMPARE(vm.toastMessage(), std::optional<QString>(switchedToast("NL")));
        QCOMPARE(f.logLines().filter("circuit: Live-switched"),
                 QStringList(2, "circuit: Live-switched Tor ExitNodes to NL (strict=false)"));
    }

    // The map follows tor from the attach on: at bootstrap 100 it is polled at once, while the
    // system proxy switch is still on its way; the live toast waits for the switch.
    void mapAtOnceAfterBootstrap_data()
    {
        QTest::addColumn<bool>("byOutput"); // tor's own output tells of 100, not a poll
        QTest::newRow("bootstrap poll") << false;
        QTest::newRow("tor's output") << true;
    }
    void mapAtOnceAfterBootstrap()
    {
        QFETCH(bool, byOutput);
        StudioViewModelFixture f;
        TorSettings settings;
        settings.autoEnableSystemSOCKSProxy = true;
        settings.enableHTTPBridge = false;
        TorStudioViewModel &vm = ready(f, settings);
        f.proxyGuard.hold = std::make_shared<StudioFakeGate>();
        f.controlPort.bootstrapStatuses.setFallback(progress(60));
        vm.connect();
        QCOMPARE(f.controlPort.circuits.calls(), 1); // from the attach on
        f.controlPort.circuits.setFallback({threeHops("7")});
        f.advance(0.25);
        if (byOutput) {
            f.supervisor.emitBootstrapFromThread(100, "Done");
        } else {
            f.controlPort.bootstrapStatuses.setFallback(progress(100));
            f.advance(0.25);
        }
        f.processEvents();
        QVERIFY(vm.isConnected());
        QCOMPARE(vm.connectedSince(), std::optional<QDateTime>(f.clock.now()));
        QCOMPARE(vm.featuredCircuit(), std::optional<TorCircuit>(threeHops("7")));
        QCOMPARE(vm.featuredCircuit()->hops.size(), 3);
        QVERIFY(!vm.toastMessage());

        f.advance(0.5); // the lifecycle goes live: the switch waits at the guard
        QCOMPARE(f.proxyGuard.calls.filter("enable"), QStringList{"enable 9150 -"});
        QVERIFY(!vm.toastMessage());
        f.proxyGuard.hold->open();
        f.processEvents();
        QCOMPARE(vm.toastMessage(), std::optional<QString>("Tor 3-hop onion tunnel is live on SOCKS5 :9150."));
    }
};

QTEST_GUILESS_MAIN(TestStudioControlHealing)
#include "tst_StudioControlHealing.moc"
