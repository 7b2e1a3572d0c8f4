#include "QuillonCore/Services/HTTPToSOCKS5Bridge.h"

#include "QuillonCore/Engine/HTTPProxyRequestParser.h"
#include "QuillonCore/Engine/SOCKS5HandshakeCodec.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QMetaObject>
#include <QTimer>

#include <asio.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <latch>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

const QString kLogCategory = QStringLiteral("bridge");

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kHeadReadSize = 8192;
constexpr qsizetype kMaxHeaderBytes = 32768;
constexpr std::size_t kReplyReadSize = 512;
// Version, reply code, reserved byte and address type come before any address.
constexpr qsizetype kShortestConnectReply = 4;
// Reads in the relay go through one scratch buffer per worker thread, so an
// idle tunnel holds no buffer at all; only data the destination could not
// take at once is copied aside until it drains.
constexpr std::size_t kPumpReadSize = 65536;
// Reads per wake-up before a direction yields to other relays of its thread.
constexpr int kPumpRoundsPerWake = 16;
// After the last answer bytes went out, how long the client may take to close.
constexpr std::chrono::milliseconds kLingerTime{2000};
// After the statistics went out, further changes wait this long and then go
// out together: a busy bridge wakes its owner's thread a few times a second,
// not twice per client.
constexpr std::chrono::milliseconds kStatsCoolDown{100};
// Descriptors kept free for the rest of the process (control connection, files).
constexpr int kReservedDescriptors = 64;
// A direction that has carried this much moves its data with splice(2)
// through a pipe of its own, so bulk transfers never pass through user space.
// Short exchanges and idle tunnels never get a pipe.
constexpr std::size_t kSpliceAfterBytes = 256 * 1024;
constexpr std::size_t kSpliceChunk = 1024 * 1024;

const QByteArray kHeaderDelimiter("\r\n\r\n");
const QByteArray kConnectEstablished("HTTP/1.1 200 Connection Established\r\nProxy-Agent: Quillon\r\n\r\n");
const QByteArray kAnswer431("HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n\r\n");
const QByteArray kAnswer400("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
const QByteArray kAnswer502("HTTP/1.1 502 Bad Gateway\r\nConnection: close\r\n\r\n");

thread_local bool t_isBridgeWorker = false;

char *scratchBuffer()
{
    thread_local std::unique_ptr<char[]> buffer(new char[kPumpReadSize]);
    return buffer.get();
}

// Descriptors the relays may use: the process limit less the reserve.
long long relayDescriptorBudget()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return static_cast<long long>(limit.rlim_cur) - kReservedDescriptors;
}

// Each client needs two descriptors (itself and its upstream).
int descriptorBoundClientCap(long long budget, int configured)
{
    return int(std::clamp<long long>(budget / 2, 1, configured));
}

// Writes as much as the socket takes without blocking.
std::size_t writeNow(tcp::socket &socket, const char *data, std::size_t size, asio::error_code &error)
{
    std::size_t written = 0;
    while (written < size) {
        written += socket.write_some(asio::buffer(data + written, size - written), error);
        if (error)
            break;
    }
    if (error == asio::error::would_block || error == asio::error::try_again)
        error.clear();
    return written;
}

} // namespace

class BridgeRelaySession;

struct HTTPToSOCKS5Bridge::Runtime
{
    explicit Runtime(HTTPToSOCKS5Bridge *owner)
        : owner(owner), logger(TaviAppLogger::shared(QStringLiteral("Quillon")))
    {
    }
    ~Runtime() { shutdownWorkers(); }

    HTTPToSOCKS5Bridge *owner;
    TaviAppLogger &logger;

    // Bridge state, guarded by `mutex`. Never held while calling out.
    mutable std::mutex mutex;
    std::shared_ptr<tcp::acceptor> acceptor;
    bool isRunning = false;
    int listenPort = 8118;
    int socksPort = 9150;
    int activeConnections = 0;
    int totalHandledConnections = 0;
    std::unordered_map<quint64, std::shared_ptr<BridgeRelaySession>> sessions;
    quint64 nextSessionId = 1;
    quint64 generation = 0;   // bumped by every stop; stale listener callbacks compare it
    bool acceptPaused = false;
    Limits limits;
    std::vector<int> contextLoad;   // live relays per worker

