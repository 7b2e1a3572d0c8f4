/*
 * Every method holds m_lock, so a SIGTERM can never be sent between detach clearing the pid and
 * the caller reaping the child.
 */
#include "TaviKit/Utilities/TaviProcessCancellation.h"

#include <signal.h>

bool TaviProcessCancellation::isCancelled() const
{
    std::lock_guard guard(m_lock);
    return m_cancelled;
}

void TaviProcessCancellation::cancel()
{
    std::lock_guard guard(m_lock);
    m_cancelled = true;
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

void TaviProcessCancellation::attach(pid_t pid)
{
    std::lock_guard guard(m_lock);
    m_pid = pid;
    if (m_cancelled && m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

void TaviProcessCancellation::detach(pid_t pid)
{
    std::lock_guard guard(m_lock);
    // A late detach of an older pid leaves a newer recorded one in place.
    if (m_pid == pid)
        m_pid = 0;
}
