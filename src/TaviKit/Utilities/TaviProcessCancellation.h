#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>

// A cancel request shared between a running TaviProcessRunner::run and whoever
// may stop it. Safe to use from any thread. Once cancelled it stays cancelled,
// so every later run handed the same object refuses to start.
//
// Cancelling asks the running program to end (SIGTERM); the runner sends
// SIGKILL itself when the program is still alive after its grace period.
class TaviProcessCancellation
{
public:
    TaviProcessCancellation() = default;
    TaviProcessCancellation(const TaviProcessCancellation &) = delete;
    TaviProcessCancellation &operator=(const TaviProcessCancellation &) = delete;

    static std::shared_ptr<TaviProcessCancellation> create()
    {
        return std::make_shared<TaviProcessCancellation>();
    }

    bool isCancelled() const;
    void cancel();

    // Used by the runner: records the running child (terminating it at once when
    // the object is already cancelled) and forgets it before the child is reaped,
    // so a signal can never reach a recycled process id.
    void attach(pid_t pid);
    void detach(pid_t pid);

private:
    mutable std::mutex m_lock;
    bool m_cancelled = false;
    pid_t m_pid = 0;
};
