#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A TCP server on 127.0.0.1 at a free port that runs `handler` on a thread
// of its own for every connection. The destructor ends every connection and
// joins every thread.
class BridgeLoopbackServer
{
public:
    using Handler = std::function<void(int fd)>;

    explicit BridgeLoopbackServer(Handler handler);
    ~BridgeLoopbackServer();

    BridgeLoopbackServer(const BridgeLoopbackServer &) = delete;
    BridgeLoopbackServer &operator=(const BridgeLoopbackServer &) = delete;

    std::uint16_t port() const { return m_port; }

private:
    void acceptLoop();

    Handler m_handler;
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    bool m_stopping = false;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};