    // Worker threads, each running one io_context; a relay lives on one of them.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::vector<std::thread> threads;
    // Descriptors held by relays: two per client plus two per splice pipe;
    // and what they may hold, read from the process limit at start.
    std::atomic<long long> descriptorsInUse{0};
    std::atomic<long long> descriptorBudget{1 << 20};

    // Statistics from the relay threads: `statsDirty` marks a change not yet
    // published; `statsPosted` is set while a flush is queued to the owner's
    // thread or the cool-down runs there, so relays need not post again.
    std::atomic<bool> statsDirty{false};
    std::atomic<bool> statsPosted{false};
    QTimer *statsCoolDown = nullptr;   // owned by the bridge object, on its thread

    void ensureWorkers();
    void shutdownWorkers();
    std::size_t pickContextLocked() const;

    void accept(std::shared_ptr<tcp::acceptor> listener, quint64 generation);
    void onAccepted(std::shared_ptr<tcp::acceptor> listener, quint64 generation, tcp::socket socket,
                    std::size_t context);
    void finishSession(quint64 id, std::size_t context);
    void queueStats();
    void flushStats();
};

// One accepted client: reads its request head, opens the SOCKS5 connection
// and relays. Every member is touched only on the relay's own worker thread.
class BridgeRelaySession : public std::enable_shared_from_this<BridgeRelaySession>
{
public:
    using Limits = HTTPToSOCKS5Bridge::Limits;

    BridgeRelaySession(HTTPToSOCKS5Bridge::Runtime &runtime, quint64 id, std::size_t context, tcp::socket client,
                       int socksPort, const Limits &limits)
        : m_runtime(runtime), m_id(id), m_context(context), m_client(std::move(client)),
          m_upstream(m_client.get_executor()), m_timer(m_client.get_executor()),
          m_socksPort(socksPort), m_limits(limits)
    {
        m_runtime.descriptorsInUse += 2;
    }

    ~BridgeRelaySession()
    {
        closePipes();
        m_runtime.descriptorsInUse -= 2;
    }

    asio::any_io_executor executor() { return m_client.get_executor(); }

    void start()
    {
        // Non-blocking from the start: Asio then never switches the mode
        // again, and the relay reads and writes without waiting first.
        asio::error_code ignored;
        m_client.set_option(tcp::no_delay(true), ignored);
        m_client.non_blocking(true, ignored);
        armTimer(m_limits.headTimeout);
        readHead();
    }

    void close()
    {
        if (m_phase == Phase::closed)
            return;
        m_phase = Phase::closed;
        asio::error_code ignored;
        m_timer.cancel();
        m_client.close(ignored);
        m_upstream.close(ignored);
        m_pending[0] = {};
        m_pending[1] = {};
        closePipes();
        m_runtime.finishSession(m_id, m_context);
    }

private:
    enum class Phase { readingHead, upstream, tunnel, lingering, closed };
    enum Direction { clientToUpstream = 0, upstreamToClient = 1 };

    // One timer per relay, for the time limit of its current phase.
    void armTimer(std::chrono::milliseconds limit)
    {
        m_deadline = Clock::now() + limit;
        m_timer.expires_at(m_deadline);
        waitTimer();
    }

