#include "PrivateTorNetworkOrigin.h"

#include "BridgeLoopbackSockets.h"
#include "QuillonCLIProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

using BridgeLoopbackSockets::sendAll;

QByteArray head(const QByteArray &type, qsizetype length)
{
    // The caller sends the body; Connection: close matches serve() closing every connection after
    // one reply.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(length)
           + "\r\nConnection: close\r\n\r\n";
}

} // namespace

PrivateTorNetworkOrigin::PrivateTorNetworkOrigin() = default;

PrivateTorNetworkOrigin::~PrivateTorNetworkOrigin()
{
    stop();
}

bool PrivateTorNetworkOrigin::start()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // Port 0 lets the kernel choose the port, which getsockname reads back into m_port. A failure
    // closes the socket and resets m_listenFd to -1.
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(m_listenFd, 64) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&sa), &len) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = ntohs(sa.sin_port);
    // m_stopping is cleared before the thread starts, so a restart after stop() accepts
    // connections again.
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void PrivateTorNetworkOrigin::stop()
{
    // With no listener, stop() returns at once, so the destructor can call it after an explicit
    // stop.
    if (m_listenFd < 0)
        return;
    m_stopping = true;
    // The accept thread is joined before the listener is closed and the workers are collected, so
    // no new worker can appear once the swap is done.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        // Workers are swapped out under the lock and joined after it is released, because serve()
        // takes the same mutex.
        workers.swap(m_workers);
    }
    for (auto &t : workers)
        t.join();
}

QString PrivateTorNetworkOrigin::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString PrivateTorNetworkOrigin::exitThroughSocks(quint16 socksPort, int limitMs, const QString &isolation) const
{
    constexpr qint64 kLongestTryMs = 20000;
    const QString proxy =
        (isolation.isEmpty() ? QString() : isolation + QStringLiteral(":x@")) + QStringLiteral("127.0.0.1:%1").arg(socksPort);
    const QDeadlineTimer deadline(limitMs);
    while (true) {
        // Whole seconds for curl, at least one.
        const qint64 tryMs = std::clamp<qint64>(deadline.remainingTime(), 1000, kLongestTryMs);
        const QuillonCLIProcess curl = QuillonCLIProcess::run(
            QStringLiteral("curl"),
            {QStringLiteral("--silent"), QStringLiteral("--max-time"), QString::number(tryMs / 1000),
             QStringLiteral("--socks5-hostname"), proxy, url(QStringLiteral("/ip"))},
            QProcessEnvironment::systemEnvironment(), int(tryMs) + 10000);
        if (curl.finished && curl.exitCode == 0)
            return curl.outText();
        if (deadline.hasExpired())
            return {};
        // A refusal comes back at once: not asked again in a tight loop.
        QTest::qWait(250);
    }
}

void PrivateTorNetworkOrigin::setExitProcesses(const QHash<qint64, QString> &addresses)
{
    std::lock_guard lock(m_mutex);
    m_exits = addresses;
}

QString PrivateTorNetworkOrigin::exitOwning(quint16 peerPort) const
{
    // /proc/net/tcp: "sl local rem st ... inode"; the peer's end is the
    // socket whose local port is peerPort and whose remote port is ours.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    // /proc/net/tcp shows ports as four uppercase hex digits, e.g. port 4660 becomes ":1234".
    const QByteArray local = ':' + QByteArray::number(peerPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote = ':' + QByteArray::number(m_port, 16).toUpper().rightJustified(4, '0');
    QByteArray inode;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 9 && f.at(1).endsWith(local) && f.at(2).endsWith(remote)) {
            // The tenth field of the matching row is the socket's inode.
            inode = f.at(9);
            break;
        }
    }
    if (inode.isEmpty())
        return {};
    const QString target = QStringLiteral("socket:[") + QString::fromLatin1(inode) + QLatin1Char(']');
    // The table is copied under the lock so the /proc scan runs without holding it.
    QHash<qint64, QString> exits;
    {
        std::lock_guard lock(m_mutex);
        exits = m_exits;
    }
    for (auto it = exits.cbegin(); it != exits.cend(); ++it) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(it.key()));
        for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char link[128] = {};
            const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), link, sizeof link - 1);
            // Each fd link of an exit process is compared with "socket:[inode]"; a match means
            // that exit opened the connection.
            if (n > 0 && QLatin1String(link, n) == target)
                return it.value();
        }
    }
    return {};
}

QStringList PrivateTorNetworkOrigin::peers() const
{
    std::lock_guard lock(m_mutex);
    return m_peers;
}

void PrivateTorNetworkOrigin::acceptLoop()
{
    while (!m_stopping) {
        pollfd pfd{m_listenFd, POLLIN, 0};
        // The 100 ms poll timeout makes the loop check m_stopping at least ten times a second.
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        std::lock_guard lock(m_mutex);
        m_workers.emplace_back([this, fd, p = QString::fromLatin1(text), port = ntohs(peer.sin_port)] { serve(fd, p, port); });
    }
}

void PrivateTorNetworkOrigin::serve(int fd, QString peer, quint16 peerPort)
{
    const QString exit = exitOwning(peerPort);
    const bool isExit = !exit.isEmpty();
    // A connection owned by an exit process is reported under the exit's address instead of the
    // peer address.
    if (isExit)
        peer = exit;

    QByteArray request;
    // Reading stops at the end of the headers, at 64 KiB, when the peer closes, or on stop.
    while (!request.contains("\r\n\r\n") && request.size() < 65536 && !m_stopping) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        request.append(buf, n);
    }
    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
    // The request target is the second word of the request line; a missing word gives an empty
    // URL.
    const QUrl target(QString::fromLatin1(first.value(1)));
    {
        std::lock_guard lock(m_mutex);
        m_peers << peer;
    }

    if (target.path() == QLatin1String("/ip")) {
        const QByteArray body = peer.toLatin1();
        sendAll(fd, head("text/plain", body.size()) + body);
    } else if (target.path() == QLatin1String("/api/ip")) {
        const QByteArray body = "{\"IP\":\"" + peer.toLatin1() + "\",\"IsTor\":" + (isExit ? "true" : "false") + "}";
        sendAll(fd, head("application/json", body.size()) + body);
    } else if (target.path() == QLatin1String("/slow")) {
        // The s value is bounded to 1–600 seconds, and a missing or non-numeric value becomes 1.
        // For example, s=3 gives 30 ticks, a Content-Length of 30 and one dot every 100 ms.
        const int seconds = qBound(1, QUrlQuery(target).queryItemValue(QStringLiteral("s")).toInt(), 600);
        const int ticks = seconds * 10;
        if (sendAll(fd, head("text/plain", ticks))) {
            for (int i = 0; i < ticks && !m_stopping; ++i) {
                if (!sendAll(fd, QByteArray(1, '.')))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    } else {
        sendAll(fd, head("text/plain", greeting().size()) + greeting());
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}
