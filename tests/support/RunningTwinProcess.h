#pragma once

#include <QtGlobal>

// A second running copy of this test program: a fork that only waits until it is ended. It runs
// the same executable as the test, as a second Quillon runs Quillon's, with a PID and start time
// of its own. Ended (SIGKILL) and reaped when the object goes.
class RunningTwinProcess
{
public:
    RunningTwinProcess();
    ~RunningTwinProcess();
    RunningTwinProcess(const RunningTwinProcess &) = delete;
    RunningTwinProcess &operator=(const RunningTwinProcess &) = delete;

    // 0 when the fork failed.
    qint64 pid() const { return m_pid; }

private:
    qint64 m_pid = 0;
};
