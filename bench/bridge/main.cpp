// Whole-process benchmark of the HTTP-to-SOCKS5 bridge against Privoxy and a
// direct SOCKS5 connection, all through one danted to a fast loopback origin.
//
//   bench_bridge [--bulk-mib N] [--bulk-rounds R] [--seconds S] [--short-rounds R] [--clients 1,64,512]
//                [--idle N]
//
// Everything runs on 127.0.0.1. The bridge runs in a child process (this
// program started with --serve-bridge) so its memory can be read on its own.

#include "BridgeLoopbackSockets.h"
#include "QuillonCore/Services/HTTPToSOCKS5Bridge.h"
#include "Socks5DantedServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <asio.hpp>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

// --- plain blocking sockets for the load generator --------------------------

int connectLoopback(std::uint16_t port)
{
    // Callers treat a negative result as a failed connection to the loopback port and a
    // non-negative one as an open descriptor that they must close.
    return BridgeLoopbackSockets::connectToLoopback(port);
}

bool sendAll(int fd, const std::string &text)
{
    // QByteArray::fromRawData wraps the string's bytes without copying them, so `text` has to stay
    // alive for the whole call.
    return BridgeLoopbackSockets::sendAll(fd, QByteArray::fromRawData(text.data(), qsizetype(text.size())));
}

// The explicit length keeps embedded zero bytes, such as those in the SOCKS5 greeting and request,
// which a C string would cut short.
bool sendAll(int fd, const char *data, std::size_t size) { return sendAll(fd, std::string(data, size)); }

bool readExactly(int fd, char *buffer, std::size_t size)
{
    // recv may return fewer bytes than asked, so it loops until all `size` bytes arrive. End of
    // stream (0) or an error returns false, and the buffer may then hold a partial read.
    while (size > 0) {
        const ssize_t n = ::recv(fd, buffer, size, 0);
        if (n <= 0)
            return false;
        buffer += n;
        size -= std::size_t(n);
    }
    return true;
}

std::uint16_t freePort()
{
    return BridgeLoopbackSockets::freePort();
}