    // The limit of the next phase. Moving the timer costs a system call
    // while it is its thread's next one, so a limit that ends after the one
    // the timer waits for is only noted: the timer then waits on for the
    // rest when it goes off.
    void extendTimer(std::chrono::milliseconds limit)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        if (deadline < m_timer.expiry()) {
            armTimer(limit);
            return;
        }
        m_deadline = deadline;
    }

    void waitTimer()
    {
        m_timer.async_wait([self = shared_from_this()](const asio::error_code &error) {
            if (!error)
                self->onTimeLimit();
        });
    }

    void onTimeLimit()
    {
        if (m_phase == Phase::tunnel || m_phase == Phase::closed)
            return;
        if (Clock::now() < m_deadline) {
            m_timer.expires_at(m_deadline);
            waitTimer();
            return;
        }
        if (m_phase == Phase::upstream)
            answerAndClose(kAnswer502);
        else
            close();
    }

    // --- request head ---------------------------------------------------

    void readHead()
    {
        const qsizetype old = m_requestBuffer.size();
        m_requestBuffer.resize(old + qsizetype(kHeadReadSize));
        m_client.async_read_some(
            asio::buffer(m_requestBuffer.data() + old, kHeadReadSize),
            [self = shared_from_this(), old](const asio::error_code &error, std::size_t n) {
                self->m_requestBuffer.resize(old + qsizetype(n));
                if (self->m_phase != Phase::readingHead)
                    return;
                if (error) {
                    self->close();   // error or end of stream before the head: no answer
                    return;
                }
                self->onHeadBytes(old);
            });
    }

    void onHeadBytes(qsizetype searchFrom)
    {
        if (m_requestBuffer.size() > kMaxHeaderBytes) {
            answerAndClose(kAnswer431);
            return;
        }
        const qsizetype at = m_requestBuffer.indexOf(kHeaderDelimiter, std::max<qsizetype>(0, searchFrom - 3));
        if (at < 0) {
            readHead();
            return;
        }
        const QByteArray head = m_requestBuffer.left(at);
        const QByteArray trailing = m_requestBuffer.mid(at + kHeaderDelimiter.size());
        m_requestBuffer = QByteArray();
        handleParsedHeader(head, trailing);
    }

    void handleParsedHeader(const QByteArray &head, const QByteArray &trailing)
    {
        auto parsed = HTTPProxyRequestParser::parse(head, trailing);
        if (!parsed) {
            answerAndClose(kAnswer400);
            return;
        }
        try {
            m_socksRequest = SOCKS5HandshakeCodec::encodeGreeting()
                             + SOCKS5HandshakeCodec::encodeConnectRequest(parsed->host(), parsed->port());
        } catch (const SOCKS5Error &) {
            answerAndClose(kAnswer400);
            return;
        }
        m_isConnect = parsed->kind() == ParsedHTTPProxyRequest::Kind::connect;
        // What goes upstream once the tunnel stands: the rewritten head and its
        // body, or the bytes a client sent right behind its CONNECT head (an
        // early TLS ClientHello), which must not be lost.
        m_firstUpstreamBytes = m_isConnect ? trailing : parsed->rewrittenRequestHead() + parsed->trailingBody();

        m_phase = Phase::upstream;
        extendTimer(m_limits.upstreamTimeout);
        connectUpstream();
    }

    // --- SOCKS5 handshake -----------------------------------------------

    void connectUpstream()
    {
        const tcp::endpoint socks(asio::ip::address_v4::loopback(), static_cast<unsigned short>(m_socksPort));
        asio::error_code error;
        m_upstream.open(socks.protocol(), error);
        if (!error)
            m_upstream.set_option(tcp::no_delay(true), error);
        if (!error)
            m_upstream.non_blocking(true, error);
        if (error) {
            answerAndClose(kAnswer502);
            return;
        }
        if (::connect(m_upstream.native_handle(), socks.data(), socks.size()) != 0 && errno != EINPROGRESS
            && errno != EINTR) {
            answerAndClose(kAnswer502);
            return;
        }
        sendSocksRequest();
    }

    // The greeting and the CONNECT request go out together; a server that
    // selects anything but "no authentication" fails the handshake anyway.
    // Over loopback the connection mostly stands by the time connect()
    // returns, so the request is tried at once; until the connection is up
    // (or has failed) the write would block, and only then do we wait.
    void sendSocksRequest()
    {
        asio::error_code error;
        while (m_socksRequestSent < m_socksRequest.size()) {
            const std::size_t n = m_upstream.write_some(
                asio::buffer(m_socksRequest.constData() + m_socksRequestSent,
                             std::size_t(m_socksRequest.size() - m_socksRequestSent)),
                error);
            if (error == asio::error::would_block || error == asio::error::try_again) {
                m_upstream.async_wait(tcp::socket::wait_write, [self = shared_from_this()](const asio::error_code &waitError) {
                    if (self->m_phase != Phase::upstream)
                        return;
                    if (waitError)
                        self->answerAndClose(kAnswer502);
                    else
                        self->sendSocksRequest();   // a failed connect shows as the write's error
                });
                return;
            }
            if (error) {
                answerAndClose(kAnswer502);
                return;
            }
            m_socksRequestSent += qsizetype(n);
        }
        m_socksRequest = QByteArray();
        readSocksReply();
    }

    void readSocksReply()
    {
        const qsizetype old = m_socksBuffer.size();
        m_socksBuffer.resize(old + qsizetype(kReplyReadSize));
        m_upstream.async_read_some(
            asio::buffer(m_socksBuffer.data() + old, kReplyReadSize),
            [self = shared_from_this(), old](const asio::error_code &error, std::size_t n) {
                self->m_socksBuffer.resize(old + qsizetype(n));
                if (self->m_phase != Phase::upstream)
                    return;
                self->onSocksBytes(n == 0 ? error : asio::error_code());
            });
    }

    void onSocksBytes(const asio::error_code &error)
    {
        if (error) {
            answerAndClose(kAnswer502);
            return;
        }
        SOCKS5Reply reply;
        try {
            if (m_socksBuffer.size() < 2) {
                readSocksReply();
                return;
            }
            if (SOCKS5HandshakeCodec::decodeMethodSelection(m_socksBuffer.left(2)) != SOCKS5HandshakeCodec::authMethodNone) {
                answerAndClose(kAnswer502);
                return;
            }
            // Servers answer the method selection at once and the CONNECT
            // only once the destination is reached: wait for the reply's
            // fixed part rather than have the codec throw over every
            // handshake.
            if (m_socksBuffer.size() < 2 + kShortestConnectReply) {
                readSocksReply();
                return;
            }
            reply = SOCKS5HandshakeCodec::decodeConnectReply(m_socksBuffer.mid(2));
        } catch (const SOCKS5Error &failure) {
            if (failure.kind() == SOCKS5Error::Kind::truncatedResponse)
                readSocksReply();
            else
                answerAndClose(kAnswer502);
            return;
        }
        if (reply.replyCode != SOCKS5ReplyCode::succeeded) {
            answerAndClose(kAnswer502);
            return;
        }
        const QByteArray initialClientBytes = m_socksBuffer.mid(2 + reply.consumedBytes);
        m_socksBuffer = QByteArray();
        beginTunnel(initialClientBytes);
    }

    // --- tunnel ---------------------------------------------------------

    void beginTunnel(const QByteArray &initialClientBytes)
    {
        m_phase = Phase::tunnel;
        m_timer.cancel();

        const QByteArray toClient = m_isConnect ? kConnectEstablished + initialClientBytes : initialClientBytes;
        const QByteArray toUpstream = m_firstUpstreamBytes;
        m_firstUpstreamBytes = QByteArray();
        sendThenPump(upstreamToClient, toClient);
        sendThenPump(clientToUpstream, toUpstream);
    }

    tcp::socket &source(Direction d) { return d == clientToUpstream ? m_client : m_upstream; }
    tcp::socket &destination(Direction d) { return d == clientToUpstream ? m_upstream : m_client; }

    // Sends bytes ahead of a direction's relay, then starts relaying it.
    void sendThenPump(Direction d, const QByteArray &bytes)
    {
        asio::error_code error;
        const std::size_t size = std::size_t(bytes.size());
        const std::size_t written = size == 0 ? 0 : writeNow(destination(d), bytes.constData(), size, error);
        if (error) {
            close();
            return;
        }
        if (written == size) {
            waitReadable(d);
            return;
        }
        m_pending[d].assign(bytes.constData() + written, bytes.constData() + size);
        flushPending(d);
    }

    void flushPending(Direction d)
    {
        asio::async_write(destination(d), asio::buffer(m_pending[d]),
                          [self = shared_from_this(), d](const asio::error_code &error, std::size_t) {
                              if (self->m_phase != Phase::tunnel)
                                  return;
                              std::vector<char>().swap(self->m_pending[d]);
                              if (error) {
                                  self->close();
                                  return;
                              }
                              self->waitReadable(d);
                          });
    }

    void waitReadable(Direction d)
    {
        source(d).async_wait(tcp::socket::wait_read, [self = shared_from_this(), d](const asio::error_code &error) {
            if (self->m_phase != Phase::tunnel)
                return;
            if (error) {
                self->close();
                return;
            }
            self->relay(d);
        });
    }

    // Moves what is readable now straight through the thread's scratch buffer.
    // Only when the destination cannot take everything are the rest copied
    // aside; this direction then reads nothing more until they have gone.
    void relay(Direction d)
    {
        tcp::socket &from = source(d);
        tcp::socket &to = destination(d);
        if (!from.non_blocking())
            from.non_blocking(true);
        if (!to.non_blocking())
            to.non_blocking(true);
        if (m_pipe[d][0] >= 0 || (m_relayed[d] >= kSpliceAfterBytes && openPipe(d))) {
            spliceRelay(d);
            return;
        }
        char *buffer = scratchBuffer();
        for (int round = 0; round < kPumpRoundsPerWake; ++round) {
            asio::error_code error;
            const std::size_t n = from.read_some(asio::buffer(buffer, kPumpReadSize), error);
            if (error == asio::error::would_block || error == asio::error::try_again) {
                waitReadable(d);
                return;
            }
            if (error == asio::error::eof) {
                endOfStream(d);
                return;
            }
            if (error) {
                close();
                return;
            }
            m_relayed[d] += n;
            const std::size_t written = writeNow(to, buffer, n, error);
            if (error) {
                close();
                return;
            }
            if (written < n) {
                m_pending[d].assign(buffer + written, buffer + n);
                flushPending(d);
                return;
            }
        }
        waitReadable(d);
    }

    bool openPipe(Direction d)
    {
        if (m_runtime.descriptorsInUse.load() + 2 > m_runtime.descriptorBudget.load())
            return false;
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
            return false;
        ::fcntl(fds[1], F_SETPIPE_SZ, int(kSpliceChunk));
        m_pipe[d][0] = fds[0];
        m_pipe[d][1] = fds[1];
        m_runtime.descriptorsInUse += 2;
        return true;
    }

    void closePipes()
    {
        for (auto &pipe : m_pipe) {
            if (pipe[0] < 0)
                continue;
            ::close(pipe[0]);
            ::close(pipe[1]);
            pipe[0] = pipe[1] = -1;
            m_runtime.descriptorsInUse -= 2;
        }
    }

    // Socket to pipe to socket, without copying through user space. Bytes in
    // the pipe go out before anything more is read.
    void spliceRelay(Direction d)
    {
        const int from = source(d).native_handle();
        const int to = destination(d).native_handle();
        for (int round = 0; round < kPumpRoundsPerWake; ++round) {
            while (m_inPipe[d] > 0) {
                const ssize_t n = ::splice(m_pipe[d][0], nullptr, to, nullptr, m_inPipe[d],
                                           SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && errno == EAGAIN) {
                    destination(d).async_wait(tcp::socket::wait_write,
                                              [self = shared_from_this(), d](const asio::error_code &error) {
                                                  if (self->m_phase != Phase::tunnel)
                                                      return;
                                                  if (error)
                                                      self->close();
                                                  else
                                                      self->spliceRelay(d);
                                              });
                    return;
                }
                if (n <= 0) {
                    close();
                    return;
                }
                m_inPipe[d] -= std::size_t(n);
            }
            const ssize_t n = ::splice(from, nullptr, m_pipe[d][1], nullptr, kSpliceChunk,
                                       SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                waitReadable(d);
                return;
            }
            if (n == 0) {
                endOfStream(d);
                return;
            }
            if (n < 0) {
                close();
                return;
            }
            m_inPipe[d] = std::size_t(n);
        }
        waitReadable(d);
    }

    // The client ending its side only half-closes the upstream, so the rest of
    // the answer still comes back. The upstream ending ends the relay.
    void endOfStream(Direction d)
    {
        asio::error_code ignored;
        if (d == clientToUpstream) {
            m_clientReadDone = true;
            if (m_upstreamReadDone) {
                close();
                return;
            }
            m_upstream.shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        m_upstreamReadDone = true;
        if (m_clientReadDone) {
            close();
            return;
        }
        // The client learns of the end first; closing the upstream can wait.
        lingerThenClose();
        m_upstream.close(ignored);
    }

    // --- ending ---------------------------------------------------------

    void answerAndClose(const QByteArray &answer)
    {
        if (m_phase == Phase::closed || m_phase == Phase::lingering)
            return;
        m_phase = Phase::lingering;
        asio::error_code ignored;
        m_timer.cancel();
        m_upstream.close(ignored);
        m_pending[0].assign(answer.constData(), answer.constData() + answer.size());
        asio::async_write(m_client, asio::buffer(m_pending[0]),
                          [self = shared_from_this()](const asio::error_code &error, std::size_t) {
                              if (self->m_phase != Phase::lingering)
                                  return;
                              std::vector<char>().swap(self->m_pending[0]);
                              if (error) {
                                  self->close();
                                  return;
                              }
                              self->lingerThenClose();
                          });
    }

    // Ends our sending side towards the client, then reads and discards what
    // the client still sends until it closes (or a short time passes). Closing
    // with unread input would reset the connection and could throw away the
    // answer still on its way.
    void lingerThenClose()
    {
        m_phase = Phase::lingering;
        asio::error_code ignored;
        m_client.shutdown(tcp::socket::shutdown_send, ignored);
        armTimer(kLingerTime);
        drainClient();
    }

    void drainClient()
    {
        m_client.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const asio::error_code &error) {
            if (self->m_phase != Phase::lingering)
                return;
            if (error) {
                self->close();
                return;
            }
            if (!self->m_client.non_blocking())
                self->m_client.non_blocking(true);
            for (;;) {
                asio::error_code readError;
                self->m_client.read_some(asio::buffer(scratchBuffer(), kPumpReadSize), readError);
                if (readError == asio::error::would_block || readError == asio::error::try_again) {
                    self->drainClient();
                    return;
                }
                if (readError) {
                    self->close();
                    return;
                }
            }
        });
    }

    HTTPToSOCKS5Bridge::Runtime &m_runtime;
    const quint64 m_id;
    const std::size_t m_context;
    tcp::socket m_client;
    tcp::socket m_upstream;
    asio::steady_timer m_timer;
    Clock::time_point m_deadline;
    const int m_socksPort;
    const Limits m_limits;

    Phase m_phase = Phase::readingHead;
    bool m_isConnect = false;
    bool m_clientReadDone = false;
    bool m_upstreamReadDone = false;
    QByteArray m_requestBuffer;
    QByteArray m_socksRequest;
    qsizetype m_socksRequestSent = 0;
    QByteArray m_socksBuffer;
    QByteArray m_firstUpstreamBytes;
    std::vector<char> m_pending[2];
    std::size_t m_relayed[2] = {0, 0};
    int m_pipe[2][2] = {{-1, -1}, {-1, -1}};
    std::size_t m_inPipe[2] = {0, 0};
};

