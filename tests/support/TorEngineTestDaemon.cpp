/*
 * Starts a real tor process on loopback for tests from a torrc built by the engine's generator,
 * then waits until it can be controlled. start() picks four fresh ports, writes the torrc and
 * launches tor. It tries up to five times when tor exits or never becomes ready. stop() ends the
 * process, first asking and then forcing it.
 */
#include "TorEngineTestDaemon.h"

#include "QuillonCore/Engine/TorConfigGenerator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

QString TorEngineTestDaemon::torExecutable()
{
    // PATH is searched first, then /usr/sbin and /usr/bin, which may not be on PATH.
    QString tor = QStandardPaths::findExecutable(QStringLiteral("tor"));
    if (tor.isEmpty())
        tor = QStandardPaths::findExecutable(QStringLiteral("tor"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return tor;
}

quint16 TorEngineTestDaemon::freePort()
{
    // Ports below 1024 are refused by the engine; the kernel's ephemeral
    // range is always above it.
    QTcpServer server;
    // The server closes when it goes out of scope, so the port is free again, but only until
    // something else binds it.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

TorEngineTestDaemon::TorEngineTestDaemon(const QString &runtimeDirectory) : m_runtime(runtimeDirectory) {}

TorEngineTestDaemon::~TorEngineTestDaemon()
{
    stop();
}

bool TorEngineTestDaemon::start(TorSettings settings)
{
    const QString tor = torExecutable();
    if (tor.isEmpty()) {
        m_error = QStringLiteral("tor is not installed");
        return false;
    }
    const QString data = m_runtime + QStringLiteral("/data");
    QDir().mkpath(data);
    // The data directory is limited to its owner before tor uses it.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A port picked here may be taken by a parallel test before tor binds
    // it; then tor exits and we try again with other ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        settings.socksPort = freePort();
        settings.controlPort = freePort();
        settings.httpBridgePort = freePort();
        settings.dnsPort = freePort();
        // Stored before the torrc is generated, so settings() shows the ports of the latest
        // attempt even when that attempt fails.
        m_settings = settings;
        QString torrc;
        try {
            torrc = TorConfigGenerator::generateTorrc(settings, data, cookieFile());
        } catch (const std::exception &e) {
            m_error = QString::fromUtf8(e.what());
            return false;
        }
        if (m_networkLines.isEmpty())
            torrc += QStringLiteral("DisableNetwork 1\n");
        else
            torrc += m_networkLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        torrc += QStringLiteral("__OwningControllerProcess %1\n").arg(QCoreApplication::applicationPid());
        QFile file(torrcFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("cannot write torrc");
            return false;
        }
        file.write(torrc.toUtf8());
        file.close();
        // A cookie left from an earlier attempt is removed, so the readiness check below sees only
        // the one this tor writes.
        QFile::remove(cookieFile());

        m_output.clear();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // --defaults-torrc points at a path in the runtime directory in place of tor's usual
        // defaults file.
        m_process.start(tor, {QStringLiteral("-f"), torrcFile(), QStringLiteral("--defaults-torrc"),
                              m_runtime + QStringLiteral("/no-defaults")});
        if (!m_process.waitForStarted(10000)) {
            m_error = m_process.errorString();
            return false;
        }
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAll();
            // Ready means the cookie file holds its full 32 bytes and the control port accepts a
            // connection; waitForReadyRead(100) keeps the check running at least every tenth of a
            // second while tor's merged output is collected.
            if (QFileInfo(cookieFile()).size() == 32) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, quint16(settings.controlPort));
                if (probe.waitForConnected(1000))
                    return true;
            }
        }
        // Reached when tor exited, for instance after failing to bind a port, or when the minute
        // ran out; the output becomes the error text and the next attempt starts from a stopped
        // process.
        m_output += m_process.readAll();
        m_error = QString::fromUtf8(m_output);
        stop();
    }
    return false;
}

void TorEngineTestDaemon::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // tor is asked to exit first; if it is still running after 10 seconds it is killed and given 5
    // more to finish.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
