/*
 * Exercises a TorControlClient against a real tor with DisableNetwork set, started in a directory
 * whose path contains a space, '#', double quotes and a backslash. That path checks that the
 * generated torrc quotes and escapes values correctly. The suite skips when no tor executable is
 * found. Otherwise one client connected in initTestCase is shared by the slots, which cover:
 * reading status, exit configuration, a refused command and a wrong cookie. The last slot starts
 * its own daemon, so that ending it leaves the shared one untouched.
 */
#include "TaviKit/Utilities/TaviWaitFor.h"
#include "QuillonCore/Engine/TorControlClient.h"
#include "TorEngineTestDaemon.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The client against a real tor (DisableNetwork 1, loopback only), started
// from our own generated torrc in a directory whose path needs quoting.
class TestTorControlClientWithTor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TorEngineTestDaemon> m_tor;
    TorControlClient m_client;

    // On a failed reply this returns an empty string, so a refused GETCONF shows up as a failed
    // comparison. The lines keep tor's "250 " prefix, which is why the expected strings include
    // it.
    QString getConf(const QString &key)
    {
        const auto reply = taviWaitFor(m_client.sendCommand("GETCONF " + key, 4.0));
        return reply.isSuccess() ? reply.lines.join('\n') : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (TorEngineTestDaemon::torExecutable().isEmpty())
            QSKIP("tor is not installed");
        // The directory name mixes a space, '#', double quotes and a backslash so that quoting
        // mistakes in the torrc would show.
        m_tor = std::make_unique<TorEngineTestDaemon>(m_dir.path() + "/Quillon runtime #1 \"x\" \\y");
        QVERIFY2(m_tor->start(), qPrintable(m_tor->errorText()));
        // tor wrote its cookie where the quoted, escaped path points.
        QCOMPARE(QFile(m_tor->cookieFile()).size(), 32);
        taviWaitFor(m_client.connect(int(m_tor->settings().controlPort), m_tor->cookieFile(), 15.0));
        QVERIFY(m_client.isReady());
    }

    void readsBootstrapCircuitsStreamsAndTraffic()
    {
        const auto status = taviWaitFor(m_client.fetchBootstrapStatus());
        QVERIFY(status);
        // Only the range is checked, because bootstrap with the network off has no fixed progress
        // value.
        QVERIFY(status->progress >= 0 && status->progress <= 100);
        QVERIFY(!status->tag.isEmpty());
        // With the network off tor builds nothing.
        QCOMPARE(taviWaitFor(m_client.fetchCircuits()), QList<TorCircuit>());
        QCOMPARE(taviWaitFor(m_client.fetchStreams()), QList<TorStream>());
        // The raw GETINFO reply is an independent reference. Only "read" is compared for equality
        // with fetchTrafficCounters; "written" is only required to parse.
        const auto reply = taviWaitFor(m_client.sendCommand("GETINFO traffic/read traffic/written", 4.0));
        const TorControlClient::TrafficCounters counters = taviWaitFor(m_client.fetchTrafficCounters());
        QCOMPARE(counters.read, TorControlProtocol::parseTrafficCounter(reply.rawText, "traffic/read").value());
        QVERIFY(TorControlProtocol::parseTrafficCounter(reply.rawText, "traffic/written"));
    }

    void newIdentity()
    {
        taviWaitFor(m_client.signalNewIdentity());
        QVERIFY(m_client.isReady());
    }

    void exitCountryAndBackToAutomatic()
    {
        // Padding and lower case are given on purpose; the reply is upper-cased before comparing,
        // so it must come out as {DE}.
        taviWaitFor(m_client.setExitCountry(" de ", true));
        QCOMPARE(getConf("ExitNodes").toUpper(), QString("250 EXITNODES={DE}"));
        QCOMPARE(getConf("StrictNodes"), QString("250 StrictNodes=1"));
        taviWaitFor(m_client.setExitCountry("nl", false));
        QCOMPARE(getConf("StrictNodes"), QString("250 StrictNodes=0"));
        // Even with true passed, "AUTO" leaves StrictNodes at 0. Removing '=' accepts both
        // "ExitNodes" and "ExitNodes=" as the empty form.
        taviWaitFor(m_client.setExitCountry("AUTO", true));
        QCOMPARE(getConf("ExitNodes").remove('='), QString("250 ExitNodes"));
        QCOMPARE(getConf("StrictNodes"), QString("250 StrictNodes=0"));
    }

    void refusedCommandKeepsTheConnection()
    {
        // 552 is tor's refusal status here; the checks that follow show that a refusal does not
        // drop the connection.
        const auto reply = taviWaitFor(m_client.sendCommand("GETINFO no-such-key", 4.0));
        QCOMPARE(reply.statusCode, 552);
        QVERIFY(m_client.isReady());
        QVERIFY(taviWaitFor(m_client.fetchBootstrapStatus()));
    }

    void wrongCookieIsRefusedBeforeAuthenticating()
    {
        const QString wrong = m_dir.path() + "/wrong_cookie";
        QFile file(wrong);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 32 bytes, the same size as a real cookie, so only the contents differ.
        file.write(QByteArray(32, '\x01'));
        file.close();
        TorControlClient other;
        try {
            taviWaitFor(other.connect(int(m_tor->settings().controlPort), wrong, 15.0));
            QFAIL("a wrong cookie was accepted");
        } catch (const TorControlClientError &e) {
            // The comparison relies on TorControlClientError equality, including this exact
            // message.
            QCOMPARE(e, TorControlClientError::authenticationFailed(
                            "The control port could not prove it knows the control cookie."));
        }
        QVERIFY(!other.isReady());
        QVERIFY(m_client.isReady());
    }

    // An owning connection takes tor over from the process check it was started with: tor no
    // longer polls for this process, and ends the moment that connection closes.
    void closingTheOwningConnectionEndsTor()
    {
        // A separate daemon, because this test ends it.
        TorEngineTestDaemon owned(m_dir.path() + "/owned");
        QVERIFY2(owned.start(), qPrintable(owned.errorText()));
        const int port = int(owned.settings().controlPort);
        TorControlClient observer;
        taviWaitFor(observer.connect(port, owned.cookieFile(), 15.0));
        const auto owningProcess = [&] {
            return taviWaitFor(observer.sendCommand("GETCONF __OwningControllerProcess", 15.0)).lines.join('\n');
        };
        // The daemon was started watching this test's process id.
        QCOMPARE(owningProcess(), "250 __OwningControllerProcess=" + QString::number(QCoreApplication::applicationPid()));

        TorControlClient owner;
        taviWaitFor(owner.connect(port, owned.cookieFile(), 15.0, TorControlClient::Ownership::owned));
        QVERIFY(owner.isReady());
        // After an owning connection, the option reads as empty; removing '=' accepts either empty
        // form.
        QCOMPARE(owningProcess().remove('='), QString("250 __OwningControllerProcess"));
        // Another controller closing changes nothing.
        observer.disconnect();
        QVERIFY(taviWaitFor(owner.fetchBootstrapStatus()));
        QVERIFY(owned.isRunning());

        owner.disconnect();
        // tor exits on its own after the owning connection closes, so this polls for up to 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(!owned.isRunning(), 60000);
    }

    void cleanupTestCase()
    {
        m_client.disconnect();
        // m_tor is null when initTestCase skipped because tor is missing.
        if (m_tor)
            m_tor->stop();
    }
};

QTEST_GUILESS_MAIN(TestTorControlClientWithTor)
#include "tst_TorControlClientWithTor.moc"
