/*
 * Launches a program with posix_spawn, with standard input on /dev/null and standard output and
 * error on two close-on-exec pipes. It then polls the read ends, plus a process descriptor where
 * the kernel gives one, until hasExited reports the child gone. Each chunk goes to a BoundedBuffer
 * and, when it is valid UTF-8, to the output handler. The cancellation object is attached after
 * launch and detached before the reap, and ChildGuard kills and reaps the child if an exception
 * leaves early. A last drain follows the reap, and the wait status becomes the result.
 */
#include "TaviKit/Utilities/TaviProcessRunner.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// The kept part of one run's output.
class BoundedBuffer
{
public:
    // With keepFullStdout, standard output is never cut, while standard error always keeps only
    // its last tailLimit bytes.
    explicit BoundedBuffer(bool keepFullStdout) : m_keepFullStdout(keepFullStdout) {}

    void appendStdout(const QByteArray &chunk) { append(m_out, chunk, m_keepFullStdout); }
    void appendStderr(const QByteArray &chunk) { append(m_err, chunk, false); }
    QByteArray takeOut() { return std::move(m_out); }
    QByteArray takeErr() { return std::move(m_err); }

private:
    // Appends, then drops from the front whatever exceeds tailLimit: a buffer at 30000 bytes given
    // a 5000-byte chunk reaches 35000 and loses its first 2232.
    static void append(QByteArray &target, const QByteArray &chunk, bool keepAll)
    {
        target.append(chunk);
        if (!keepAll && target.size() > TaviProcessRunner::tailLimit)
            target.remove(0, target.size() - TaviProcessRunner::tailLimit);
    }

    bool m_keepFullStdout;
    QByteArray m_out;
    QByteArray m_err;
};

class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Kills and reaps the child if the run leaves early (a throwing output handler).
struct ChildGuard
{
    pid_t pid = 0;
    // SIGKILL cannot be caught, so the blocking waitpid returns once the child is gone; only EINTR
    // repeats it.
    ~ChildGuard()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
};

// Stateless decoding flushes at the end, so a chunk whose last character was split by the read
// size counts as invalid; such a chunk is still buffered but is not passed to onOutput.
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

// Keeps each inherited entry whose name the overlay does not set, then adds the overlay pairs, so
// an overlay name replaces its inherited value instead of appearing twice.
std::vector<QByteArray> childEnvironment(const QMap<QString, QString> &overlay)
{
    std::vector<QByteArray> result;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray pair(*entry);
        const qsizetype eq = pair.indexOf('=');
        const QString name = QString::fromLocal8Bit(eq < 0 ? pair : pair.left(eq));
        if (!overlay.contains(name))
            result.push_back(pair);
    }
    for (auto it = overlay.cbegin(); it != overlay.cend(); ++it)
        result.push_back(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    return result;
}

std::vector<char *> pointers(std::vector<QByteArray> &strings)
{
    std::vector<char *> result;
    result.reserve(strings.size() + 1);
    for (QByteArray &s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Returns -1 when the headers lack the call or the kernel refuses it; run then notices the exit by
// polling every 50 ms.
int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? -1 : int(fd);
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

// Zeroing matters because with WNOHANG and no exit yet, si_pid is left 0. Any error but EINTR,
// such as ECHILD, counts as exited, so the loop cannot spin for ever.
bool hasExited(pid_t pid)
{
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    // WNOWAIT leaves the child a zombie, so its id cannot be recycled before
    // the cancellation object has forgotten it.
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR)
            return true; // no such child any more
    }
    return info.si_pid == pid;
}

} // namespace

