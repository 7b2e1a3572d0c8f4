/*
 * Forwards Unix signals into the event loop through a socket pair. install claims the one
 * process-wide slot, creates the pair and publishes its write end, and only then replaces the
 * handler of each requested signal that was not already ignored, rolling back every step if one
 * fails. forwardSignal writes one byte per delivered signal. A socket notifier on the read end
 * calls drain, which reads every pending byte and emits received once per byte. The destructor
 * puts the old actions back before it unpublishes and closes the descriptors, so no handler runs
 * against a closed socket.
 */
#include "TaviKit/Platform/TaviUnixSignalBridge.h"

#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the active bridge's socket pair, read by the handler; -1 without one.
std::atomic<int> g_writeFd{-1};
// Set while a bridge owns the process's signal handlers.
std::atomic<bool> g_bridgeActive{false};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the descriptor lock-free");

// Runs in signal context: only async-signal-safe calls, errno left as found. A full socket
// buffer drops the byte (the reader has plenty of others waiting) instead of blocking.
void forwardSignal(int signalNumber)
{
    // send can overwrite errno, and the code the signal interrupted may be about to read it.
    const int savedErrno = errno;
    const int fd = g_writeFd.load(std::memory_order_acquire);
    if (fd >= 0) {
        // Only one byte is sent, so a number reads back unchanged in drain only while it is below
        // 256.
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // Only EINTR is retried. EAGAIN (the buffer is full) or any other error drops the byte,
        // and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE inside the handler.
        while (::send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
    }
    errno = savedErrno;
}

// Reads errno at call time, so it must run right after the failing call, before anything else can
// change errno.
QString systemError(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + qt_error_string(errno);
}

} // namespace

// The previous action of each signal the bridge replaced, plus the write end that the destructor
// closes.
struct TaviUnixSignalBridge::SavedActions
{
    struct Entry
    {
        int signalNumber;
        struct sigaction action;
    };
    std::vector<Entry> entries;
    int writeFd = -1;

    void restore()
    {
        // Puts the actions back newest first and empties the list, so a second call does nothing.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            ::sigaction(it->signalNumber, &it->action, nullptr);
        entries.clear();
    }
};

QList<int> TaviUnixSignalBridge::quitSignals()
{
    return {SIGTERM, SIGINT, SIGHUP};
}

QString TaviUnixSignalBridge::signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    case SIGQUIT: return QStringLiteral("SIGQUIT");
    case SIGUSR1: return QStringLiteral("SIGUSR1");
    case SIGUSR2: return QStringLiteral("SIGUSR2");
    default: return QStringLiteral("signal %1").arg(signalNumber);
    }
}

TaviUnixSignalBridge::TaviUnixSignalBridge(QObject *parent)
    : TaviUnixSignalBridge(quitSignals(), parent)
{
}

// m_saved must exist before install, which records replaced actions into it and rolls back through
// it. A failed install still yields an object, so callers check isActive().
TaviUnixSignalBridge::TaviUnixSignalBridge(const QList<int> &signalNumbers, QObject *parent)
    : QObject(parent)
    , m_saved(std::make_unique<SavedActions>())
{
    install(signalNumbers);
}

TaviUnixSignalBridge::~TaviUnixSignalBridge()
{
    // An inactive bridge owns nothing: install either never claimed the slot or already undid
    // everything.
    if (!m_active)
        return;
    // Handlers are restored before the descriptor is unpublished and closed. The notifier is
    // deleted before its descriptor is closed, and the slot is freed last.
    m_saved->restore();
    g_writeFd.store(-1, std::memory_order_release);
    ::close(m_saved->writeFd);
    delete m_notifier;
    ::close(m_readFd);
    g_bridgeActive.store(false);
}

void TaviUnixSignalBridge::install(const QList<int> &signalNumbers)
{
    bool expected = false;
    // Only one bridge may claim the slot; a second one gets an error and leaves the active bridge
    // untouched.
    if (!g_bridgeActive.compare_exchange_strong(expected, true)) {
        m_error = QStringLiteral("another signal bridge is active in this process");
        return;
    }
    int fds[2];
    // Both ends are non-blocking, so the handler never blocks and drain stops at EAGAIN. CLOEXEC
    // keeps exec'd children from inheriting them.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        m_error = systemError("socketpair");
        g_bridgeActive.store(false);
        return;
    }
    // The descriptor is in place before the first handler, so no signal is lost in between.
    g_writeFd.store(fds[1], std::memory_order_release);

    QList<int> caught;
    QList<int> leftIgnored;
    for (const int number : signalNumbers) {
        // Skipping repeats matters: for {SIGINT, SIGINT} a second pass would save forwardSignal
        // itself as the previous action and later restore it.
        if (caught.contains(number) || leftIgnored.contains(number))
            continue;
        struct sigaction previous = {};
        if (::sigaction(number, nullptr, &previous) != 0) {
            m_error = systemError("sigaction") + QStringLiteral(" (%1)").arg(signalName(number));
            break;
        }
        // sa_handler is only meaningful when SA_SIGINFO is clear.
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) {
            leftIgnored << number;
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = forwardSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
        // EINTR in the rest of the program.
        action.sa_flags = SA_RESTART;
        if (::sigaction(number, &action, nullptr) != 0) {
            m_error = systemError("sigaction") + QStringLiteral(" (%1)").arg(signalName(number));
            break;
        }
        // Recorded only after the new action is in place, so a rollback puts back exactly what was
        // replaced.
        m_saved->entries.push_back({number, previous});
        caught << number;
    }
    // For example, if the third signal fails, the first two get their old actions back, both ends
    // are closed, and the lists stay empty.
    if (!m_error.isEmpty()) {
        m_saved->restore();
        g_writeFd.store(-1, std::memory_order_release);
        ::close(fds[0]);
        ::close(fds[1]);
        g_bridgeActive.store(false);
        return;
    }

    // State is committed only after every signal succeeded.
    m_readFd = fds[0];
    m_saved->writeFd = fds[1];
    m_caught = caught;
    m_leftIgnored = leftIgnored;
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TaviUnixSignalBridge::drain);
    m_active = true;
}

void TaviUnixSignalBridge::drain()
{
    QList<int> delivered;
    unsigned char buffer[64];
    for (;;) {
        // Reads up to 64 bytes per call until recv reports empty (EAGAIN) or 0. For example, three
        // pending bytes give one read of 3, then a failing read that ends the loop.
        const ssize_t n = ::recv(m_readFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                delivered << int(buffer[i]);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // A receiver may destroy the bridge (the program is quitting); stop emitting then.
    const QPointer<TaviUnixSignalBridge> self(this);
    // delivered is local, so the loop may keep going after the bridge is gone until the QPointer
    // check stops it.
    for (const int number : std::as_const(delivered)) {
        Q_EMIT received(number);
        if (!self)
            return;
    }
}