// --- runtime ---------------------------------------------------------------

void HTTPToSOCKS5Bridge::Runtime::ensureWorkers()
{
    if (!threads.empty())
        return;
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned count = std::clamp(hardware / 2, 1u, 4u);
    for (unsigned i = 0; i < count; ++i) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
        guards.push_back(asio::make_work_guard(*contexts.back()));
    }
    {
        std::lock_guard lock(mutex);
        contextLoad.assign(count, 0);
    }
    for (unsigned i = 0; i < count; ++i) {
        threads.emplace_back([context = contexts[i].get()] {
            t_isBridgeWorker = true;
            context->run();
        });
    }
}

void HTTPToSOCKS5Bridge::Runtime::shutdownWorkers()
{
    guards.clear();
    for (auto &context : contexts)
        context->stop();
    for (auto &thread : threads)
        thread.join();
    threads.clear();
    contexts.clear();
}

// The listener lives on the first worker. The next client's relay stays on
// that thread unless it carries more than its share (a relay or two more
// than the least busy worker: the previous client may still be lingering):
// handing a client to another thread means waking that thread for every
// accept, which at low load costs more than the rest of a short exchange's
// work there.
std::size_t HTTPToSOCKS5Bridge::Runtime::pickContextLocked() const
{
    const auto least = std::min_element(contextLoad.begin(), contextLoad.end());
    if (least == contextLoad.end() || contextLoad.front() <= *least + 2)
        return 0;
    return std::size_t(least - contextLoad.begin());
}

