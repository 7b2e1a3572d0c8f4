#include "QuillonCore/Services/HTTPToSOCKS5Bridge.h"
#include "QuillonCLI/NewIdentityPayload.h"
#include "PrivateTorNetwork.h"
#include "PrivateTorNetworkOrigin.h"
#include "QuillonCLI/QuillonCLIJson.h"
#include "QuillonCLIProcess.h"
#include "QuillonCLI/QuillonCLIText.h"
#include "QuillonTestEnvironment.h"

#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "TaviKit/Utilities/TaviWaitFor.h"
#include "QuillonCore/Engine/TorControlClient.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "QuillonCore/Services/TorSettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// Quillon's daemon supervisor, control client, HTTP bridge, exit check and
// the `quillon` command against a private Tor network on loopback: tor runs
// with the product's own torrc and joins the network through a tor wrapper
// the supervisor finds first.
class tst_QuillonEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_network.start(), qPrintable(m_network.errorString()));
        qInfo("private network ready after %lld ms", m_network.readyMilliseconds());
        QVERIFY(m_origin.start());
        m_origin.setExitProcesses(m_network.exitProcesses());
        QVERIFY(!m_network.writeTorWrapper(m_wrapperDir.path()).isEmpty());

        m_settings.socksPort = PrivateTorNetwork::freeLoopbackPort();
        m_settings.controlPort = PrivateTorNetwork::freeLoopbackPort();
        m_settings.httpBridgePort = PrivateTorNetwork::freeLoopbackPort();
        m_settings.dnsPort = PrivateTorNetwork::freeLoopbackPort();
        m_settings.enableHTTPBridge = false;
        TorSettingsStore().save(m_settings);

        m_supervisor.setExtraSearchDirectories({m_wrapperDir.path()});
        connect(&m_supervisor, &TorDaemonSupervisor::logLine, this, [](const QString &l) {
            if (qEnvironmentVariableIsSet("E2E_DEBUG"))
                qInfo("tor: %s", qPrintable(l));
        });
        connect(&m_supervisor, &TorDaemonSupervisor::bootstrapProgress, this,
                [this](const TorControlProtocol::BootstrapStatus &s) { m_progress = s.progress; });
        QElapsedTimer clock;
        clock.start();
        m_supervisor.start(m_settings);
        QTRY_VERIFY_WITH_TIMEOUT(m_progress == 100, 90000);
        qInfo("daemon bootstrapped to 100%% in %lld ms", clock.elapsed());

        m_processEnv = QProcessEnvironment::systemEnvironment();
        m_processEnv.insert(QStringLiteral("BRIMSTEAD_TOR_CHECK_URL"), m_origin.url(QStringLiteral("/api/ip")));
    }

    // SAFECOOKIE attach; three-hop circuits; traffic counted.
    void controlClientSeesCircuitsAndTraffic()
    {
        TorControlClient client;
        taviWaitFor(client.connect(int(m_settings.controlPort), cookie(), 5.0));
        QCOMPARE(taviWaitFor(client.fetchBootstrapStatus()).value().progress, 100);
        QTRY_VERIFY_WITH_TIMEOUT(hasThreeHopGeneralCircuit(client), 30000);

        const auto before = taviWaitFor(client.fetchTrafficCounters());
        QVERIFY(m_network.exitAddresses().contains(fetchThroughSocks(QStringLiteral("/ip"))));
        const auto after = taviWaitFor(client.fetchTrafficCounters());
        QVERIFY(after.read > before.read);
        QVERIFY(after.written > before.written);
        client.disconnect();
    }

    void statusReportsConnected()
    {
        auto run = QuillonCLIProcess::quillon({QStringLiteral("status")}, m_processEnv);
        QCOMPARE(run.exitCode, 0);
        const QRegularExpression text(QString::fromUtf8("^Quillon: CONNECTED \\(100%, ([0-9]+) circuit\\(s\\)\\) · Exit=AUTO · SOCKS: %1 · Control: %2\n$")
                                          .arg(m_settings.socksPort)
                                          .arg(m_settings.controlPort));
        const auto match = text.match(run.outText());
        QVERIFY2(match.hasMatch(), run.out.constData());
        QVERIFY(match.captured(1).toInt() >= 1);

        run = QuillonCLIProcess::quillon({QStringLiteral("status"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o.value("running").toBool(), true);
        QCOMPARE(o.value("bootstrapProgress").toInt(), 100);
        QVERIFY(o.value("builtCircuits").toInt() >= 1);
        QCOMPARE(o.value("socksPort").toInt(), int(m_settings.socksPort));
        QCOMPARE(o.value("httpBridgePort").toInt(), int(m_settings.httpBridgePort));
        QCOMPARE(o.value("torBinaryInstalled").toBool(), true);
        QVERIFY(o.value("summary").toString().startsWith(QStringLiteral("Quillon: CONNECTED (100%, ")));
    }

    // A circuit that carried a stream before newnym carries no new stream
    // after it; the signal itself is answered as specified.
    void newIdentityMovesStreamsToNewCircuit()
    {
        TorControlClient client;
        taviWaitFor(client.connect(int(m_settings.controlPort), cookie(), 5.0));
        const QString before = slowStreamCircuit(client);
        QVERIFY(!before.isEmpty());

        const auto run = QuillonCLIProcess::quillon({QStringLiteral("newnym"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 0);
        const QString summary = QuillonCLIText::newIdentitySummary(m_settings.controlPort);
        QCOMPARE(run.out, QuillonCLIJson::encode(NewIdentityPayload{true, m_settings.controlPort, summary}.toJson()) + '\n');

        const QString after = slowStreamCircuit(client);
        QVERIFY(!after.isEmpty());
        QVERIFY2(after != before, qPrintable(after));
        client.disconnect();
    }

    // country updates the settings, the running daemon and tells Quillon. New streams leave
    // through the new exit at once, also when tor was building conflux sets for the previous
    // one as the exit changed (tor builds their legs again through the exit they had): the
    // relays that are not exits are held still meanwhile, so such sets are on their way.
    void countrySwitchesExitLive()
    {
        int posted = 0;
        const auto token = TaviDistributedNotificationCenter::addObserver(QStringLiteral("com.brimstead.suite.datachanged.quillon"),
                                                                          [&posted](const std::optional<QString> &) { ++posted; });
        const auto removeObserver = qScopeGuard([token] { TaviDistributedNotificationCenter::removeObserver(token); });

        // The Dutch exit first; tor begins new conflux sets for it, which cannot be finished.
        QVERIFY(m_network.setNonExitRelaysPaused(true));
        auto resume = qScopeGuard([this] { m_network.setNonExitRelaysPaused(false); });
        auto run = QuillonCLIProcess::quillon({QStringLiteral("country"), QStringLiteral("nl")}, m_processEnv);
        QCOMPARE(run.exitCode, 0);
        TorControlClient client;
        taviWaitFor(client.connect(int(m_settings.controlPort), cookie(), 5.0));
        QSet<QString> buildingForNL;
        QVERIFY2(QTest::qWaitFor([&] { return !(buildingForNL = confluxSets(client, false)).isEmpty(); }, 60000),
                 "tor began no conflux set");

        run = QuillonCLIProcess::quillon({QStringLiteral("country"), QStringLiteral("de")}, m_processEnv);
        resume.dismiss();
        QVERIFY(m_network.setNonExitRelaysPaused(false));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.outText(), QStringLiteral("Tor exit country set to DE (Germany) [applied live].\n"));
        QCOMPARE(TorSettingsStore().load().exitCountryCode, QStringLiteral("DE"));
        QTRY_COMPARE_WITH_TIMEOUT(posted, 2, 60000);
        QVERIFY(getconf(QStringLiteral("ExitNodes")).contains(QStringLiteral("{DE}")));
        // Every new stream leaves through the German exit, each on a circuit of its own, and no
        // set begun for the Dutch exit links up.
        for (int stream = 0; stream < 6; ++stream) {
            QCOMPARE(m_origin.exitThroughSocks(m_settings.socksPort, 60000, QStringLiteral("after-switch-%1").arg(stream)),
                     m_network.exitAddress(QStringLiteral("DE")));
        }
        const QSet<QString> linked = confluxSets(client, true);
        QVERIFY2(!linked.intersects(buildingForNL), qPrintable(QStringList(linked.cbegin(), linked.cend()).join(' ')));
        client.disconnect();

        // A bad code changes nothing, neither on disk nor in the daemon.
        run = QuillonCLIProcess::quillon({QStringLiteral("country"), QStringLiteral("deu"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QJsonDocument::fromJson(run.out).object().value("ok").toBool(true), false);
        QCOMPARE(TorSettingsStore().load().exitCountryCode, QStringLiteral("DE"));
        QVERIFY(getconf(QStringLiteral("ExitNodes")).contains(QStringLiteral("{DE}")));
    }

    // Every command ends by itself with its exit status once it has answered (the optimised
    // build once died in `country` after its answer, as the control connection closed).
    void everyCommandEndsWithItsExitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("bridgeRoad");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("status") << QStringList{"status"} << false << 0;
        QTest::newRow("status --json") << QStringList{"status", "--json"} << false << 0;
        QTest::newRow("newnym") << QStringList{"newnym"} << false << 0;
        QTest::newRow("new-identity --json") << QStringList{"new-identity", "--json"} << false << 0;
        QTest::newRow("country DE") << QStringList{"country", "DE"} << false << 0;
        QTest::newRow("country DE --json") << QStringList{"country", "DE", "--json"} << false << 0;
        QTest::newRow("country deu --json") << QStringList{"country", "deu", "--json"} << false << 2;
        QTest::newRow("verify --json, curl road") << QStringList{"verify", "--json"} << false << 0;
        QTest::newRow("verify --json, HTTP bridge road") << QStringList{"verify", "--json"} << true << 0;
    }

    void everyCommandEndsWithItsExitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, bridgeRoad);
        QFETCH(int, exitCode);
        HTTPToSOCKS5Bridge bridge;
        takeRoad(bridgeRoad, bridge);

        const auto run = QuillonCLIProcess::quillon(arguments, m_processEnv);
        QVERIFY2(run.finished, qPrintable(QStringLiteral("ended by signal %1; output: %2").arg(run.exitCode).arg(run.outText())));
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.outText() + run.errText()));
        // One whole answer: a line, and in JSON mode an object that tells success as the code does.
        QVERIFY2(run.out.endsWith('\n') && run.out.count('\n') <= 2, run.out.constData());
        if (arguments.contains(QStringLiteral("--json")))
            QCOMPARE(QJsonDocument::fromJson(run.out).object().value("ok").toBool(), exitCode == 0);
    }

    // verify reports the exit through the loopback check service, by the
    // curl road and by the HTTP bridge road.
    void verifyReportsExit_data()
    {
        QTest::addColumn<bool>("bridgeRoad");
        QTest::newRow("curl road") << false;
        QTest::newRow("HTTP bridge road") << true;
    }

    void verifyReportsExit()
    {
        QFETCH(bool, bridgeRoad);
        HTTPToSOCKS5Bridge bridge;
        takeRoad(bridgeRoad, bridge);

        const QString exit = m_network.exitAddress(QStringLiteral("DE"));
        auto run = QuillonCLIProcess::quillon({QStringLiteral("verify")}, m_processEnv);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QStringList lines = run.outText().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QuillonCLIText::verifySummary(exit, true, false));
        QVERIFY(lines.value(1).startsWith(QStringLiteral("  Verified Tor Exit via ")));

        run = QuillonCLIProcess::quillon({QStringLiteral("verify"), QStringLiteral("--json")}, m_processEnv);
        QCOMPARE(run.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o.value("exitIP").toString(), exit);
        QCOMPARE(o.value("exitCountry").toString(), QStringLiteral("DE"));
        QCOMPARE(o.value("isUsingTor").toBool(), true);
        QCOMPARE(o.value("dnsLeakSuspected").toBool(true), false);
    }

    // curl with the bridge as its HTTP proxy reaches the origin behind an
    // exit, as a plain forward and through a CONNECT tunnel.
    void httpBridgeCarriesTrafficThroughNetwork_data()
    {
        QTest::addColumn<bool>("tunnel");
        QTest::newRow("forward") << false;
        QTest::newRow("CONNECT tunnel") << true;
    }

    void httpBridgeCarriesTrafficThroughNetwork()
    {
        QFETCH(bool, tunnel);
        HTTPToSOCKS5Bridge bridge;
        const quint16 bridgePort = PrivateTorNetwork::freeLoopbackPort();
        bridge.start(bridgePort, int(m_settings.socksPort));
        QStringList args{QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--max-time"), QStringLiteral("60"),
                         QStringLiteral("-x"), QStringLiteral("http://127.0.0.1:%1").arg(bridgePort)};
        if (tunnel)
            args << QStringLiteral("--proxytunnel");
        args << m_origin.url(QStringLiteral("/ip"));
        const auto curl = QuillonCLIProcess::run(QStringLiteral("curl"), args);
        QVERIFY2(curl.finished && curl.exitCode == 0, curl.err.constData());
        QVERIFY2(m_network.exitAddresses().contains(curl.outText()), curl.out.constData());
    }

    // A cookie that is not the daemon's: status stays idle, newnym fails with
    // the client's authentication error.
    void wrongCookie()
    {
        QTemporaryDir otherData;
        QProcessEnvironment env = m_processEnv;
        env.insert(QStringLiteral("XDG_DATA_HOME"), otherData.path());
        const QString folder = otherData.path() + QStringLiteral("/Brimstead/Quillon");
        TorSettingsStore(folder).save(m_settings);
        const QString wrong = TorDaemonSupervisor(folder).runtimePaths().cookieAuthFile;
        QVERIFY(QDir().mkpath(QFileInfo(wrong).path()));
        QFile f(wrong);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(32, '\x5a'));
        f.close();

        auto run = QuillonCLIProcess::quillon({QStringLiteral("status")}, env);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.outText().startsWith(QStringLiteral("Quillon: IDLE")), run.out.constData());

        run = QuillonCLIProcess::quillon({QStringLiteral("newnym")}, env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().startsWith(QStringLiteral("Error: Tor daemon is not reachable on 127.0.0.1:%1 (Tor ControlPort authentication failed")
                                              .arg(m_settings.controlPort)),
                 run.err.constData());
    }

    void cleanupTestCase()
    {
        m_supervisor.stop();
        m_network.stop();
        m_origin.stop();
    }

