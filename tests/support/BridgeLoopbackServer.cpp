/*
 * Accepts loopback connections on a thread of its own and hands each to the handler on a further
 * thread, keeping every descriptor and thread. The destructor stops intake, wakes every blocked
 * call by shutting sockets down, joins all threads, and only then closes the connection
 * descriptors.
 */
#include "BridgeLoopbackServer.h"

#include "BridgeLoopbackSockets.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

BridgeLoopbackServer::BridgeLoopbackServer(Handler handler) : m_handler(std::move(handler))
{
    m_listenFd = BridgeLoopbackSockets::listenOnLoopback(&m_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

BridgeLoopbackServer::~BridgeLoopbackServer()
{
    {
        // `m_stopping` is set under the same lock `acceptLoop` takes after each accept. A
        // connection accepted while stopping is therefore closed unhandled rather than started
        // after the threads are joined.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (int fd : m_connections)
            ::shutdown(fd, SHUT_RDWR);
    }
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    ::close(m_listenFd);
    for (auto &thread : m_threads)
        thread.join();
    // Descriptors stay open until now so that a number is never reused while
    // the shutdown above could still reach it.
    for (int fd : m_connections)
        ::close(fd);
}

void BridgeLoopbackServer::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(m_mutex);
        if (fd < 0 || m_stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_connections.push_back(fd);
        m_threads.emplace_back([this, fd] {
            // After the handler returns, the connection is shut but not closed; closing waits for
            // the destructor.
            m_handler(fd);
            ::shutdown(fd, SHUT_RDWR);
        });
    }
}