void HTTPToSOCKS5Bridge::Runtime::accept(std::shared_ptr<tcp::acceptor> listener, quint64 listenerGeneration)
{
    std::size_t target;
    {
        std::lock_guard lock(mutex);
        target = pickContextLocked();
    }
    listener->async_accept(*contexts[target], [this, listener, listenerGeneration, target](const asio::error_code &error,
                                                                                           tcp::socket socket) {
        if (error == asio::error::operation_aborted || !listener->is_open())
            return;
        if (!error) {
            onAccepted(listener, listenerGeneration, std::move(socket), target);
            return;
        }
        if (error == asio::error::no_descriptors || error == asio::error::no_buffer_space
            || error == asio::error::no_memory || error == asio::error::connection_aborted) {
            // Out of descriptors or memory for a moment: try again shortly
            // rather than spinning or giving up the listener.
            auto pause = std::make_shared<asio::steady_timer>(listener->get_executor(), std::chrono::milliseconds(100));
            pause->async_wait([this, listener, listenerGeneration, pause](const asio::error_code &waitError) {
                if (!waitError && listener->is_open())
                    accept(listener, listenerGeneration);
            });
            return;
        }
        logger.error(QStringLiteral("HTTP bridge listener failed: ") + QString::fromStdString(error.message()),
                     kLogCategory);
        // Stopping joins relays; do it on the owner's thread, and only if this
        // listener is still the current one.
        QMetaObject::invokeMethod(
            owner,
            [this, listenerGeneration] {
                bool current;
                {
                    std::lock_guard lock(mutex);
                    current = generation == listenerGeneration && isRunning;
                }
                if (current)
                    owner->stop();
            },
            Qt::QueuedConnection);
    });
}

