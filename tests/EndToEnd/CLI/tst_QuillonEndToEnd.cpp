#include "HTTPToSOCKS5Bridge.h"
#include "PrivateTorNetwork.h"
#include "PrivateTorNetworkOrigin.h"
#include "QuillonCLIProcess.h"
#include "QuillonTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Quillon's own pieces against a private Tor network on loopback.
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

        m_socksPort = PrivateTorNetwork::freeLoopbackPort();
        QVERIFY(startDaemon());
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
        bridge.start(bridgePort, m_socksPort);
        QStringList args{QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--max-time"), QStringLiteral("60"),
                         QStringLiteral("-x"), QStringLiteral("http://127.0.0.1:%1").arg(bridgePort)};
        if (tunnel)
            args << QStringLiteral("--proxytunnel");
        args << m_origin.url(QStringLiteral("/ip"));
        const auto curl = QuillonCLIProcess::run(QStringLiteral("curl"), args);
        QVERIFY2(curl.finished && curl.exitCode == 0, curl.err.constData());
        QVERIFY2(m_network.exitAddresses().contains(curl.outText()), curl.out.constData());
    }

    void cleanupTestCase()
    {
        stopDaemon();
        m_network.stop();
        m_origin.stop();
    }

private:
    bool startDaemon()
    {
        m_daemon = std::make_unique<QProcess>();
        m_daemon->setProcessChannelMode(QProcess::MergedChannels);
        m_daemon->start(m_wrapperDir.path() + QStringLiteral("/tor"),
                        {QStringLiteral("--SocksPort"), QStringLiteral("127.0.0.1:%1").arg(m_socksPort),
                         QStringLiteral("--DataDirectory"), m_dataDir.path(),
                         QStringLiteral("--Log"), QStringLiteral("notice stdout"),
                         QStringLiteral("--__OwningControllerProcess"), QString::number(QCoreApplication::applicationPid())});
        if (!m_daemon->waitForStarted())
            return false;
        QByteArray log;
        QElapsedTimer clock;
        clock.start();
        while (!log.contains("Bootstrapped 100%") && clock.elapsed() < 90000 && m_daemon->state() == QProcess::Running) {
            m_daemon->waitForReadyRead(500);
            log += m_daemon->readAll();
        }
        if (!log.contains("Bootstrapped 100%")) {
            qWarning("%s", log.right(3000).constData());
            return false;
        }
        qInfo("daemon bootstrapped to 100%% in %lld ms", clock.elapsed());
        return true;
    }

    void stopDaemon()
    {
        if (!m_daemon)
            return;
        m_daemon->terminate();
        m_daemon->waitForFinished(10000);
        m_daemon.reset();
    }

    QuillonTestEnvironment m_env;
    PrivateTorNetwork m_network;
    PrivateTorNetworkOrigin m_origin;
    QTemporaryDir m_wrapperDir;
    QTemporaryDir m_dataDir;
    std::unique_ptr<QProcess> m_daemon;
    quint16 m_socksPort = 0;
};

QTEST_GUILESS_MAIN(tst_QuillonEndToEnd)
#include "tst_QuillonEndToEnd.moc"