namespace TaviProcessRunner {

TaviProcessResult run(const QString &executable,
                      const QStringList &arguments,
                      const QString &workingDirectory,
                      const QMap<QString, QString> &environment,
                      bool captureFullStdout,
                      const std::shared_ptr<TaviProcessCancellation> &cancellation,
                      const OutputHandler &onOutput,
                      std::chrono::milliseconds terminationGrace)
{
    if (cancellation && cancellation->isCancelled())
        throw TaviProcessError::cancelled();

    const QByteArray path = QFile::encodeName(executable);
    std::vector<QByteArray> argStrings{path};
    for (const QString &argument : arguments)
        argStrings.push_back(argument.toLocal8Bit());
    std::vector<char *> argv = pointers(argStrings);
    std::vector<QByteArray> envStrings = childEnvironment(environment);
    std::vector<char *> envp = pointers(envStrings);

    // Close-on-exec keeps the parent's pipe ends out of the child, and the dup2 actions give the
    // child plain copies on descriptors 1 and 2.
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) < 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    FileDescriptor outRead(outPipe[0]), outWrite(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) < 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    FileDescriptor errRead(errPipe[0]), errWrite(errPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input gives end-of-file at once, so a program that asks for input cannot stall the
    // run.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    if (!workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());

    // The child starts with no blocked signals and default dispositions, whatever
    // this process ignores (SIGPIPE, typically).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int spawnError = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write ends close right after the launch, whatever its outcome; while they
    // stayed open, the read ends could never report end of stream.
    outWrite.reset();
    errWrite.reset();
    if (spawnError != 0)
        throw std::system_error(spawnError, std::generic_category(), "Could not launch " + path.toStdString());

    // From here until the reap, an exception leaving run, such as one from the output handler,
    // kills and reaps the child.
    ChildGuard guard{pid};
    // Attached after the launch, so a cancel that arrived in between still
    // reaches the child (attach terminates it at once).
    if (cancellation)
        cancellation->attach(pid);

    // Non-blocking reads let drain return on EAGAIN, so neither the loop nor the final drain after
    // the reap waits on a pipe that a grandchild still holds open.
    BoundedBuffer buffer(captureFullStdout);
    ::fcntl(outRead.get(), F_SETFL, ::fcntl(outRead.get(), F_GETFL) | O_NONBLOCK);
    ::fcntl(errRead.get(), F_SETFL, ::fcntl(errRead.get(), F_GETFL) | O_NONBLOCK);

    auto deliver = [&](const QByteArray &chunk, bool isStdout) {
        if (isStdout)
            buffer.appendStdout(chunk);
        else
            buffer.appendStderr(chunk);
        if (onOutput && isValidUtf8(chunk))
            onOutput(QString::fromUtf8(chunk));
    };
    // Reads what the pipe holds now; closes it at end of stream.
    auto drain = [&](FileDescriptor &fd, bool isStdout) {
        // Reads in 64 KiB pieces until EAGAIN (pipe empty for now), end of stream or another
        // error. The last two close the descriptor, which takes it out of the next poll set.
        char chunk[65536];
        while (fd.isOpen()) {
            const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
            if (n > 0) {
                deliver(QByteArray(chunk, n), isStdout);
            } else if (n == 0) {
                fd.reset();
            } else if (errno == EINTR) {
                continue;
            } else {
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    fd.reset();
                return;
            }
        }
    };

    FileDescriptor pidFd(openPidFd(pid));
    using Clock = std::chrono::steady_clock;
    // Set on the first pass that sees the cancellation. SIGKILL follows on the first pass at or
    // past it, for example about 3000 ms later with the default grace.
    std::optional<Clock::time_point> killAt;
    bool killed = false;
    for (;;) {
        pollfd fds[3];
        nfds_t count = 0;
        int outIndex = -1, errIndex = -1;
        if (outRead.isOpen()) {
            outIndex = int(count);
            fds[count++] = {outRead.get(), POLLIN, 0};
        }
        if (errRead.isOpen()) {
            errIndex = int(count);
            fds[count++] = {errRead.get(), POLLIN, 0};
        }
        if (pidFd.isOpen())
            fds[count++] = {pidFd.get(), POLLIN, 0};
        // Without a process descriptor the exit is noticed by polling.
        const int timeout = cancellation || !pidFd.isOpen() ? 50 : 1000;
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            if (outIndex >= 0 && fds[outIndex].revents)
                drain(outRead, true);
            if (errIndex >= 0 && fds[errIndex].revents)
                drain(errRead, false);
        }
        if (hasExited(pid))
            break;
        if (cancellation && cancellation->isCancelled() && !killed) {
            const auto now = Clock::now();
            if (!killAt) {
                killAt = now + terminationGrace;
            } else if (now >= *killAt) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        }
    }

    // Detached while the unreaped zombie still holds the id, so the cancellation cannot reach a
    // process that later reuses it.
    if (cancellation)
        cancellation->detach(pid);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    guard.pid = 0;

    // What the child wrote before it ended sits in the pipes; read it without
    // waiting for end of stream, which a grandchild holding the pipe may delay
    // for ever.
    drain(outRead, true);
    drain(errRead, false);

    // Cancellation wins over the exit status, even for a program that finished on its own.
    if (cancellation && cancellation->isCancelled())
        throw TaviProcessError::cancelled();

    TaviProcessResult result;
    // A signal death gives the signal number as exitCode with terminatedBySignal set, for example
    // 9 after SIGKILL.
    if (WIFSIGNALED(status)) {
        result.exitCode = WTERMSIG(status);
        result.terminatedBySignal = true;
    } else {
        result.exitCode = WEXITSTATUS(status);
    }
    result.stdoutData = buffer.takeOut();
    result.stderrData = buffer.takeErr();
    return result;
}

} // namespace TaviProcessRunner