void HTTPToSOCKS5Bridge::Runtime::onAccepted(std::shared_ptr<tcp::acceptor> listener, quint64 listenerGeneration,
                                             tcp::socket socket, std::size_t context)
{
    std::shared_ptr<BridgeRelaySession> session;
    bool acceptMore = true;
    {
        std::lock_guard lock(mutex);
        if (generation != listenerGeneration || !isRunning)
            return;
        const quint64 id = nextSessionId++;
        session = std::make_shared<BridgeRelaySession>(*this, id, context, std::move(socket), socksPort, limits);
        sessions.emplace(id, session);
        ++contextLoad[context];
        activeConnections = int(sessions.size());
        ++totalHandledConnections;
        if (activeConnections >= descriptorBoundClientCap(descriptorBudget.load(), limits.maxClients)) {
            acceptPaused = true;
            acceptMore = false;
        }
    }
    queueStats();
    if (context == 0)
        session->start();   // already on its thread
    else
        asio::post(session->executor(), [session] { session->start(); });
    if (acceptMore)
        accept(listener, listenerGeneration);
}

void HTTPToSOCKS5Bridge::Runtime::finishSession(quint64 id, std::size_t context)
{
    std::shared_ptr<tcp::acceptor> resume;
    quint64 resumeGeneration = 0;
    {
        std::lock_guard lock(mutex);
        if (sessions.erase(id) == 0)
            return;
        --contextLoad[context];
        activeConnections = int(sessions.size());
        if (acceptPaused && isRunning && acceptor
            && activeConnections < descriptorBoundClientCap(descriptorBudget.load(), limits.maxClients)) {
            acceptPaused = false;
            resume = acceptor;
            resumeGeneration = generation;
        }
    }
    queueStats();
    if (resume)
        asio::post(resume->get_executor(), [this, resume, resumeGeneration] { accept(resume, resumeGeneration); });
}

