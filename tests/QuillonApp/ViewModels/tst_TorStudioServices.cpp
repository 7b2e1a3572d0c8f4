// The production services the application builds (TorStudioServices::makeProduction): the
// view model over them, and the adapters passing the engine's calls and signals on. The real
// proxy guard on GNOME's keyfile settings backend, a stand-in tor script (nothing is
// started on the network), the real bridge on loopback.
#include "QuillonTestEnvironment.h"
#include "TaviSuiteTestFiles.h"
#include "TorEngineScriptedControlPort.h"

#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Services/TorDaemonError.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <mutex>

namespace {

// Binds an OS-chosen port on loopback and returns its number; the server closes when it goes out
// of scope, so the port is only likely to be free when tor later binds it.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Puts the product and telemetry folders under the environment's root and makes the given folder
// the only executable search directory, so the services look for tor and brew among the scripts a
// test writes there.
TorStudioServices::Options options(const QuillonTestEnvironment &environment, const QString &searchFolder)
{
    TorStudioServices::Options o;
    o.productDirectory = environment.root() + "/product";
    o.executableSearchDirectories = {searchFolder};
    o.telemetryDirectory = environment.root() + "/telemetry";
    return o;
}

} // namespace

// Each slot builds its own environment and its own services, so nothing one test starts or writes
// is seen by the next.
class TestTorStudioServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewModelOverTheProductionServices()
    {
        QuillonTestEnvironment environment;
        const QString bin = environment.root() + "/bin";
        // The script prints one bootstrap notice and exits with code 3. The supervisor should
        // therefore report exactly one log line, one bootstrap progress of 5 and one unexpected
        // termination carrying exit code 3.
        TaviSuiteTestFiles::writeExecutable(bin + "/tor", "echo 'Mar 01 12:00:00.000 [notice] Bootstrapped 5% (conn): "
                                                          "Connecting to a relay'\nexit 3\n");
        TorStudioServices services = TorStudioServices::makeProduction(options(environment, bin));
        // Every production service except the clipboard must be built; the clipboard is expected
        // to be absent in this GUI-less run.
        QVERIFY(services.settingsStore && services.daemonSupervisor && services.controlPort && services.httpBridge
                && services.proxyGuard && services.exitVerifier && services.telemetryBus && services.clock
                && services.logger);
        QVERIFY(!services.clipboard);

        // Held in a unique_ptr so that it can be destroyed explicitly after its synchronous
        // shutdown, while the services it uses are still alive.
        auto vm = std::make_unique<TorStudioViewModel>(services);
        QCOMPARE(vm->torBinaryPath(), std::optional<QString>(bin + "/tor"));
        QCOMPARE(vm->connectionState(), TorConnectionState::makeStopped());
        QCOMPARE(vm->settings(), TorSettings());
        QVERIFY(!vm->isSystemSOCKSActive());
        // The detection runs the proxy tool on the guard's worker and lands later.
        QTRY_COMPARE_WITH_TIMEOUT(vm->activeNetworkServiceName(), std::optional<QString>("GNOME Proxy"), 60000);

        // The supervisor adapter starts what it located and passes tor's lines, progress and end on.
        StudioDaemonSupervisor &supervisor = *services.daemonSupervisor;
        QSignalSpy lines(&supervisor, &StudioDaemonSupervisor::logLine);
        QSignalSpy progress(&supervisor, &StudioDaemonSupervisor::bootstrapProgress);
        QSignalSpy ends(&supervisor, &StudioDaemonSupervisor::unexpectedTermination);
        TorSettings settings;
        settings.socksPort = freePort();
        settings.controlPort = freePort();
        settings.httpBridgePort = freePort();
        settings.dnsPort = freePort();
        // Starting the located executable gives runtime paths under the product directory. This is
        // the first launch of these services, so the launch counter reads 1.
        const StudioDaemonSupervisor::RuntimePaths paths = supervisor.start(settings);
        QCOMPARE(paths.runtimeDirectory, environment.root() + "/product/runtime");
        QCOMPARE(supervisor.currentLaunch(), quint64(1));
        QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 60000);
        // The termination signal names the launch it belongs to, which must still be the current
        // launch because nothing started tor again.
        QCOMPARE(ends.first().at(0).toULongLong(), supervisor.currentLaunch());
        QCOMPARE(ends.first().at(1).value<TorDaemonExit>(), TorDaemonExit::exitCode(3));
        QCOMPARE(lines.count(), 1);
        QCOMPARE(progress.count(), 1);
        // The progress signal's second argument carries the parsed status; its percentage is the 5
        // from the script's line.
        QCOMPARE(progress.first().at(1).value<TorControlProtocol::BootstrapStatus>().progress, 5);

        // The bridge adapter passes the statistics on.
        QSignalSpy stats(services.httpBridge.get(), &StudioHTTPBridge::statsChanged);
        // Starts the bridge on its own port, forwarding to the SOCKS port. At least one
        // statsChanged has already been emitted when start returns, and the last one reports the
        // bridge as running.
        services.httpBridge->start(settings.httpBridgePort, settings.socksPort);
        QVERIFY(services.httpBridge->isRunning());
        QVERIFY(stats.count() >= 1);
        QVERIFY(stats.last().first().toBool());

        // Quit: bridge and tor stopped, nothing to restore, the tile removed.
        const QString tile = environment.root() + "/telemetry/LiveTile/quillon.json";
        // Publishes a live tile so that a file exists for the shutdown to remove.
        services.telemetryBus->publishLiveTile(
            TaviLiveActivityTile(TaviSuiteApp::quillon, QDateTime::currentDateTimeUtc(), 1, "Tor Connecting",
                                 "Tor Bağlanıyor", "5%", std::nullopt, 0.05, std::nullopt,
                                 TaviLiveActivityTile::Tone::active, 72),
            false);
        QVERIFY(QFile::exists(tile));
        // The synchronous shutdown must stop the bridge and tor, leave no guard marker owned by
        // this process and delete the published tile.
        vm->shutdownSynchronously();
        QVERIFY(!services.httpBridge->isRunning());
        QVERIFY(!supervisor.isRunning());
        QVERIFY(!services.proxyGuard->ownsGuardMarker());
        QVERIFY(!QFile::exists(tile));
        vm.reset();
    }

    // The installation runs off the main thread; its output comes on the runner's threads.
    void installationRunsOffTheMainThread()
    {
        QuillonTestEnvironment environment;
        const QString bin = environment.root() + "/bin";
        // The brew script echoes HOMEBREW_NO_AUTO_UPDATE on standard output, writes a message to
        // standard error and exits with 1. The test expects the variable to be set to 1 and the
        // error to carry the standard-error text.
        TaviSuiteTestFiles::writeExecutable(bin + "/brew", "echo \"Downloading tor ($HOMEBREW_NO_AUTO_UPDATE)\"\n"
                                                           "echo 'no bottle' >&2\nexit 1\n");
        TorStudioServices services = TorStudioServices::makeProduction(options(environment, bin));
        // onOutput runs on the runner's threads while the test thread reads output afterwards, so
        // both sides take this mutex.
        std::mutex lock;
        QString output;
        const auto onOutput = [&lock, &output](const QString &chunk) {
            std::lock_guard guard(lock);
            output += chunk;
        };
        try {
            // taviWaitFor blocks until the installation ends and rethrows its failure; reaching
            // QFAIL means the failing install did not throw.
            taviWaitFor(services.daemonSupervisor->installTorViaHomebrew(TaviProcessCancellation::create(), onOutput));
            QFAIL("the installation should fail");
        } catch (const TorDaemonError &error) {
            // The error carries what the script wrote to standard error.
            QCOMPARE(error, TorDaemonError::homebrewInstallFailed("no bottle"));
        }
        // The lock is taken before reading so that no late chunk is appended while the output is
        // inspected.
        std::lock_guard guard(lock);
        QVERIFY2(output.contains("Downloading tor (1)"), qPrintable(output));
    }

    // The control-port adapter speaks through the real client, and attaches as tor's owner.
    void controlPortAdapterUsesTheClient()
    {
        QuillonTestEnvironment environment;
        // A 32-byte cookie is written to a file; the scripted port is given the same bytes so that
        // it can check cookie authentication.
        const QByteArray cookie(32, '\x33');
        const QString cookieFile = environment.root() + "/control_auth_cookie";
        TaviSuiteTestFiles::writeFile(cookieFile, cookie);
        TorEngineScriptedControlPort port(cookie);
        // Three replies are queued in order: two plain OKs for the ownership commands sent while
        // attaching, then the ip-to-country answer.
        port.enqueue("250 OK\r\n");
        port.enqueue("250 OK\r\n");
        port.enqueue("250-ip-to-country/198.51.100.7=nl\r\n250 OK\r\n");
        TorStudioServices services = TorStudioServices::makeProduction(options(environment, environment.root()));
        StudioControlPort &control = *services.controlPort;
        QVERIFY(!control.isReady());
        taviWaitFor(control.connect(port.port(), cookieFile, 3.0));
        QVERIFY(control.isReady());
        // The first three commands the client sends while attaching are skipped; after them must
        // come TAKEOWNERSHIP and then the RESETCONF of the owning-process option.
        QCOMPARE(port.commands().mid(3), (QStringList{"TAKEOWNERSHIP", "RESETCONF __OwningControllerProcess"}));
        // The country code is parsed out of the 250- line for the queried address.
        QCOMPARE(taviWaitFor(control.fetchCountryCode("198.51.100.7")), std::optional<QString>("nl"));
        // Disconnecting clears readiness at once. The scripted server notices the closed socket
        // later, hence the timed wait.
        control.disconnect();
        QVERIFY(!control.isReady());
        QTRY_COMPARE_WITH_TIMEOUT(port.closedConnections(), 1, 60000);
    }
};

QTEST_GUILESS_MAIN(TestTorStudioServices)
#include "tst_TorStudioServices.moc"
