/*
 * Runs a real danted process as a SOCKS5 server for tests. start() writes a configuration file
 * into the temporary folder, launches danted on it, and then connects repeatedly until the port
 * accepts. The destructor stops the process. log() reads back the log file named in that same
 * configuration.
 */
#include "Socks5DantedServer.h"

#include "BridgeLoopbackSockets.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

Socks5DantedServer::Socks5DantedServer() = default;

// Asks danted to end, then kills it if it has not finished within five seconds, so that no server
// outlives the test.
Socks5DantedServer::~Socks5DantedServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

bool Socks5DantedServer::start()
{
    QString danted = QStandardPaths::findExecutable(QStringLiteral("danted"));
    // Falls back to /usr/sbin, which the search path may not include.
    if (danted.isEmpty())
        danted = QStandardPaths::findExecutable(QStringLiteral("danted"), {QStringLiteral("/usr/sbin")});
    if (danted.isEmpty() || !m_dir.isValid())
        return false;

    // Each attempt picks a new port and rewrites the configuration, so a port that danted could
    // not listen on is not tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = BridgeLoopbackSockets::freePort();
        QByteArray config = "logoutput: " + QFile::encodeName(m_dir.filePath(QStringLiteral("danted.log"))) + "\n"
                            "internal: 127.0.0.1 port = " + QByteArray::number(m_port) + "\n"
                            "external: 127.0.0.1\n"
                            "clientmethod: none\n"
                            "socksmethod: none\n";
        // When the test runs as root, danted is told to use the unprivileged user nobody.
        if (::geteuid() == 0)
            config += "user.unprivileged: nobody\n";
        config += "client pass { from: 127.0.0.0/8 to: 127.0.0.0/8 }\n"
                  "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect }\n";
        const QString configPath = m_dir.filePath(QStringLiteral("danted.conf"));
        QFile file(configPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(config);
        file.close();

        m_process.setProgram(danted);
        m_process.setArguments({QStringLiteral("-f"), configPath, QStringLiteral("-p"),
                                m_dir.filePath(QStringLiteral("danted.pid"))});
        // danted's error output shows up in the test's own output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        // Tries at most 100 times, 50 ms apart, which is about 5 s. The loop also stops early if
        // danted exits. The first connection that succeeds shows that danted is listening.
        for (int i = 0; i < 100 && m_process.state() == QProcess::Running; ++i) {
            const int fd = BridgeLoopbackSockets::connectToLoopback(m_port);
            if (fd >= 0) {
                BridgeLoopbackSockets::closeSocket(fd);
                return true;
            }
            QThread::msleep(50);
        }
        // danted never accepted a connection, so it is killed and reaped before the next attempt.
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    return false;
}

QString Socks5DantedServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("danted.log")));
    // Empty when the log cannot be opened, for example before start() has run.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
