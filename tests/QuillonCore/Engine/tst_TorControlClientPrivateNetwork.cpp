/*
 * Runs a TorControlClient against a tor that really bootstraps inside a private Tor network on
 * loopback, next to a local origin server that the client's traffic is fetched from. initTestCase
 * brings the network and origin up first, then starts a tor daemon that joins them, and connects
 * the client with the daemon's control port and cookie file. QtTest runs the slots in declaration
 * order, and they share this state: circuits are checked only after bootstrap, and the
 * exit-country rows are followed by a return to automatic exit choice. cleanupTestCase shuts
 * everything down in reverse order.
 */
#include "PrivateTorNetwork.h"
#include "PrivateTorNetworkOrigin.h"
#include "TaviKit/Utilities/TaviWaitFor.h"
#include "QuillonCore/Engine/TorControlClient.h"
#include "TorEngineTestDaemon.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The client against a tor that bootstraps for real, inside our private Tor
// network on loopback: bootstrap to 100%, built three-hop circuits, a live
// stream, growing traffic counters, and an exit-country switch that moves
// traffic to the chosen exit.
class TestTorControlClientPrivateNetwork : public QObject
{
    Q_OBJECT

    PrivateTorNetwork m_network;
    // The exit it reports for a request sent through tor is compared against the network's exit
    // addresses.
    PrivateTorNetworkOrigin m_origin;
    QTemporaryDir m_dir;
    // Held by pointer so it is built only once the network is running, and so cleanupTestCase can
    // tell whether it was ever created.
    std::unique_ptr<TorEngineTestDaemon> m_tor;
    TorControlClient m_client;

    // Used as a QTRY condition, which calls it again on each attempt, so it fetches fresh circuits
    // every time and asks for a built circuit with exactly three hops.
    bool hasBuiltCircuit()
    {
        const QList<TorCircuit> circuits = taviWaitFor(m_client.fetchCircuits());
        return std::any_of(circuits.cbegin(), circuits.cend(),
                           [](const TorCircuit &c) { return c.isBuilt() && c.hops.size() == 3; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_network.start(), qPrintable(m_network.errorString()));
        QVERIFY(m_origin.start());
        m_origin.setExitProcesses(m_network.exitProcesses());
        m_tor = std::make_unique<TorEngineTestDaemon>(m_dir.path() + "/runtime");
        // Must come before start() so the daemon's torrc contains the network's client lines.
        m_tor->joinNetwork(m_network.clientTorrcLines());
        QVERIFY2(m_tor->start(), qPrintable(m_tor->errorText()));
        taviWaitFor(m_client.connect(int(m_tor->settings().controlPort), m_tor->cookieFile(), 3.0));
        QVERIFY(m_client.isReady());
    }

    void bootstrapsToCompletion()
    {
        // No answer counts as not there yet.
        TorControlProtocol::BootstrapStatus status;
        // The assignment inside the condition keeps the last status so its tag can be checked
        // afterwards; an empty answer becomes a default status, which does not count as 100.
        QTRY_VERIFY_WITH_TIMEOUT(
            (status = taviWaitFor(m_client.fetchBootstrapStatus()).value_or(TorControlProtocol::BootstrapStatus()))
                    .progress
                == 100,
            120000);
        QCOMPARE(status.tag, QString("done"));
    }

    void circuitsNameTheNetworksRelays()
    {
        // Bootstrap reaching 100 does not guarantee a finished circuit yet, so this waits up to 60
        // s for one.
        QTRY_VERIFY_WITH_TIMEOUT(hasBuiltCircuit(), 60000);
        QSet<QString> fingerprints;
        // Hop fingerprints come with a leading "$", so the network's fingerprints are stored in
        // that same form.
        for (const PrivateTorNetwork::Node &node : m_network.nodes())
            fingerprints << "$" + node.fingerprint;
        for (const TorCircuit &circuit : taviWaitFor(m_client.fetchCircuits())) {
            // Circuits still being built are skipped, and only finished ones are checked.
            if (!circuit.isBuilt())
                continue;
            for (const TorRelayHop &hop : circuit.hops) {
                QVERIFY2(fingerprints.contains(hop.fingerprint), qPrintable(hop.fingerprint));
                QVERIFY(!hop.nickname.isEmpty());
            }
            QVERIFY(!circuit.purpose.isEmpty());
            QVERIFY(circuit.timeCreated.has_value());
        }
    }

    void streamsAndTraffic()
    {
        // Taken before curl starts, so the comparison at the end covers this request's traffic.
        const TorControlClient::TrafficCounters before = taviWaitFor(m_client.fetchTrafficCounters());
        QProcess curl;
        curl.start("curl", {"--silent", "--max-time", "60", "--socks5-hostname",
                            QString("127.0.0.1:%1").arg(m_tor->settings().socksPort), m_origin.url("/slow?s=4")});
        QVERIFY(curl.waitForStarted());
        const QString target = QString("127.0.0.1:%1").arg(m_origin.port());
        QList<TorStream> streams;
        // The lambda is called in place so each QTRY attempt fetches the streams again until one
        // targets the origin.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                streams = taviWaitFor(m_client.fetchStreams());
                return std::any_of(streams.cbegin(), streams.cend(),
                                   [&](const TorStream &s) { return s.targetHostPort == target; });
            }(),
            60000);
        // The 90 s wait is longer than curl's own 60 s --max-time, so curl stops before this does.
        QVERIFY(curl.waitForFinished(90000));
        const TorControlClient::TrafficCounters after = taviWaitFor(m_client.fetchTrafficCounters());
        QVERIFY(after.read > before.read);
        QVERIFY(after.written > before.written);
    }

    void exitCountrySwitchMovesTraffic_data()
    {
        QTest::addColumn<QString>("country");
        QTest::newRow("Germany") << "de";
        // The expected exit is looked up with the code in upper case, so "de" and "NL" must both
        // resolve to the same kind of key.
        QTest::newRow("Netherlands") << "NL";
    }

    void exitCountrySwitchMovesTraffic()
    {
        QFETCH(QString, country);
        taviWaitFor(m_client.setExitCountry(country, true));
        // Asks tor for a new identity after changing the exit setting.
        taviWaitFor(m_client.signalNewIdentity());
        // The first answer already comes through the chosen exit.
        QCOMPARE(m_origin.exitThroughSocks(quint16(m_tor->settings().socksPort), 90000), m_network.exitAddress(country.toUpper()));
    }

    void backToAutomatic()
    {
        // "AUTO" clears ExitNodes, as the other test file checks, so afterwards any exit of the
        // network is accepted.
        taviWaitFor(m_client.setExitCountry("AUTO", false));
        taviWaitFor(m_client.signalNewIdentity());
        QVERIFY(m_network.exitAddresses().contains(m_origin.exitThroughSocks(quint16(m_tor->settings().socksPort), 90000)));
    }

    void cleanupTestCase()
    {
        // Teardown runs in the reverse order of initTestCase.
        m_client.disconnect();
        if (m_tor)
            m_tor->stop();
        m_origin.stop();
        m_network.stop();
    }
};

QTEST_GUILESS_MAIN(TestTorControlClientPrivateNetwork)
#include "tst_TorControlClientPrivateNetwork.moc"
