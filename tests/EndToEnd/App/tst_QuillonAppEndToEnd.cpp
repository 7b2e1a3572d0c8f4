// The whole application in-process on the private Tor network, driven through the offscreen
// Studio window. Quillon is composed as `main` composes it, over temporary folders: its tor is
// the network's wrapper (found first in the supervisor's search folders), its exit check asks the
// network's origin, its proxy guard drives GNOME's proxy settings (keyfile backend) in-process,
// and its kill-switch alert reaches a recording notification server on this
// test's own session bus. The steps run in order, each on the state the previous one left, with
// a screenshot after each under <build>/screenshots/e2e.
#include "FakeNotificationServer.h"
#include "PrivateTorNetwork.h"
#include "PrivateTorNetworkOrigin.h"
#include "QuillonCLIProcess.h"
#include "QuillonSystemProbes.h"
#include "QuillonTestEnvironment.h"
#include "ShellTestScreens.h"
#include "StudioWindowDriver.h"

#include "QuillonApp/App/QuillonApp.h"
#include "QuillonApp/App/QuillonAppDelegate.h"
#include "QuillonApp/Controllers/TorStudioWindow.h"
#include "QuillonApp/Controllers/TorStudioWindowController.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Engine/TorControlClient.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "QuillonCore/Services/TorProductDirectory.h"
#include "QuillonCore/Services/TorSettingsStore.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <memory>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

using namespace QuillonSystemProbes;

namespace {

// Generous limits for a loaded machine; a healthy run never waits this long.
constexpr int kBootstrapLimitMs = 180000;
constexpr int kStepLimitMs = 60000;

} // namespace

