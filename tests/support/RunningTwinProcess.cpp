#include "RunningTwinProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

RunningTwinProcess::RunningTwinProcess()
{
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls after a fork of a threaded process: it waits for its end,
        // which comes with the test's at the latest.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    m_pid = child > 0 ? child : 0;
}

RunningTwinProcess::~RunningTwinProcess()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGKILL);
    ::waitpid(pid_t(m_pid), nullptr, 0);
}