// On a relay thread, after a change to the counters.
void HTTPToSOCKS5Bridge::Runtime::queueStats()
{
    statsDirty = true;
    if (statsPosted.exchange(true))
        return;   // a queued flush or the running cool-down will see the change
    QMetaObject::invokeMethod(owner, [this] { flushStats(); }, Qt::QueuedConnection);
}

// On the owner's thread, with `statsPosted` set: publishes what changed and
// starts the cool-down, whose end calls this again; with nothing changed the
// relays go back to posting for themselves.
void HTTPToSOCKS5Bridge::Runtime::flushStats()
{
    for (;;) {
        if (statsDirty.exchange(false)) {
            owner->publishStats();
            statsCoolDown->start();
            return;
        }
        statsPosted = false;
        // A change that came in just now saw `statsPosted` still set and left
        // it to us; take it back unless a relay has posted again already.
        if (!statsDirty.load() || statsPosted.exchange(true))
            return;
    }
}

// --- bridge ----------------------------------------------------------------

HTTPToSOCKS5Bridge::HTTPToSOCKS5Bridge(QObject *parent)
    : QObject(parent), m_runtime(std::make_shared<Runtime>(this))
{
    auto *coolDown = new QTimer(this);
    coolDown->setSingleShot(true);
    coolDown->setInterval(kStatsCoolDown);
    connect(coolDown, &QTimer::timeout, this, [runtime = m_runtime.get()] { runtime->flushStats(); });
    m_runtime->statsCoolDown = coolDown;
}

HTTPToSOCKS5Bridge::~HTTPToSOCKS5Bridge()
{
    // Stop quietly: whoever listens may already be gone.
    blockSignals(true);
    stop();
    m_runtime->shutdownWorkers();
}

