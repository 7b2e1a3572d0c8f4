/*
 * Spawns a child with posix_spawn, with its standard output and error on two pipes, and tracks it
 * through a pidfd. launch builds the pipes, spawn attributes and argv, opens the pidfd and starts
 * a detached thread running readLoop. That thread holds a shared_ptr, so the object lives until
 * the loop returns. readLoop polls both pipes and the pidfd and turns bytes into lines for onLine.
 * After the pidfd reports exit, it drains the pipes, reaps the child with waitid and calls onExit.
 */
#include "QuillonCore/Platform/TorChildProcess.h"

#include "QuillonCore/Platform/TorOutputLineSplitter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
int pidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

std::shared_ptr<TorChildProcess> TorChildProcess::launch(const QString &executable, const QStringList &arguments,
                                                         const QString &workingDirectory, Handlers handlers,
                                                         QString *error)
{
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of the child; the dup2 actions give the child copies on
    // descriptors 1 and 2, which do not carry the flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        if (error)
            *error = errnoText(errno);
        // If only the second pipe2 failed, the first pair is open and is closed here; entries
        // still at -1 are skipped.
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0)
                ::close(fd);
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    const QByteArray cwd = QFile::encodeName(workingDirectory);
    if (!workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());

    // The child starts with default signal handling and an empty mask.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const QByteArray path = QFile::encodeName(executable);
    // storage owns the byte strings behind argv's pointers until posix_spawn returns; argv[0] is
    // the path and a null pointer ends the list.
    std::vector<QByteArray> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(path);
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent's write ends are closed above in every case; while the parent held them, the read
    // ends could never see end of file.
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        if (error)
            *error = errnoText(rc);
        return nullptr;
    }

    // The constructor is private, so make_shared cannot reach it; the object is built with new.
    std::shared_ptr<TorChildProcess> process(new TorChildProcess);
    process->m_pid = pid;
    process->m_stdout = outPipe[0];
    process->m_stderr = errPipe[0];
    process->m_pidfd = pidfdOpen(pid);
    if (process->m_pidfd < 0) {
        // Without a pidfd we cannot signal safely; end the child at once.
        const int openError = errno;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (error)
            *error = errnoText(openError);
        return nullptr;
    }

    // The thread's copy of the shared_ptr keeps the object alive after the caller drops its
    // pointer.
    std::thread([process, handlers = std::move(handlers)]() mutable { process->readLoop(std::move(handlers)); })
        .detach();
    return process;
}

TorChildProcess::~TorChildProcess()
{
    closeFd(m_stdout);
    closeFd(m_stderr);
    closeFd(m_pidfd);
}

bool TorChildProcess::isRunning() const
{
    return !waitForExit(0);
}

// A pidfd becomes readable when its process exits. EINTR restarts the poll with the full timeout,
// and a negative value waits without limit.
bool TorChildProcess::waitForExit(int milliseconds) const
{
    pollfd p{m_pidfd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, milliseconds);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

bool TorChildProcess::sendSignal(int signal) const
{
    return ::syscall(SYS_pidfd_send_signal, m_pidfd, signal, nullptr, 0) == 0;
}

void TorChildProcess::readLoop(Handlers handlers)
{
    // Index 0 is output and 1 is error in fds, streams and splitters alike; each splitter keeps
    // its stream's partial line apart.
    TorOutputLineSplitter splitters[2];
    int fds[2] = {m_stdout, m_stderr};
    const Stream streams[2] = {Stream::Output, Stream::Error};
    char buffer[16384];

    auto deliver = [&](int index, const QStringList &lines) {
        if (!handlers.onLine)
            return;
        for (const QString &line : lines)
            handlers.onLine(streams[index], line);
    };

    // Returns true after data or an interrupted read. EAGAIN, possible only once the pipes turn
    // non-blocking, returns false. End of file or any other error sets the entry to -1, dropping
    // that stream.
    auto readOnce = [&](int index) -> bool {
        const ssize_t n = ::read(fds[index], buffer, sizeof buffer);
        if (n > 0) {
            deliver(index, splitters[index].feed(QByteArray(buffer, n)));
            return true;
        }
        if (n < 0 && (errno == EINTR))
            return true;
        if (n < 0 && errno == EAGAIN)
            return false;
        fds[index] = -1; // end of file (the descriptor is closed with the object)
        return false;
    };

    bool exited = false;
    // Finished streams leave the poll set, while the pidfd is always polled under index 2. The
    // loop therefore ends on exit even while a pipe is still open.
    while (!exited) {
        pollfd p[3];
        nfds_t count = 0;
        int map[3];
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0) {
                p[count] = {fds[i], POLLIN, 0};
                map[count++] = i;
            }
        }
        p[count] = {m_pidfd, POLLIN, 0};
        map[count++] = 2;
        if (::poll(p, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (nfds_t k = 0; k < count; ++k) {
            if (!p[k].revents)
                continue;
            // Each round reads once per ready pipe; a pipe with more data stays ready for the next
            // poll.
            if (map[k] == 2)
                exited = true;
            else
                readOnce(map[k]);
        }
    }

    // The process has ended: take what the pipes hold now, without waiting for
    // children of its own that may keep them open.
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0) {
            ::fcntl(fds[i], F_SETFL, ::fcntl(fds[i], F_GETFL) | O_NONBLOCK);
            // Once non-blocking, a read on an empty pipe returns EAGAIN instead of waiting, so
            // draining stops when the buffered bytes are gone.
            while (fds[i] >= 0 && readOnce(i)) {
            }
        }
        deliver(i, splitters[i].finish());
    }

    siginfo_t info{};
    int status = -1;
    bool bySignal = false;
    // For a normal exit si_status is the exit code, and for CLD_KILLED or CLD_DUMPED it is the
    // signal. If waitid fails, onExit gets -1 and false.
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_pidfd), &info, WEXITED) == 0) {
        status = info.si_status;
        bySignal = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    }
    if (handlers.onExit)
        handlers.onExit(*this, status, bySignal);
}