bool waitForPort(std::uint16_t port)
{
    // Polls for up to about five seconds (200 tries, 25 ms apart) until something accepts on the
    // port. Each successful probe is closed at once, so the server under test sees one extra short
    // connection.
    for (int i = 0; i < 200; ++i) {
        const int fd = connectLoopback(port);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

void raiseDescriptorLimit()
{
    rlimit limit{};
    // Raises the soft descriptor limit to the hard one. The idle test holds 1000 tunnels open in
    // this process, and runs with 512 clients each hold a socket. A failing setrlimit is ignored
    // and the old limit stays.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// --- origin ---------------------------------------------------------------
// Reads one line. "BULK n" streams n bytes; any other line gets a short answer.
// Either way the origin then ends its side and waits for the client to close.

class Origin
{
public:
    // Binding to port 0 lets the kernel pick a free loopback port, which port() reads back. All
    // connections share the 1 MiB buffer of 'x' as bulk payload. accept() is queued before the
    // four threads call run(), so run() has pending work and does not return at once.
    Origin() : m_acceptor(m_context, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
    {
        m_chunk.assign(1 << 20, 'x');
        accept();
        for (int i = 0; i < 4; ++i)
            m_threads.emplace_back([this] { m_context.run(); });
    }
    ~Origin()
    {
        // stop() makes every run() call return, even with connections still open, so the joins
        // below finish.
        m_context.stop();
        for (auto &thread : m_threads)
            thread.join();
    }
    std::uint16_t port() const { return m_acceptor.local_endpoint().port(); }

private:
    // Each asynchronous handler captures a shared_ptr to the connection. The connection and its
    // socket live exactly as long as some handler is pending. `chunk` refers to the Origin's
    // buffer and is never copied.
    struct Connection : std::enable_shared_from_this<Connection>
    {
        explicit Connection(tcp::socket s, const std::string &chunk) : socket(std::move(s)), chunk(chunk) {}
        tcp::socket socket;
        const std::string &chunk;
        asio::streambuf line;
        unsigned long long remaining = 0;
        char sink[256];

        void start()
        {
            socket.set_option(tcp::no_delay(true));
            // The request is one line. async_read_until may pull bytes past the newline into
            // `line`, and nothing reads them.
            asio::async_read_until(socket, line, '\n', [self = shared_from_this()](asio::error_code error, std::size_t) {
                if (error)
                    return;
                std::istream in(&self->line);
                std::string word;
                in >> word;
                // "BULK 1073741824" sets `remaining` to 1073741824 and starts streaming. Any other
                // word gets 128 bytes of 'r', the exact size runShort checks for.
                if (word == "BULK") {
                    in >> self->remaining;
                    self->sendBulk();
                } else {
                    // The answer is static so its buffer outlives every pending async_write that
                    // refers to it.
                    static const std::string answer(128, 'r');
                    asio::async_write(self->socket, asio::buffer(answer),
                                      [self](asio::error_code, std::size_t) { self->finish(); });
                }
            });
        }
        void sendBulk()
        {
            if (remaining == 0) {
                finish();
                return;
            }
            // Each step writes at most one chunk. For example, 2.5 MiB remaining goes out as 1
            // MiB, 1 MiB, then 0.5 MiB, and the next call finds zero and finishes. A write error
            // drops the connection without finishing.
            const std::size_t n = std::size_t(std::min<unsigned long long>(remaining, chunk.size()));
            asio::async_write(socket, asio::buffer(chunk.data(), n),
                              [self = shared_from_this(), n](asio::error_code error, std::size_t) {
                                  if (error)
                                      return;
                                  self->remaining -= n;
                                  self->sendBulk();
                              });
        }
        void finish()
        {
            asio::error_code ignored;
            // The half-close gives the client end of stream, which is how runBulk and runShort
            // know the answer is complete. The error is ignored because finish() re-runs after
            // every drained read.
            socket.shutdown(tcp::socket::shutdown_send, ignored);
            // Drains and discards whatever the client still sends, re-arming until end of stream
            // or an error. That way the origin never closes first and the client's close is the
            // last step of each exchange.
            socket.async_read_some(asio::buffer(sink), [self = shared_from_this()](asio::error_code error, std::size_t) {
                if (!error)
                    self->finish();
            });
        }
    };

    void accept()
    {
        // Re-arms itself after each accepted socket. Any accept error ends accepting for good.
        m_acceptor.async_accept([this](asio::error_code error, tcp::socket socket) {
            if (error)
                return;
            std::make_shared<Connection>(std::move(socket), m_chunk)->start();
            accept();
        });
    }

    // m_context is declared before m_acceptor, so it is constructed first. The acceptor's
    // initializer passes it in, and the acceptor is destroyed before it.
    asio::io_context m_context;
    tcp::acceptor m_acceptor;
    std::string m_chunk;
    std::vector<std::thread> m_threads;
};

// --- paths under test ---------------------------------------------------------

enum class PathKind { bridge, privoxy, direct };

struct Path
{
    // Decides in openTunnel whether to speak SOCKS5 directly or send an HTTP CONNECT.
    PathKind kind;
    const char *name;
    std::uint16_t port;   // proxy port, or danted's for the direct path
    // A zero pid also makes the CPU and memory measurements skip the path.
    qint64 pid = 0;       // proxy process, 0 for the direct path
};

// Opens a tunnel to the origin through the path; returns the descriptor ready
// for tunnel bytes, or -1.
int openTunnel(const Path &path, std::uint16_t originPort)
{
    const int fd = connectLoopback(path.port);
    if (fd < 0)
        return -1;
    if (path.kind == PathKind::direct) {
        // SOCKS5 greeting: version 5, one method, method 0 (no authentication). Any other method
        // choice in the reply counts as failure.
        const char greeting[] = {5, 1, 0};
        char method[2];
        if (!sendAll(fd, greeting, 3) || !readExactly(fd, method, 2) || method[1] != 0) {
            ::close(fd);
            return -1;
        }
        std::string request = {5, 1, 0, 3, 9};
        request += "127.0.0.1";
        // The port is sent big-endian. For example, 40000 (0x9C40) goes out as 0x9C then 0x40.
        request += char(originPort >> 8);
        request += char(originPort & 0xFF);
        char reply[10];
        // The reply code must be 0, and the address type must be 1 (IPv4), so exactly 4 address
        // bytes and 2 port bytes follow. Any other address type is rejected rather than parsed.
        if (!sendAll(fd, request) || !readExactly(fd, reply, 4) || reply[1] != 0 || reply[3] != 1
            || !readExactly(fd, reply + 4, 6)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // The bridge and Privoxy paths both take the same HTTP CONNECT with a matching Host header.
    const std::string target = "127.0.0.1:" + std::to_string(originPort);
    if (!sendAll(fd, "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n")) {
        ::close(fd);
        return -1;
    }
    // Read the answer head the way a buffered client does, in as few reads as
    // the bytes arrive in, but take no tunnel byte with it: peek at what has
    // arrived, then consume exactly up to the blank line. (A read per byte
    // would charge this path dozens of system calls the direct path never
    // makes.)
    std::string head;
    char peeked[4096];
    for (;;) {
        // A peek with MSG_PEEK blocks until new bytes arrive. Because earlier peeked bytes are
        // consumed below, each peek sees only bytes not yet in `head`. A head longer than 8192
        // bytes, or a closed connection, fails the tunnel.
        const ssize_t n = ::recv(fd, peeked, sizeof peeked, MSG_PEEK);
        if (n <= 0 || head.size() + std::size_t(n) > 8192) {
            ::close(fd);
            return -1;
        }
        // The blank line may straddle two peeks, so the search starts up to three bytes before the
        // newly appended data.
        const std::size_t searchFrom = head.size() >= 3 ? head.size() - 3 : 0;
        head.append(peeked, std::size_t(n));
        const std::size_t end = head.find("\r\n\r\n", searchFrom);
        // Everything peeked belongs to the head unless the blank line ends earlier.
        const std::size_t take = end == std::string::npos ? std::size_t(n) : end + 4 - (head.size() - std::size_t(n));
        if (end != std::string::npos)
            head.resize(end + 4);
        // Consumes exactly the bytes that belong to the head, reusing `peeked` as scratch space.
        if (!readExactly(fd, peeked, take)) {
            ::close(fd);
            return -1;
        }
        if (end != std::string::npos)
            break;
    }
    // Only a 200 status from an HTTP/1.1 or HTTP/1.0 answer counts as an open tunnel. Any other
    // status closes the socket.
    if (head.compare(0, 12, "HTTP/1.1 200") != 0 && head.compare(0, 12, "HTTP/1.0 200") != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct BulkResult
{
    double gigabytesPerSecond = 0;
    bool ok = false;
};

BulkResult runBulk(const Path &path, std::uint16_t originPort, unsigned long long bytes)
{
    BulkResult result;
    const int fd = openTunnel(path, originPort);
    if (fd < 0)
        return result;
    std::vector<char> buffer(1 << 20);
    // The clock starts before the BULK request, so the origin's setup and the first round trip
    // count toward the time.
    const auto start = Clock::now();
    sendAll(fd, "BULK " + std::to_string(bytes) + "\n");
    unsigned long long received = 0;
    // Reads until the origin's half-close (recv returns 0) or an error, counting bytes only.
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        received += std::size_t(n);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    // For example, 1 GiB (1073741824 bytes) received in 0.5 s gives about 2.15. The unit is
    // decimal gigabytes per second, and only an exact byte count marks the run ok.
    result.ok = received == bytes;
    result.gigabytesPerSecond = double(received) / seconds / 1e9;
    return result;
}

struct ShortResult
{
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double cpuMicrosPerExchange = 0;   // the proxy process's own CPU time; 0 for the direct path
    long errors = 0;
};

// CPU time a process has used so far, over all of its threads, in nanoseconds
// (the scheduler's own account, finer than the tick-based times in /proc/pid/stat).
double cpuNanoseconds(qint64 pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    // Sums the first field of each thread's schedstat, the nanoseconds that thread has run on a
    // CPU. A file that cannot be opened adds nothing.
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toDouble();
    }
    return total;
}

// `clients` threads each run whole exchanges back to back for `seconds`:
// connect, open the tunnel, send a short request, read the answer to its end.
ShortResult runShort(const Path &path, std::uint16_t originPort, int clients, double seconds)
{
    // Every worker lambda captures these locals by reference. They stay valid because all threads
    // are joined before the function returns.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<long> errors{0};
    std::vector<std::thread> threads;
    const double cpuBefore = path.pid ? cpuNanoseconds(path.pid) : 0;
    const auto begin = Clock::now();
    for (int i = 0; i < clients; ++i) {
        // Each thread collects latencies into its own vector and merges them under the mutex once
        // at the end, so the timed loop takes no lock.
        threads.emplace_back([&] {
            std::vector<double> mine;
            char buffer[4096];
            // Relaxed ordering is enough because the flag only tells the workers to stop. A thread
            // finishes its current exchange before it sees the flag.
            while (!stop.load(std::memory_order_relaxed)) {
                // A latency spans connect, tunnel setup, the request and the whole answer up to
                // the origin's end of stream.
                const auto start = Clock::now();
                const int fd = openTunnel(path, originPort);
                bool ok = fd >= 0 && sendAll(fd, std::string("PING\n"));
                std::size_t received = 0;
                while (ok) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n < 0)
                        ok = false;
                    if (n <= 0)
                        break;
                    received += std::size_t(n);
                }
                if (fd >= 0)
                    ::close(fd);
                // An exchange succeeds only with no recv error and exactly the 128-byte answer
                // before end of stream. Anything else, including a failed tunnel, counts as an
                // error.
                if (ok && received == 128)
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                else
                    ++errors;
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto &thread : threads)
        thread.join();
    // Measured after the joins, so it includes the exchanges still running when the flag was set.
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = path.pid ? cpuNanoseconds(path.pid) - cpuBefore : 0;

    ShortResult result;
    result.errors = errors;
    // With no successful exchange, only `errors` is filled in and every rate and latency stays 0.
    if (latencies.empty())
        return result;
    // CPU is spread over all attempts, failed ones included. For example, 50,000,000 ns over 1000
    // exchanges gives 50 µs each.
    result.cpuMicrosPerExchange = cpu / 1000.0 / double(latencies.size() + std::size_t(result.errors));
    std::sort(latencies.begin(), latencies.end());
    result.perSecond = double(latencies.size()) / elapsed;
    // For 1000 sorted latencies, p50 is index 500 and p99 is index min(999, 990) = 990. A single
    // latency serves as both.
    result.p50Ms = latencies[latencies.size() / 2];
    result.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    return result;
}

long statusKiB(qint64 pid, const char *key)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The key includes its colon, so a line such as "VmRSS:     12345 kB" yields 12345.
        // Returns -1 if the file is unreadable or the key is missing.
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Resident memory of a process and all of its descendants (Privoxy and our
// bridge are single processes; this also covers a forking proxy).
struct MemoryResult
{
    // A value of -1 marks a figure that was not measured. The direct path keeps these defaults.
    long baselineKiB = -1;
    long peakKiB = -1;
    double perTunnelKiB = -1;
    int opened = 0;
};

MemoryResult runIdle(const Path &path, std::uint16_t originPort, int tunnels)
{
    MemoryResult result;
    if (path.pid == 0)
        return result;
    result.baselineKiB = statusKiB(path.pid, "VmRSS:");
    std::vector<int> fds;
    // Stops at the first tunnel that fails to open. `opened` records how many actually did.
    for (int i = 0; i < tunnels; ++i) {
        const int fd = openTunnel(path, originPort);
        if (fd < 0)
            break;
        fds.push_back(fd);
    }
    result.opened = int(fds.size());
    // The pause gives the proxy time to finish setting up the tunnels before its resident size is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long withTunnels = statusKiB(path.pid, "VmRSS:");
    result.peakKiB = statusKiB(path.pid, "VmHWM:");
    // For example, 8000 KiB before and 72000 KiB with 1000 tunnels gives 64 KiB per tunnel.
    if (result.opened > 0)
        result.perTunnelKiB = double(withTunnels - result.baselineKiB) / result.opened;
    for (int fd : fds)
        ::close(fd);
    return result;
}

// --- child processes ------------------------------------------------------------

class Child
{
public:
    explicit Child(const QString &program, const QStringList &arguments, const QString &dataHome = {},
                   bool quiet = false)
    {
        // Pointing both XDG directories at `dataHome` makes the child read and write its data and
        // configuration under the temporary directory.
        if (!dataHome.isEmpty()) {
            auto environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dataHome);
            m_process.setProcessEnvironment(environment);
        }
        // The child's stderr goes to this process's stderr, while stdout stays readable; the
        // bridge reports its port there.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (quiet)
            m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        // The result is not checked here. Callers find a dead child when its port never opens.
        m_process.waitForStarted(5000);
    }
    ~Child()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Asks the child to stop, then kills it if it has not exited within five seconds.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

QString findTool(const QString &name)
{
    // Searches PATH first, then /usr/sbin and /sbin. Returns an empty string if neither has the
    // program.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Succeeds only if the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

std::unique_ptr<Child> startPrivoxy(const QTemporaryDir &dir, std::uint16_t port, std::uint16_t socksPort)
{
    // Privoxy listens on loopback and forwards every URL to danted through SOCKS5. The client
    // limit matches the bridge's 4096, so neither proxy is capped below the largest concurrency.
    const QByteArray config = "listen-address 127.0.0.1:" + QByteArray::number(port) + "\n"
                              "forward-socks5t / 127.0.0.1:" + QByteArray::number(socksPort) + " .\n"
                              "max-client-connections 4096\n"
                              "keep-alive-timeout 5\n"
                              "socket-timeout 60\n";
    const QString path = dir.filePath(QStringLiteral("privoxy.conf"));
    writeFile(path, config);
    // --no-daemon keeps Privoxy in the foreground, so the QProcess pid is the proxy itself.
    // `quiet` sends its stderr to the null device.
    auto child = std::make_unique<Child>(findTool(QStringLiteral("privoxy")),
                                         QStringList{QStringLiteral("--no-daemon"), path}, QString(), true);
    // Returning nullptr destroys the child, whose destructor stops the process.
    return waitForPort(port) ? std::move(child) : nullptr;
}

std::unique_ptr<Child> startBridge(const QTemporaryDir &dir, std::uint16_t socksPort, std::uint16_t *port)
{
    // Runs this same executable in serve mode, with the bridge's data under the temporary
    // directory.
    auto child = std::make_unique<Child>(QCoreApplication::applicationFilePath(),
                                         QStringList{QStringLiteral("--serve-bridge"), QString::number(socksPort)},
                                         dir.filePath(QStringLiteral("bridge-data")));
    child->process().setReadChannel(QProcess::StandardOutput);
    if (!child->process().waitForReadyRead(10000))
        return nullptr;
    *port = std::uint16_t(child->process().readLine().trimmed().toUInt());
    return *port != 0 && waitForPort(*port) ? std::move(child) : nullptr;
}

// The child side: run the bridge until terminated.
int serveBridge(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // main only enters this mode with at least three arguments, so argv[2] exists and holds
    // danted's port.
    const int socksPort = QString::fromLocal8Bit(argv[2]).toInt();
    HTTPToSOCKS5Bridge bridge;
    auto limits = bridge.limits();
    limits.maxClients = 4096;
    bridge.setLimits(limits);
    // The port from freePort may be taken again before start binds it, so up to ten ports are
    // tried. Each failure shows up as an HTTPBridgeError.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::uint16_t port = freePort();
        try {
            bridge.start(port, socksPort);
            // The port is printed only after start succeeded, so the parent never gets a port with
            // no listener. The flush pushes it through the pipe, since stdout to a pipe is
            // buffered.
            std::printf("%u\n", unsigned(port));
            std::fflush(stdout);
            return app.exec();
        } catch (const HTTPBridgeError &) {
        }
    }
    return 1;
}

// --- report ------------------------------------------------------------------

double median(std::vector<double> values)
{
    // Takes the vector by value so sorting leaves the caller's data alone. An even count gives the
    // upper middle, for example {1,2,3,4} gives 3.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A ratio as printed; "-" where it could not be measured.
std::string ratioText(double value)
{
    // Covers both 0 (an empty median) and -1 (from shortRatio). For example, 1.234 prints as
    // "1.23x".
    if (value <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", value);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // The check runs before any QCoreApplication exists, so the child builds its own in
    // serveBridge.
    if (argc >= 3 && std::strcmp(argv[1], "--serve-bridge") == 0)
        return serveBridge(argc, argv);

    QCoreApplication app(argc, argv);
    raiseDescriptorLimit();
    unsigned long long bulkBytes = 1ull << 30;
    double seconds = 3.0;
    int idleTunnels = 1000;
    int bulkRounds = 7;
    int shortRounds = 3;
    std::vector<int> concurrency;
    // Options are read in flag-value pairs. Unknown flags are skipped along with their value, and
    // a trailing flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        // --bulk-mib 512 becomes 512 << 20 = 536870912 bytes.
        if (std::strcmp(argv[i], "--bulk-mib") == 0)
            bulkBytes = std::stoull(argv[i + 1]) << 20;
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::stod(argv[i + 1]);
        else if (std::strcmp(argv[i], "--idle") == 0)
            idleTunnels = std::stoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--bulk-rounds") == 0)
            bulkRounds = std::max(1, std::stoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--short-rounds") == 0)
            shortRounds = std::max(1, std::stoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--clients") == 0) {
            // Entries that are not positive numbers, including non-numeric ones, become 1 client.
            for (const QByteArray &count : QByteArray(argv[i + 1]).split(','))
                concurrency.push_back(std::max(1, count.toInt()));
        }
    }

    // These objects are destroyed in reverse order. The proxy children, declared later, stop
    // before danted, the origin and the temporary directory go away.
    QTemporaryDir dir;
    Origin origin;
    Socks5DantedServer danted;
    if (!danted.start()) {
        std::fprintf(stderr, "danted did not start (is dante-server installed?)\n");
        return 1;
    }
    const std::uint16_t dantedPort = danted.port();

    if (concurrency.empty())
        concurrency = {1, 64, 512};
    struct Row
    {
        Path path;
        MemoryResult memory;
        BulkResult bulk;
        std::vector<ShortResult> shorts;                    // per concurrency: medians of the rounds
        std::vector<std::vector<ShortResult>> shortRuns;    // per concurrency, per round
    };
    std::vector<Row> rows;

    std::uint16_t bridgePort = 0;
    auto bridgeProcess = startBridge(dir, dantedPort, &bridgePort);
    const std::uint16_t privoxyPort = freePort();
    auto privoxyProcess = startPrivoxy(dir, privoxyPort, dantedPort);
    if (!bridgeProcess || !privoxyProcess) {
        std::fprintf(stderr, "%s did not start\n", bridgeProcess ? "privoxy" : "the bridge");
        return 1;
    }
    // The order bridge, Privoxy, direct is relied on below. Indices 2 and 1 are the ratio
    // references, and rows[0] and rows[2] feed the bulk goal.
    rows.push_back({{PathKind::bridge, "Quillon bridge", bridgePort, bridgeProcess->pid()}, {}, {}, {}, {}});
    rows.push_back({{PathKind::privoxy, "Privoxy", privoxyPort, privoxyProcess->pid()}, {}, {}, {}, {}});
    rows.push_back({{PathKind::direct, "direct SOCKS5", dantedPort, 0}, {}, {}, {}, {}});

    // Memory first, while both proxies are fresh, so each one's peak is the
    // one it reached with the idle tunnels open.
    for (Row &row : rows) {
        if (row.path.pid == 0)
            continue;
        std::fprintf(stderr, "%s: %d idle tunnels...\n", row.path.name, idleTunnels);
        row.memory = runIdle(row.path, origin.port(), idleTunnels);
        // A pause between the proxies, so the second measurement starts after the first proxy's
        // tunnels are closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // danted's own speed varies from run to run, so the paths take turns and
    // each keeps its median.
    std::vector<std::vector<double>> bulkRuns(rows.size());
    for (int round = 0; round < bulkRounds; ++round) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::fprintf(stderr, "%s: bulk %llu MiB (round %d)...\n", rows[i].path.name, bulkBytes >> 20, round + 1);
            const BulkResult result = runBulk(rows[i].path, origin.port(), bulkBytes);
            std::fprintf(stderr, "  %.2f GB/s\n", result.gigabytesPerSecond);
            // `ok` stays true only if every round received the full byte count.
            rows[i].bulk.ok = round == 0 ? result.ok : rows[i].bulk.ok && result.ok;
            bulkRuns[i].push_back(result.gigabytesPerSecond);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].bulk.gigabytesPerSecond = median(bulkRuns[i]);
    // Ratios are medians of the ratios within each round: the paths of one
    // round ran back to back, under the same load on the machine.
    auto bulkRatio = [&](std::size_t i, std::size_t reference) {
        std::vector<double> ratios;
        for (int round = 0; round < bulkRounds; ++round) {
            // Rounds where the reference measured zero are skipped. If none remain, the median is
            // 0 and prints as "-".
            if (bulkRuns[reference][round] > 0)
                ratios.push_back(bulkRuns[i][round] / bulkRuns[reference][round]);
        }
        return ratioText(median(ratios));
    };

    // Short exchanges take turns in rounds too, for the same reason; each path
    // warms up before every run.
    for (Row &row : rows)
        row.shortRuns.resize(concurrency.size());
    for (std::size_t c = 0; c < concurrency.size(); ++c) {
        for (int round = 0; round < shortRounds; ++round) {
            for (Row &row : rows) {
                std::fprintf(stderr, "%s: short exchanges, %d clients (round %d)...\n", row.path.name, concurrency[c],
                             round + 1);
                // The warm-up run's result is discarded.
                runShort(row.path, origin.port(), concurrency[c], 0.5);   // warm-up
                row.shortRuns[c].push_back(runShort(row.path, origin.port(), concurrency[c], seconds));
            }
        }
    }
    for (Row &row : rows) {
        for (const auto &runs : row.shortRuns) {
            std::vector<double> rates, p50s, p99s, cpus;
            ShortResult combined;
            for (const ShortResult &run : runs) {
                rates.push_back(run.perSecond);
                p50s.push_back(run.p50Ms);
                p99s.push_back(run.p99Ms);
                cpus.push_back(run.cpuMicrosPerExchange);
                // Errors are summed over all rounds, while rates, latencies and CPU are medians of
                // the rounds.
                combined.errors += run.errors;
            }
            combined.perSecond = median(rates);
            combined.p50Ms = median(p50s);
            combined.p99Ms = median(p99s);
            combined.cpuMicrosPerExchange = median(cpus);
            row.shorts.push_back(combined);
        }
    }
    // Median of the per-round ratios of a row to a reference row.
    const auto shortRatio = [&](const Row &row, const Row &reference, std::size_t c, double ShortResult::*field) {
        std::vector<double> ratios;
        for (int round = 0; round < shortRounds; ++round) {
            const double value = row.shortRuns[c][round].*field;
            const double base = reference.shortRuns[c][round].*field;
            if (value > 0 && base > 0)
                ratios.push_back(value / base);
        }
        return ratios.empty() ? -1.0 : median(ratios);
    };

    const Row &bridge = rows[0];
    const Row &privoxy = rows[1];
    const Row &direct = rows[2];

    std::printf("\nHTTP-to-SOCKS5 bridge benchmark (loopback, danted as SOCKS5 server)\n\n");
    std::printf("Bulk, one CONNECT tunnel, %llu MiB, median of %d rounds (ratios: median of per-round ratios):\n",
                bulkBytes >> 20, bulkRounds);
    std::printf("  %-16s %10s %10s %10s\n", "path", "GB/s", "vs direct", "vs Privoxy");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The direct row compared with itself shows 1.00x wherever it measured anything.
        std::printf("  %-16s %10.2f %10s %10s%s\n", rows[i].path.name, rows[i].bulk.gigabytesPerSecond,
                    bulkRatio(i, 2).c_str(), bulkRatio(i, 1).c_str(), rows[i].bulk.ok ? "" : "  (incomplete)");
    }

    std::printf("\nShort CONNECT exchanges (connect, tunnel, 5-byte request, 128-byte answer, close), %.0f s each, "
                "median of %d rounds (ratios: median of per-round ratios):\n",
                seconds, shortRounds);
    std::printf("  %-16s %7s %10s %9s %9s %10s %10s %10s %10s %9s %7s\n", "path", "clients", "per s", "p50 ms",
                "p99 ms", "rate/dir", "p99/dir", "rate/Prx", "p99/Prx", "CPU us/x", "errors");
    for (std::size_t c = 0; c < concurrency.size(); ++c) {
        for (const Row &row : rows) {
            const ShortResult &r = row.shorts[c];
            // The direct path has no proxy process, so its CPU column stays "-".
            char cpu[32] = "-";
            if (row.path.pid != 0)
                std::snprintf(cpu, sizeof cpu, "%.0f", r.cpuMicrosPerExchange);
            std::printf("  %-16s %7d %10.0f %9.3f %9.3f %10s %10s %10s %10s %9s %7ld\n", row.path.name, concurrency[c],
                        r.perSecond, r.p50Ms, r.p99Ms,
                        ratioText(shortRatio(row, direct, c, &ShortResult::perSecond)).c_str(),
                        ratioText(shortRatio(row, direct, c, &ShortResult::p99Ms)).c_str(),
                        ratioText(shortRatio(row, privoxy, c, &ShortResult::perSecond)).c_str(),
                        ratioText(shortRatio(row, privoxy, c, &ShortResult::p99Ms)).c_str(), cpu, r.errors);
        }
    }

    std::printf("\nMemory with %d idle tunnels open (proxy process only):\n", idleTunnels);
    std::printf("  %-16s %8s %12s %12s %14s\n", "path", "opened", "before KiB", "peak KiB", "KiB/tunnel");
    // Only the two proxies have memory figures. The direct row was never measured.
    for (const Row &row : {bridge, privoxy}) {
        std::printf("  %-16s %8d %12ld %12ld %14.1f\n", row.path.name, row.memory.opened, row.memory.baselineKiB,
                    row.memory.peakKiB, row.memory.perTunnelKiB);
    }

    const auto shortGoal = [&](const Row &reference, double rateAtLeast, double p99AtMost) {
        for (std::size_t c = 0; c < concurrency.size(); ++c) {
            const double rate = shortRatio(bridge, reference, c, &ShortResult::perSecond);
            const double p99 = shortRatio(bridge, reference, c, &ShortResult::p99Ms);
            // The goal fails at the first concurrency with any bridge error, a rate ratio below
            // the bound (an unmeasurable -1 counts too), an unmeasurable p99 ratio, or one above
            // the bound. For example, rate 0.95x and p99 1.10x against direct pass the 0.9 / 1.2
            // goal.
            if (bridge.shorts[c].errors > 0 || rate < rateAtLeast || p99 < 0 || p99 > p99AtMost)
                return "NOT met";
        }
        return "met";
    };
    std::printf("\nGoals:\n");
    std::printf("  bulk >= 0.90x direct: %s\n", [&] {
        std::vector<double> ratios;
        for (int round = 0; round < bulkRounds; ++round)
            ratios.push_back(bulkRuns[0][round] / std::max(1e-9, bulkRuns[2][round]));
        return median(ratios) >= 0.9 ? "met" : "NOT met";
    }());
    std::printf("  short rate >= 0.90x direct and p99 <= 1.20x direct at every concurrency: %s\n",
                shortGoal(direct, 0.9, 1.2));
    std::printf("  short rate >= Privoxy with p99 no worse at every concurrency: %s\n", shortGoal(privoxy, 1.0, 1.0));
    // An unmeasured -1 per-tunnel figure counts as not met.
    std::printf("  < 64 KiB per idle tunnel: %s\n",
                bridge.memory.perTunnelKiB >= 0 && bridge.memory.perTunnelKiB < 64 ? "met" : "NOT met");
    return 0;
}