void HTTPToSOCKS5Bridge::start(int httpPort, int socksPort)
{
    stop();
    if (httpPort < 1024 || httpPort > 65535)
        throw HTTPBridgeError::invalidPort(httpPort);
    if (socksPort < 1024 || socksPort > 65535)
        throw HTTPBridgeError::invalidPort(socksPort);

    Runtime &rt = *m_runtime;
    rt.ensureWorkers();

    // Loopback only, and never SO_REUSEPORT: a second listener on the same
    // port must fail rather than share our clients.
    auto listener = std::make_shared<tcp::acceptor>(*rt.contexts.front());
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(httpPort));
    asio::error_code error;
    listener->open(endpoint.protocol(), error);
    if (!error)
        listener->set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        listener->bind(endpoint, error);
    if (!error)
        listener->listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        asio::error_code ignored;
        listener->close(ignored);
        throw HTTPBridgeError::listenerFailed(QString::fromStdString(error.message()));
    }

    // Read once here: asking the kernel on every accept would cost a system
    // call per client.
    rt.descriptorBudget = relayDescriptorBudget();

    quint64 listenerGeneration;
    {
        std::lock_guard lock(rt.mutex);
        rt.acceptor = listener;
        rt.listenPort = httpPort;
        rt.socksPort = socksPort;
        rt.isRunning = true;
        rt.acceptPaused = false;
        listenerGeneration = rt.generation;
    }
    asio::post(listener->get_executor(), [runtime = m_runtime, listener, listenerGeneration] {
        runtime->accept(listener, listenerGeneration);
    });
    rt.logger.info(QStringLiteral("HTTP-to-SOCKS5 bridge listening on 127.0.0.1:%1 -> SOCKS5 :%2")
                       .arg(httpPort).arg(socksPort),
                   kLogCategory);
    publishStats();
}

void HTTPToSOCKS5Bridge::stop()
{
    Runtime &rt = *m_runtime;
    std::shared_ptr<tcp::acceptor> listener;
    std::vector<std::shared_ptr<BridgeRelaySession>> relays;
    {
        std::lock_guard lock(rt.mutex);
        listener = std::move(rt.acceptor);
        rt.acceptor.reset();
        for (auto &entry : rt.sessions)
            relays.push_back(entry.second);
        rt.sessions.clear();
        rt.isRunning = false;
        rt.activeConnections = 0;
        rt.acceptPaused = false;
        std::fill(rt.contextLoad.begin(), rt.contextLoad.end(), 0);
        ++rt.generation;
    }

    // Close on the threads that own the sockets, and wait, so that when stop()
    // returns the port is free and every client has seen its connection end.
    const std::ptrdiff_t pending = std::ptrdiff_t(relays.size()) + (listener ? 1 : 0);
    if (pending > 0) {
        std::latch done(pending);
        if (listener) {
            asio::post(listener->get_executor(), [listener, &done] {
                asio::error_code ignored;
                listener->close(ignored);
                done.count_down();
            });
        }
        for (auto &relay : relays) {
            asio::post(relay->executor(), [relay, &done] {
                relay->close();
                done.count_down();
            });
        }
        Q_ASSERT(!t_isBridgeWorker);
        done.wait();
    }
    publishStats();
}

bool HTTPToSOCKS5Bridge::isRunning() const
{
    std::lock_guard lock(m_runtime->mutex);
    return m_runtime->isRunning;
}

int HTTPToSOCKS5Bridge::activeConnectionCount() const
{
    std::lock_guard lock(m_runtime->mutex);
    return m_runtime->activeConnections;
}

int HTTPToSOCKS5Bridge::totalHandledConnections() const
{
    std::lock_guard lock(m_runtime->mutex);
    return m_runtime->totalHandledConnections;
}

int HTTPToSOCKS5Bridge::listenPort() const
{
    std::lock_guard lock(m_runtime->mutex);
    return m_runtime->listenPort;
}

int HTTPToSOCKS5Bridge::socksPort() const
{
    std::lock_guard lock(m_runtime->mutex);
    return m_runtime->socksPort;
}

void HTTPToSOCKS5Bridge::setLimits(const Limits &limits)
{
    std::lock_guard lock(m_runtime->mutex);
    m_runtime->limits = limits;
}

HTTPToSOCKS5Bridge::Limits HTTPToSOCKS5Bridge::limits() const
{
    std::lock_guard lock(m_runtime->mutex);
    return m_runtime->limits;
}

void HTTPToSOCKS5Bridge::publishStats()
{
    // Whatever the relays changed so far goes out now.
    m_runtime->statsDirty = false;
    bool running;
    int active;
    int total;
    {
        std::lock_guard lock(m_runtime->mutex);
        running = m_runtime->isRunning;
        active = m_runtime->activeConnections;
        total = m_runtime->totalHandledConnections;
    }
    Q_EMIT statsChanged(running, active, total);
}
