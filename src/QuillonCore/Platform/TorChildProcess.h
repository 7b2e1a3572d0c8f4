#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>

// A child process with its standard output and standard error read on a
// background thread, line by line, and a pidfd for signals and exit checks, so
// a signal can never reach another process that reused the PID.
class TorChildProcess : public std::enable_shared_from_this<TorChildProcess>
{
public:
    enum class Stream { Output, Error };
    struct Handlers {
        // Complete non-blank lines, on the reader thread.
        std::function<void(Stream, const QString &line)> onLine;
        // Once, after the last line, with the process that ended and its exit
        // code, or the signal number when it was killed by one (`bySignal`), on
        // the reader thread. It may run before launch() has returned.
        std::function<void(const TorChildProcess &ended, int status, bool bySignal)> onExit;
    };

    // Starts `executable` with `arguments`, standard input from /dev/null and
    // `workingDirectory` as its current folder. Returns nothing and fills
    // `error` when it cannot be started.
    static std::shared_ptr<TorChildProcess> launch(const QString &executable, const QStringList &arguments,
                                                   const QString &workingDirectory, Handlers handlers,
                                                   QString *error);

    ~TorChildProcess();
    TorChildProcess(const TorChildProcess &) = delete;
    TorChildProcess &operator=(const TorChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    bool isRunning() const;
    // Waits up to `milliseconds` for the process to end; true when it has.
    bool waitForExit(int milliseconds) const;
    bool sendSignal(int signal) const;

private:
    TorChildProcess() = default;
    void readLoop(Handlers handlers);

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_stdout = -1;
    int m_stderr = -1;
};