class tst_QuillonAppEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_network.start(), qPrintable(m_network.errorString()));
        qInfo("private network ready after %lld ms", m_network.readyMilliseconds());
        QVERIFY(m_origin.start());
        m_origin.setExitProcesses(m_network.exitProcesses());
        const QString bin = m_environment.root() + QStringLiteral("/bin");
        QVERIFY(!m_network.writeTorWrapper(bin).isEmpty());
        QVERIFY(m_notifications.serve(QStringLiteral("org.freedesktop.Notifications")));
        qputenv("BRIMSTEAD_TOR_CHECK_URL", m_origin.url(QStringLiteral("/api/ip")).toUtf8());

        // The user's own proxy settings, which the switch replaces and the kill switch brings back.
        QCOMPARE(qgetenv("GSETTINGS_BACKEND"), QByteArray("keyfile"));
        gsettings({"set", "org.gnome.system.proxy.socks", "host", "'socks.example.internal'"});
        gsettings({"set", "org.gnome.system.proxy.socks", "port", "1080"});
        gsettings({"set", "org.gnome.system.proxy.http", "host", "'web.example.internal'"});
        gsettings({"set", "org.gnome.system.proxy.http", "port", "3128"});
        gsettings({"set", "org.gnome.system.proxy", "ignore-hosts", "['localhost', 'intranet.example.internal']"});
        m_proxyBefore = proxySettings();
        QVERIFY(m_proxyBefore.contains(QStringLiteral("socks.example.internal")));

        m_settings.socksPort = PrivateTorNetwork::freeLoopbackPort();
        m_settings.controlPort = PrivateTorNetwork::freeLoopbackPort();
        m_settings.httpBridgePort = PrivateTorNetwork::freeLoopbackPort();
        m_settings.dnsPort = PrivateTorNetwork::freeLoopbackPort();
        m_settings.enableHTTPBridge = false;
        m_settings.autoEnableSystemSOCKSProxy = false;
        TorSettingsStore(productDirectory()).save(m_settings);

        // Composed as `main` composes it; launched as the kit's launcher launches it.
        QuillonApp::setApplicationIdentity();
        QuillonApp::Options options;
        options.productDirectory = productDirectory();
        options.executableSearchDirectories = {bin};
        options.telemetryDirectory = m_environment.root() + QStringLiteral("/telemetry");
        m_delegate = QuillonApp::compose(options);
        m_delegate->applicationWillFinishLaunching();
        m_delegate->applicationDidFinishLaunching();
        QVERIFY(vm().torBinaryPath() == std::optional<QString>(bin + QStringLiteral("/tor")));
        // No tray host on this bus: the Studio window opens at launch.
        TorStudioWindowController *windows = m_delegate->studioWindowController();
        QVERIFY(windows && windows->window() && windows->rootView());
        QVERIFY(QTest::qWaitForWindowExposed(windows->window(), 30000));
        m_window.attach(windows->window(), windows->rootView());
        QTRY_VERIFY_WITH_TIMEOUT(m_window.findShown(QStringLiteral("connectButton")), 30000);
        shoot(QStringLiteral("00-launched"));
    }

    // Connect → bootstrap 100 %: connected, the live tile says so.
    void connectBootstraps()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(m_window.click(QStringLiteral("connectButton")));
        QVERIFY(vm().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(vm().isConnected(), kBootstrapLimitMs);
        qInfo("connected (bootstrap 100%%) %lld ms after the click", clock.elapsed());
        QTRY_COMPARE_WITH_TIMEOUT(liveTileTone(), std::optional(TaviLiveActivityTile::Tone::success), kStepLimitMs);
        QVERIFY(!processesWithArgument(runtimePaths().torrcFile).isEmpty());
        shoot(QStringLiteral("01-connected"));
    }

    // The circuit map shows the three hops of a built circuit lit, each with the country the
    // network's GeoIP file gives its relay.
    void mapShowsThreeLitHopsWithTheirCountries()
    {
        selectTab(QStringLiteral("circuitMap"));
        const auto hopsShown = [&] {
            const std::optional<TorCircuit> featured = vm().featuredCircuit();
            if (!featured || !featured->isBuilt() || featured->hops.size() != 3)
                return false;
            for (int n = 0; n < 3; ++n) {
                const QString expected = nodeCountry(featured->hops.at(n).fingerprint);
                if (expected.isEmpty() || !hopShows(n, expected))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(hopsShown(), kStepLimitMs);
        shoot(QStringLiteral("02-map-three-lit-hops"));
    }

    // A transfer through the SOCKS port is listed among the streams while it lives.
    void streamIsListed()
    {
        selectTab(QStringLiteral("streamsTraffic"));
        SlowTransfer transfer(curlThroughSocks(QStringLiteral("/slow?s=20")));
        QTRY_VERIFY_WITH_TIMEOUT(!newOriginStream().circuitId.isEmpty(), kStepLimitMs);
        const TorStream stream = newOriginStream();
        m_seenStreams << stream.id;
        m_firstCircuit = stream.circuitId;
        const QString target = stream.targetHostPort;
        QTRY_VERIFY_WITH_TIMEOUT(streamListed(target), kStepLimitMs);
        shoot(QStringLiteral("03-stream-listed"));
    }

    // New Identity: the next stream rides another circuit.
    void newIdentityMovesTheNextStream()
    {
        QVERIFY(!m_firstCircuit.isEmpty());
        selectTab(QStringLiteral("circuitMap"));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.findShown(QStringLiteral("newIdentityButton")), kStepLimitMs);
        QVERIFY(m_window.click(QStringLiteral("newIdentityButton")));
        QTRY_COMPARE_WITH_TIMEOUT(vm().toastMessage(),
                                  std::optional<QString>(QString::fromUtf8("New Tor identity ready — fresh 3-hop circuits built.")),
                                  kStepLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(vm().isConnected(), 60000);
        shoot(QStringLiteral("04-new-identity"));

        QString next;
        const auto nextStreamMoved = [&] {
            SlowTransfer transfer(curlThroughSocks(QStringLiteral("/slow?s=20")));
            if (!QTest::qWaitFor([&] { return !newOriginStream().circuitId.isEmpty(); }, kStepLimitMs))
                return false;
            const TorStream stream = newOriginStream();
            m_seenStreams << stream.id;
            next = stream.circuitId;
            return next != m_firstCircuit;
        };
        // Each try takes seconds: the limit counts time, not tries.
        QVERIFY(QTest::qWaitFor(nextStreamMoved, kStepLimitMs));
        qInfo("stream moved from circuit %s to %s", qPrintable(m_firstCircuit), qPrintable(next));
        selectTab(QStringLiteral("streamsTraffic"));
        shoot(QStringLiteral("05-next-stream-new-circuit"));
    }

    // The DE tile: ExitNodes {DE} on the running daemon, and the next request leaves through
    // the German exit (the daemon holds back a NEWNYM that follows another within seconds).
    void exitCountryTileSwitchesTheDaemon()
    {
        selectTab(QStringLiteral("circuitMap"));
        QVERIFY(clickShown(QStringLiteral("exitTile_DE")));
        QTRY_COMPARE_WITH_TIMEOUT(vm().settings().exitCountryCode, QStringLiteral("DE"), kStepLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(getconf(QStringLiteral("ExitNodes")).contains(QStringLiteral("{DE}")), kStepLimitMs);
        QCOMPARE(TorSettingsStore(productDirectory()).load().exitCountryCode, QStringLiteral("DE"));
        QCOMPARE(m_origin.exitThroughSocks(m_settings.socksPort, kStepLimitMs), m_network.exitAddress(QStringLiteral("DE")));
        QTRY_VERIFY_WITH_TIMEOUT(mapDrawsExitIn(QStringLiteral("DE")), kStepLimitMs);
        shoot(QStringLiteral("06-exit-DE"));
    }

    // The command-line tool changes the exit while tor cannot answer (stopped for a moment): it
    // saves NL without applying it. On the suite's signal the Studio reads the file again and
    // switches tor live; the NL tile is checked only once tor has it, and the next request
    // leaves through the Dutch exit. A transfer begun through the German exit goes on meanwhile
    // (tor keeps its circuit for it): the map draws a circuit through the Dutch exit all the same.
    void exitCountryFromTheCommandLineReachesTor()
    {
        selectTab(QStringLiteral("circuitMap"));
        // It outlasts the step: the map may not wait for its circuit to go.
        SlowTransfer throughGermany(curlThroughSocks(QStringLiteral("/slow?s=300"), 300));
        QTRY_VERIFY_WITH_TIMEOUT(!newOriginStream().circuitId.isEmpty(), kStepLimitMs);
        m_seenStreams << newOriginStream().id;
        const QList<qint64> tor = processesWithArgument(runtimePaths().torrcFile);
        QCOMPARE(tor.size(), 1);
        const auto pid = pid_t(tor.first());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        const auto cli = QuillonCLIProcess::quillon({QStringLiteral("country"), QStringLiteral("NL"), QStringLiteral("--json")});
        resume.dismiss();
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QCOMPARE(cli.exitCode, 0);
        QVERIFY2(cli.outText().contains(QStringLiteral("\"liveApplied\":false")), cli.out.constData());

        QTRY_COMPARE_WITH_TIMEOUT(vm().settings().exitCountryCode, QStringLiteral("NL"), kStepLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(getconf(QStringLiteral("ExitNodes")).contains(QStringLiteral("{NL}")), kStepLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!vm().exitSwitch(), kStepLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(tileSelected(QStringLiteral("NL")), kStepLimitMs);
        QVERIFY(!tileSelected(QStringLiteral("DE")));
        QCOMPARE(TorSettingsStore(productDirectory()).load().exitCountryCode, QStringLiteral("NL"));
        QCOMPARE(m_origin.exitThroughSocks(m_settings.socksPort, kStepLimitMs), m_network.exitAddress(QStringLiteral("NL")));
        // The map draws a circuit through the Dutch exit, not one left over from the German one,
        // from the moment tor lists one whose exit's country is known.
        QTRY_VERIFY_WITH_TIMEOUT(listsExitIn(QStringLiteral("NL")), kStepLimitMs);
        const std::optional<TorCircuit> featured = vm().featuredCircuit();
        QVERIFY(featured && featured->exitHop());
        QCOMPARE(nodeCountry(featured->exitHop()->fingerprint), QStringLiteral("NL"));
        QTRY_VERIFY_WITH_TIMEOUT(mapDrawsExitIn(QStringLiteral("NL")), kStepLimitMs);
        shoot(QStringLiteral("06b-exit-NL-from-the-command-line"));
    }

    // The HTTP bridge switch of the Leak Shield tab: curl with the bridge as its proxy gets the
    // origin's greeting.
    void httpBridgeCarriesRequests()
    {
        selectTab(QStringLiteral("leakShield"));
        QQuickItem *toggle = m_window.findShown(QStringLiteral("httpBridgeSwitch"));
        QVERIFY(toggle);
        QVERIFY(!toggle->property("checked").toBool());
        QVERIFY(clickShown(QStringLiteral("httpBridgeSwitch")));
        QTRY_VERIFY_WITH_TIMEOUT(vm().isHTTPBridgeRunning(), kStepLimitMs);
        QVERIFY(vm().settings().enableHTTPBridge);
        QTRY_VERIFY_WITH_TIMEOUT(toggle->property("checked").toBool(), 60000);
        const auto curl = QuillonCLIProcess::run(
            QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--max-time"),
                                     QStringLiteral("60"), QStringLiteral("-x"),
                                     QStringLiteral("http://127.0.0.1:%1").arg(m_settings.httpBridgePort), m_origin.url()});
        QVERIFY2(curl.finished && curl.exitCode == 0, curl.err.constData());
        QCOMPARE(curl.out, PrivateTorNetworkOrigin::greeting());
        shoot(QStringLiteral("07-leak-shield-http-bridge"));
    }

    // The hero card's route button: GNOME's proxy goes manual, SOCKS and HTTP/HTTPS at our ports.
    void systemProxyPointsAtOurPorts()
    {
        selectTab(QStringLiteral("circuitMap"));
        QVERIFY(clickShown(QStringLiteral("heroRouteButton")));
        QTRY_VERIFY_WITH_TIMEOUT(vm().isSystemSOCKSActive(), kStepLimitMs);
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy", "mode"}), QStringLiteral("'manual'"));
        for (const auto &[schema, port] : {std::pair{"socks", m_settings.socksPort},
                                           std::pair{"http", m_settings.httpBridgePort},
                                           std::pair{"https", m_settings.httpBridgePort}}) {
            const QString name = QStringLiteral("org.gnome.system.proxy.") + QLatin1String(schema);
            QCOMPARE(gsettings({"get", name, "host"}), QStringLiteral("'127.0.0.1'"));
            QCOMPARE(gsettings({"get", name, "port"}), QString::number(port));
        }
        QVERIFY(QFile::exists(markerPath()));
        shoot(QStringLiteral("08-system-proxy-on"));
    }

    // Tor killed under the app: the error state and the banner, one critical notification, the
    // proxy settings exactly as before, the marker gone. (Measured, not asserted: how soon.)
    void killSwitchRestoresEverything()
    {
        const QList<qint64> tor = processesWithArgument(runtimePaths().torrcFile);
        QCOMPARE(tor.size(), 1);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(tor.first()), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(vm().connectionState().kind(), TorConnectionState::error, kStepLimitMs);
        qInfo("error state %lld ms after SIGKILL", clock.elapsed());
        QTRY_VERIFY_WITH_TIMEOUT(m_window.findShown(QStringLiteral("killSwitchBanner")), kStepLimitMs);
        qInfo("kill-switch banner shown %lld ms after SIGKILL", clock.elapsed());
        QVERIFY(StudioWindowDriver::texts(m_window.find(QStringLiteral("bannerMessage")))
                    .value(0)
                    .startsWith(QStringLiteral("Kill-Switch Triggered: Tor exited unexpectedly (signal 9).")));
        QTRY_COMPARE_WITH_TIMEOUT(m_notifications.calls.size(), 1, kStepLimitMs);
        const FakeNotificationServer::Call &call = m_notifications.calls.first();
        QCOMPARE(call.summary, QStringLiteral("Quillon Kill-Switch Alert"));
        QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), 2);
        QCOMPARE(proxySettings(), m_proxyBefore);
        QVERIFY(!QFile::exists(markerPath()));
        QVERIFY(!vm().isSystemSOCKSActive());
        QCOMPARE(liveTileTone(), std::optional(TaviLiveActivityTile::Tone::danger));
        shoot(QStringLiteral("09-kill-switch"));

        // The console shows tor's own lines.
        selectTab(QStringLiteral("bridgesLogs"));
        QVERIFY(vm().liveDaemonLogs().join('\n').contains(QStringLiteral("[notice] Bootstrapped 100%")));
        QQuickItem *console = m_window.findShown(QStringLiteral("daemonConsole"));
        QVERIFY(console);
        QVERIFY(StudioWindowDriver::texts(console).join('\n').contains(QStringLiteral("[notice] ")));
        shoot(QStringLiteral("10-bridges-logs-console"));
        QCOMPARE(m_notifications.calls.size(), 1);
    }

    // After the error, the main button connects again; Disconnect then stops tor, and the
    // live tile goes.
    void reconnectThenDisconnect()
    {
        selectTab(QStringLiteral("circuitMap"));
        QVERIFY(m_window.click(QStringLiteral("connectButton")));
        QTRY_VERIFY_WITH_TIMEOUT(vm().isConnected(), kBootstrapLimitMs);
        QVERIFY(!m_window.findShown(QStringLiteral("killSwitchBanner")));
        QTRY_COMPARE_WITH_TIMEOUT(liveTileTone(), std::optional(TaviLiveActivityTile::Tone::success), kStepLimitMs);
        shoot(QStringLiteral("11-reconnected"));

        QVERIFY(m_window.click(QStringLiteral("connectButton")));
        QCOMPARE(vm().connectionState().kind(), TorConnectionState::stopped);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(liveTilePath()), kStepLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(processesWithArgument(runtimePaths().torrcFile).isEmpty(), kStepLimitMs);
        QVERIFY(!vm().isHTTPBridgeRunning());
        QCOMPARE(proxySettings(), m_proxyBefore);
        shoot(QStringLiteral("12-disconnected"));
    }

    void cleanupTestCase()
    {
        if (m_delegate) {
            m_delegate->applicationWillTerminate();
            m_delegate.reset();
        }
        m_network.stop();
        m_origin.stop();
        const QStringList warnings = m_window.viewWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(QStringLiteral("the views logged:\n  ") + warnings.join(QStringLiteral("\n  "))));
    }

private:
    // A curl transfer that runs while the object lives.
    struct SlowTransfer
    {
        QProcess process;
        explicit SlowTransfer(const QStringList &arguments) { process.start(QStringLiteral("curl"), arguments); }
        ~SlowTransfer()
        {
            process.kill();
            process.waitForFinished();
        }
    };

    TorStudioViewModel &vm() const { return *m_delegate->viewModel(); }
    // Where the command-line tool looks too: the default folder below the test's data home.
    QString productDirectory() const { return TorProductDirectory::path(); }
    TorDaemonSupervisor::RuntimePaths runtimePaths() const { return TorDaemonSupervisor(productDirectory()).runtimePaths(); }
    QString markerPath() const { return productDirectory() + QLatin1Char('/') + SystemSOCKSProxyGuard::markerFileName; }
    QString liveTilePath() const { return m_environment.root() + QStringLiteral("/telemetry/LiveTile/quillon.json"); }

    std::optional<TaviLiveActivityTile::Tone> liveTileTone() const
    {
        QFile file(liveTilePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const std::optional<TaviLiveActivityTile> tile = TaviLiveActivityTile::fromJson(file.readAll());
        return tile ? std::optional(tile->tone) : std::nullopt;
    }

    void shoot(const QString &shot) { m_window.saveScreenshot(QStringLiteral(QUILLON_BINARY_DIR "/screenshots/e2e"), shot); }

    void selectTab(const QString &tab)
    {
        if (vm().selectedTabRaw() != tab)
            QVERIFY(m_window.click(QStringLiteral("tab_") + tab));
        QTRY_COMPARE_WITH_TIMEOUT(vm().selectedTabRaw(), tab, 60000);
        m_window.settle();
    }

    // Clicks the shown control named `objectName`; false when the shown tab has none.
    bool clickShown(const QString &objectName)
    {
        QQuickItem *control = m_window.findShown(objectName);
        return control && m_window.click(control, objectName);
    }

    // The exit tile of `code` is shown checked.
    bool tileSelected(const QString &code)
    {
        const QQuickItem *tile = m_window.findShown(QStringLiteral("exitTile_") + code);
        return tile && tile->property("selected").toBool();
    }

    // Relay card `n` of the map is lit and shows `country`.
    bool hopShows(int n, const QString &country)
    {
        const QQuickItem *card = m_window.findShown(QStringLiteral("hopCard_%1").arg(n));
        return card && card->property("lit").toBool()
            && StudioWindowDriver::texts(m_window.find(QStringLiteral("hopCountry_%1").arg(n))).join(' ').contains(country);
    }

    // The GeoIP country of the network's relay with `fingerprint` (with or without its "$").
    QString nodeCountry(const QString &fingerprint) const
    {
        const QString bare = fingerprint.mid(fingerprint.startsWith(QLatin1Char('$')) ? 1 : 0);
        for (const PrivateTorNetwork::Node &node : m_network.nodes()) {
            if (node.fingerprint.compare(bare, Qt::CaseInsensitive) == 0)
                return node.country;
        }
        return {};
    }

    // The view model lists a built circuit that can carry streams through the network's exit in
    // `country`, and knows that exit's country.
    bool listsExitIn(const QString &country) const
    {
        for (const TorCircuit &circuit : vm().circuits()) {
            const std::optional<TorRelayHop> exit = circuit.exitHop();
            if (circuit.isBuilt() && circuit.hops.size() == 3 && exit && nodeCountry(exit->fingerprint) == country
                && (circuit.purpose == QLatin1String("GENERAL") || circuit.purpose == QLatin1String("CONFLUX_LINKED"))
                && StudioHopCountry::lookup(vm().hopCountries(), exit->fingerprint).code == country)
                return true;
        }
        return false;
    }

    // The map draws a built circuit whose exit relay is the network's exit in `country`, and its
    // exit card shows that country.
    bool mapDrawsExitIn(const QString &country)
    {
        const std::optional<TorCircuit> featured = vm().featuredCircuit();
        const std::optional<TorRelayHop> exit = featured && featured->isBuilt() ? featured->exitHop() : std::nullopt;
        return exit && nodeCountry(exit->fingerprint) == country && hopShows(2, country);
    }

    // The streams list shows a row for the stream to `target`.
    bool streamListed(const QString &target)
    {
        QQuickItem *list = m_window.findShown(QStringLiteral("streamsList"));
        m_window.settle();
        if (!list || list->property("count").toInt() < 1)
            return false;
        for (int row = 0; QQuickItem *item = m_window.find(QStringLiteral("streamRow_%1").arg(row)); ++row) {
            if (StudioWindowDriver::texts(item).join(' ').contains(target))
                return true;
        }
        return false;
    }

    // A stream to the origin not seen before, as the view model lists it: succeeded, with its
    // circuit (none yet: an empty stream).
    TorStream newOriginStream() const
    {
        const QString port = QStringLiteral(":%1").arg(m_origin.port());
        for (const TorStream &stream : vm().streams()) {
            if (stream.targetHostPort.endsWith(port) && stream.status == QLatin1String("SUCCEEDED")
                && !m_seenStreams.contains(stream.id))
                return stream;
        }
        return {};
    }

    QStringList curlThroughSocks(const QString &path, int maxSeconds = 60) const
    {
        return {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--max-time"), QString::number(maxSeconds),
                QStringLiteral("--socks5-hostname"), QStringLiteral("127.0.0.1:%1").arg(m_settings.socksPort), m_origin.url(path)};
    }

    QString getconf(const QString &key) const
    {
        TorControlClient client;
        taviWaitFor(client.connect(int(m_settings.controlPort), runtimePaths().cookieAuthFile, 5.0));
        const auto reply = taviWaitFor(client.sendCommand(QStringLiteral("GETCONF ") + key, 4.0));
        client.disconnect();
        return reply.rawText;
    }

    QuillonTestEnvironment m_environment;
    PrivateTorNetwork m_network;
    PrivateTorNetworkOrigin m_origin;
    FakeNotificationServer m_notifications;
    StudioWindowDriver m_window;
    TorSettings m_settings;
    QString m_proxyBefore;
    std::shared_ptr<QuillonAppDelegate> m_delegate;
    QString m_firstCircuit;
    QSet<QString> m_seenStreams;
    // Control → the ways it was reached ("the control", "the view model").
};

int main(int argc, char **argv)
{
    ShellTestScreens::install();
    QApplication app(argc, argv);
    tst_QuillonAppEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuillonAppEndToEnd.moc"
