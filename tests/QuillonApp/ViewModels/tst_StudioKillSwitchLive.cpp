// The kill switch over the production services: a real tor (kept off the network) started
// through the view model's supervisor, the GNOME proxy switched by the real guard in-process
// (GSETTINGS_BACKEND=keyfile in a private XDG_CONFIG_HOME), and a recording notification server
// on this test's private session bus. When tor is killed the view model must show the error
// and the banner, post one critical notification and put every proxy setting back as it was;
// from the first event that tells of the end, nothing on screen says the traffic is routed via
// Tor, though the restore is still on its way.
#include "FakeNotificationServer.h"
#include "QuillonSystemProbes.h"
#include "QuillonTestEnvironment.h"
#include "StudioViewModelProbe.h"
#include "TaviSuiteTestFiles.h"
#include "TorEngineTestDaemon.h"

#include "QuillonApp/Presenters/ConnectionHeroCard.h"
#include "QuillonApp/ViewModels/StudioDaemonSupervisorAdapter.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

using QuillonSystemProbes::gsettings;
using QuillonSystemProbes::proxySettings;

class TestStudioKillSwitchLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedTorRestoresTheSystemProxy()
    {
        const QString tor = TorEngineTestDaemon::torExecutable();
        if (tor.isEmpty())
            QSKIP("tor is not installed");
        QuillonTestEnvironment environment;
        FakeNotificationServer notifications;
        QVERIFY(notifications.serve(QStringLiteral("org.freedesktop.Notifications")));

        // The real tor, kept off the network and ending with this test.
        const QString bin = environment.root() + "/bin";
        TaviSuiteTestFiles::writeExecutable(bin + "/tor", "exec '" + tor.toUtf8() + "' \"$@\" DisableNetwork 1 "
                                                              "__OwningControllerProcess "
                                                              + QByteArray::number(QCoreApplication::applicationPid())
                                                              + "\n");
        // A proxy setting of the user's own, which the switch replaces and the kill switch brings back.
        gsettings({"set", "org.gnome.system.proxy.socks", "host", "'socks.example.internal'"});
        gsettings({"set", "org.gnome.system.proxy.socks", "port", "1080"});
        const QString before = proxySettings();

        TorStudioServices::Options options;
        options.productDirectory = environment.root() + "/product";
        options.executableSearchDirectories = {bin};
        options.telemetryDirectory = environment.root() + "/telemetry";
        options.proxyGuard.desktopEntry = QStringLiteral("com.brimstead.quillon");
        TorStudioServices services = TorStudioServices::makeProduction(options);
        TorSettings settings;
        settings.socksPort = TorEngineTestDaemon::freePort();
        settings.controlPort = TorEngineTestDaemon::freePort();
        settings.httpBridgePort = TorEngineTestDaemon::freePort();
        settings.dnsPort = TorEngineTestDaemon::freePort();
        services.settingsStore->save(settings);

        auto vm = std::make_unique<TorStudioViewModel>(services);
        QCOMPARE(vm->torBinaryPath(), std::optional<QString>(bin + "/tor"));
        StudioViewModelProbe::startDaemon(*vm, vm->settings());
        StudioViewModelProbe::setAppliedPorts(*vm, StudioPorts::fromSettings(settings));
        StudioViewModelProbe::setConnectionState(*vm, TorConnectionState::makeConnected());
        // tor's own lines reach the console through the supervisor.
        QTRY_VERIFY_WITH_TIMEOUT(!vm->liveDaemonLogs().isEmpty(), 30000);

        vm->toggleSystemSOCKSProxy(true);
        QTRY_VERIFY_WITH_TIMEOUT(vm->isSystemSOCKSActive(), 30000);
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy", "mode"}), QString("'manual'"));
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy.socks", "port"}), QString::number(settings.socksPort));
        QVERIFY(services.proxyGuard->ownsGuardMarker());

        // The hero card as the first event that changes the state leaves it.
        std::optional<ConnectionHeroCard> firstCard;
        bool switchedAtFirstEvent = false;
        QObject::connect(vm.get(), &TorStudioViewModel::connectionStateChanged, vm.get(), [&] {
            if (firstCard)
                return;
            ConnectionHeroCard::Inputs in;
            in.state = vm->connectionState();
            in.settings = vm->settings();
            in.appliedPorts = vm->appliedPorts();
            in.isHTTPBridgeRunning = vm->isHTTPBridgeRunning();
            in.isSystemSOCKSActive = vm->isSystemSOCKSActive();
            in.activeNetworkServiceName = vm->activeNetworkServiceName();
            firstCard = ConnectionHeroCard::build(in);
            switchedAtFirstEvent = vm->isSystemSOCKSActive();
        });

        auto &supervisor = static_cast<StudioDaemonSupervisorAdapter &>(*services.daemonSupervisor);
        const std::optional<qint64> pid = supervisor.supervisor().runningPID();
        QVERIFY(pid);
        QCOMPARE(::kill(pid_t(*pid), SIGKILL), 0);

        QTRY_COMPARE_WITH_TIMEOUT(vm->connectionState(),
                                  TorConnectionState::makeError("Tor stopped unexpectedly (signal 9)."), 30000);
        QVERIFY(firstCard);
        QVERIFY(switchedAtFirstEvent); // the restore runs on the guard's worker after this event
        QVERIFY2(!firstCard->routeText.contains("routed via Tor"), qPrintable(firstCard->routeText));
        QCOMPARE(firstCard->routeTextTone, StudioTone::danger);
        QCOMPARE(firstCard->routeSymbol, QString("exclamationmark.triangle.fill"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->killSwitchAlertBanner(),
                                  std::optional<QString>("Kill-Switch Triggered: Tor exited unexpectedly (signal 9). "
                                                         "GNOME System SOCKS proxy was automatically restored to "
                                                         "prevent leaks."),
                                  30000);
        QVERIFY(!vm->isSystemSOCKSActive());
        QVERIFY(!services.proxyGuard->ownsGuardMarker());
        QCOMPARE(proxySettings(), before);

        QTRY_COMPARE_WITH_TIMEOUT(notifications.calls.size(), 1, 30000);
        const FakeNotificationServer::Call &call = notifications.calls.first();
        QCOMPARE(call.summary, QString("Quillon Kill-Switch Alert"));
        QCOMPARE(call.body, QString("Tor daemon stopped unexpectedly (signal 9). System proxy was restored to prevent "
                                    "dangling leaks."));
        QCOMPARE(call.hints.value("urgency").toInt(), 2);
        QCOMPARE(call.hints.value("desktop-entry").toString(), QString("com.brimstead.quillon"));

        // The suite sees the alert tile.
        QFile tileFile(environment.root() + "/telemetry/LiveTile/quillon.json");
        QVERIFY(tileFile.open(QIODevice::ReadOnly));
        const std::optional<TaviLiveActivityTile> tile = TaviLiveActivityTile::fromJson(tileFile.readAll());
        QVERIFY(tile);
        QCOMPARE(tile->tone, TaviLiveActivityTile::Tone::danger);

        vm->shutdownSynchronously();
        vm.reset();
        QCOMPARE(notifications.calls.size(), 1);
        QCOMPARE(proxySettings(), before);
    }
};

QTEST_GUILESS_MAIN(TestStudioKillSwitchLive)
#include "tst_StudioKillSwitchLive.moc"
