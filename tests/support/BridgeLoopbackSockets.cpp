/*
 * Blocking TCP helpers over IPv4 loopback. Every read goes through `readSome`, which polls against
 * a fixed deadline taken once per call, so a whole `readExactly`, `readUntilEnd` or `readUntil`
 * ends at its limit however the bytes arrive. A read that times out or fails simply ends the loop
 * and returns what arrived so far. Sends loop until every byte is out or the socket fails.
 */
#include "BridgeLoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace BridgeLoopbackSockets {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    // Example: a deadline 250 ms ahead gives 250; one already passed gives 0, so `poll` returns at
    // once and the read counts as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// One read of whatever is available before the deadline: >0 bytes, 0 at end
// of stream, -1 on error or time-out.
int readSome(int fd, char *buffer, int size, Clock::time_point deadline)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, remainingMs(deadline));
        // A signal interrupting `poll` or `recv` retries with the time still left, not with a
        // fresh limit.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        // `recv` returns 0 when the peer has ended its side, which callers take as the end of
        // stream.
        const ssize_t n = ::recv(fd, buffer, size_t(size), 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? -1 : int(n);
    }
}

} // namespace

int listenOnLoopback(std::uint16_t *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zero-initialised port asks the system for a free one; `getsockname` below reads back the
    // port it chose.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 256) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    if (port)
        *port = ntohs(address.sin_port);
    return fd;
}

std::uint16_t freePort()
{
    std::uint16_t port = 0;
    // The port is only known free at the moment it was bound; it is released before the caller
    // uses it.
    const int fd = listenOnLoopback(&port);
    ::close(fd);
    return port;
}

int connectTo(const char *host, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host, &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int connectToLoopback(std::uint16_t port)
{
    return connectTo("127.0.0.1", port);
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // `MSG_NOSIGNAL` turns a send to a closed peer into an error return instead of a SIGPIPE
        // signal.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte send is treated as failure so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QByteArray readExactly(int fd, int size, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    QByteArray out;
    char buffer[16384];
    while (out.size() < size) {
        // Each read asks for at most the bytes still wanted, so nothing past `size` is taken from
        // the socket. Example: for 20000, reads of up to 16384 and then 3616.
        const int n = readSome(fd, buffer, std::min<int>(int(sizeof buffer), size - int(out.size())), deadline);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

QByteArray readUntilEnd(int fd, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    QByteArray out;
    char buffer[65536];
    for (;;) {
        const int n = readSome(fd, buffer, int(sizeof buffer), deadline);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

QByteArray readUntil(int fd, const QByteArray &marker, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    QByteArray out;
    char buffer[16384];
    // The whole buffer is searched after each read, so a marker split across two reads is still
    // found. Bytes after the marker that came in the same read stay in the result.
    while (!out.contains(marker)) {
        const int n = readSome(fd, buffer, int(sizeof buffer), deadline);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

void shutdownWrite(int fd)
{
    ::shutdown(fd, SHUT_WR);
}

void closeSocket(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace BridgeLoopbackSockets