private:
    QString cookie() const { return m_supervisor.runtimePaths().cookieAuthFile; }

    // The road `verify` takes: through the HTTP bridge (started here, the setting on), or curl.
    static void takeRoad(bool bridgeRoad, HTTPToSOCKS5Bridge &bridge)
    {
        TorSettings settings = TorSettingsStore().load();
        settings.enableHTTPBridge = bridgeRoad;
        TorSettingsStore().save(settings);
        if (bridgeRoad)
            bridge.start(int(settings.httpBridgePort), int(settings.socksPort));
    }

    QStringList curlThroughSocks(const QString &path) const
    {
        return {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--max-time"), QStringLiteral("60"),
                QStringLiteral("--socks5-hostname"), QStringLiteral("127.0.0.1:%1").arg(m_settings.socksPort), m_origin.url(path)};
    }

    QString fetchThroughSocks(const QString &path) const
    {
        const auto curl = QuillonCLIProcess::run(QStringLiteral("curl"), curlThroughSocks(path));
        return curl.exitCode == 0 ? curl.outText() : QString();
    }

    // The conflux sets tor lists as linked, or as being built.
    static QSet<QString> confluxSets(TorControlClient &client, bool linked)
    {
        const auto reply = taviWaitFor(client.sendCommand(QStringLiteral("GETINFO circuit-status"), 4.0));
        QSet<QString> sets;
        for (const TorControlProtocol::ConfluxLeg &leg : TorControlProtocol::parseConfluxLegs(reply.rawText)) {
            if (leg.linked == linked)
                sets.insert(leg.setID);
        }
        return sets;
    }

    static bool hasThreeHopGeneralCircuit(TorControlClient &client)
    {
        const auto circuits = taviWaitFor(client.fetchCircuits());
        return std::any_of(circuits.cbegin(), circuits.cend(), [](const TorCircuit &c) {
            return c.isBuilt() && c.purpose == QLatin1String("GENERAL") && c.hops.size() == 3;
        });
    }

    // The circuit of a slow transfer to the origin, read while it lives (a
    // fast stream is gone from stream-status before it can be seen).
    QString slowStreamCircuit(TorControlClient &client) const
    {
        QProcess slow;
        slow.start(QStringLiteral("curl"), curlThroughSocks(QStringLiteral("/slow?s=5")));
        const auto stopSlow = qScopeGuard([&slow] {
            slow.kill();
            slow.waitForFinished();
        });
        const QString target = QStringLiteral(":%1").arg(m_origin.port());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            for (const TorStream &s : taviWaitFor(client.fetchStreams()))
                if (s.targetHostPort.endsWith(target) && s.status == QLatin1String("SUCCEEDED"))
                    return s.circuitId;
            QTest::qWait(100);
        }
        return {};
    }

    QString getconf(const QString &key) const
    {
        TorControlClient client;
        taviWaitFor(client.connect(int(m_settings.controlPort), cookie(), 5.0));
        const auto reply = taviWaitFor(client.sendCommand(QStringLiteral("GETCONF ") + key, 4.0));
        client.disconnect();
        return reply.rawText;
    }

    QuillonTestEnvironment m_env;
    PrivateTorNetwork m_network;
    PrivateTorNetworkOrigin m_origin;
    QTemporaryDir m_wrapperDir;
    TorSettings m_settings;
    TorDaemonSupervisor m_supervisor;
    int m_progress = 0;
    QProcessEnvironment m_processEnv;
};

QTEST_GUILESS_MAIN(tst_QuillonEndToEnd)
#include "tst_QuillonEndToEnd.moc"
