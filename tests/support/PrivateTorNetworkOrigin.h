#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 that stands for the outside world
// behind a private Tor network. It runs on threads of its own, so a test may
// block (QProcess::waitForFinished, a synchronous client) while it answers.
//
//   GET /ip        the address of the exit relay the request came through
//   GET /api/ip    a Tor-check answer: {"IP":"<that address>","IsTor":<came through an exit>}
//
// Tor never binds its outgoing connections to loopback destinations to its
// OutboundBindAddress, so every exit reaches us from 127.0.0.1. The origin
// tells the exits apart by the process that owns the other end of the
// connection (from /proc) and reports that exit's own 127.0.0.x address.
//   GET /slow?s=N  a body trickled out over N seconds (to see a stream while it lives)
//   anything else  "hello from the private network\n"
class PrivateTorNetworkOrigin
{
public:
    PrivateTorNetworkOrigin();
    ~PrivateTorNetworkOrigin();

    PrivateTorNetworkOrigin(const PrivateTorNetworkOrigin &) = delete;
    PrivateTorNetworkOrigin &operator=(const PrivateTorNetworkOrigin &) = delete;

    // Listens on 127.0.0.1 at a free port. Returns false when it cannot.
    bool start();
    void stop();

    quint16 port() const { return m_port; }
    QString url(const QString &path = QStringLiteral("/")) const;

    // The exit relays' process IDs and the addresses reported for them.
    void setExitProcesses(const QHash<qint64, QString> &addresses);

    // Reported addresses of the requests served so far, in order.
    QStringList peers() const;

    // The address /ip answers through tor's SOCKS port `socksPort` (curl, at most 20 s a try),
    // asked again while no answer comes until `limitMs` have passed; empty when none came. A
    // non-empty `isolation` is sent as the SOCKS user name: tor gives the request a circuit of
    // its own.
    QString exitThroughSocks(quint16 socksPort, int limitMs, const QString &isolation = QString()) const;

    static QByteArray greeting() { return QByteArrayLiteral("hello from the private network\n"); }

private:
    void acceptLoop();
    void serve(int fd, QString peer, quint16 peerPort);
    QString exitOwning(quint16 peerPort) const;

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    QHash<qint64, QString> m_exits;
    QStringList m_peers;
};
