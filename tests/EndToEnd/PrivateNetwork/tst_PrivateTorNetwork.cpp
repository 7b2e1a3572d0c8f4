/*
 * Starts a private tor network and a loopback origin once for the whole run, and writes a tor
 * wrapper into a temporary folder. Each data row then launches a tor client through that wrapper
 * with its own SOCKS port and data folder, and waits until the client's log reports full
 * bootstrap. It then fetches the origin's /ip path with curl through the client and compares the
 * peer address the origin reports with the network's exit addresses. The network, origin and
 * wrapper folder are shared by every row and stopped in cleanupTestCase.
 */
#include "PrivateTorNetwork.h"
#include "PrivateTorNetworkOrigin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>


// The private network itself: it comes up, a plain tor client joins it
// through the wrapper, and traffic reaches a loopback origin through the exit
// the client was told to use.
class tst_PrivateTorNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_network.start(), qPrintable(m_network.errorString()));
        qInfo("private network ready after %lld ms", m_network.readyMilliseconds());
        QVERIFY(m_origin.start());
        // The exit processes are read only after start() has succeeded, so the origin gets those
        // of the running network.
        m_origin.setExitProcesses(m_network.exitProcesses());
        QVERIFY(m_wrapperDir.isValid());
        // An empty path means no wrapper was written, and the client below is started as the
        // wrapper folder's tor.
        QVERIFY(!m_network.writeTorWrapper(m_wrapperDir.path()).isEmpty());
    }

    void clientFetchesThroughChosenExit_data()
    {
        QTest::addColumn<QString>("exitCountry");
        QTest::newRow("any exit") << QString();
        QTest::newRow("German exit") << QStringLiteral("DE");
        QTest::newRow("Dutch exit") << QStringLiteral("NL");
    }

    void clientFetchesThroughChosenExit()
    {
        QFETCH(QString, exitCountry);
        QTemporaryDir data;
        // A fresh port and a fresh data folder for each row keep a row from reusing state an
        // earlier client left behind.
        const quint16 socksPort = PrivateTorNetwork::freeLoopbackPort();
        QStringList args{QStringLiteral("--SocksPort"), QStringLiteral("127.0.0.1:%1").arg(socksPort),
                         QStringLiteral("--DataDirectory"), data.path(),
                         QStringLiteral("--Log"), QStringLiteral("notice stdout"),
                         QStringLiteral("--__OwningControllerProcess"), QString::number(QCoreApplication::applicationPid())};
        // The "any exit" row leaves exit choice to tor. "DE" becomes "{de}", and StrictNodes 1
        // keeps tor to that country's exits only.
        if (!exitCountry.isEmpty())
            args << QStringLiteral("--ExitNodes") << QStringLiteral("{%1}").arg(exitCountry.toLower())
                 << QStringLiteral("--StrictNodes") << QStringLiteral("1");

        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        client.start(m_wrapperDir.path() + QStringLiteral("/tor"), args);
        QVERIFY(client.waitForStarted());
        // The guard stops the client on every way out of the test, including a failed QVERIFY that
        // returns early.
        const auto stopClient = qScopeGuard([&client] {
            client.terminate();
            client.waitForFinished(10000);
        });
        QByteArray log;
        // The loop ends on bootstrap, on the 90 s deadline or when the client exits. Each wait is
        // capped at 500 ms, so the deadline is checked at least twice a second.
        while (!log.contains("Bootstrapped 100%") && clock.elapsed() < 90000 && client.state() == QProcess::Running) {
            client.waitForReadyRead(500);
            log += client.readAll();
        }
        QVERIFY2(log.contains("Bootstrapped 100%"), log.right(3000).constData());
        qInfo("client bootstrapped to 100%% in %lld ms", clock.elapsed());

        QProcess curl;
        // With --socks5-hostname curl hands the host name to the proxy, so the name is resolved
        // through tor rather than locally.
        curl.start(QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--max-time"), QStringLiteral("60"),
                                            QStringLiteral("--socks5-hostname"), QStringLiteral("127.0.0.1:%1").arg(socksPort),
                                            m_origin.url(QStringLiteral("/ip"))});
        QVERIFY(curl.waitForFinished(90000));
        const QString peer = QString::fromLatin1(curl.readAllStandardOutput());
        QVERIFY2(curl.exitCode() == 0, curl.readAllStandardError().constData());
        if (exitCountry.isEmpty())
            QVERIFY2(m_network.exitAddresses().contains(peer), qPrintable(peer));
        else
            QCOMPARE(peer, m_network.exitAddress(exitCountry));
    }

    void cleanupTestCase()
    {
        m_network.stop();
        m_origin.stop();
    }

private:
    PrivateTorNetwork m_network;
    PrivateTorNetworkOrigin m_origin;
    QTemporaryDir m_wrapperDir;
};

QTEST_GUILESS_MAIN(tst_PrivateTorNetwork)
#include "tst_PrivateTorNetwork.moc"
