#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The program a process runs, from its /proc/<pid>/exe link. Together with the PID and the start
// time (TorProcessStartTime) it tells whether a recorded process is a running Quillon.
namespace TorProcessExecutable {

// The path of the executable `pid` runs ("/usr/bin/Quillon"); a file replaced on disk since the
// process started keeps its path (the kernel's " (deleted)" mark is dropped). Nothing when the
// process does not exist, or its link cannot be read (a kernel thread, another user's process).
std::optional<QString> of(qint64 pid);

// `pid` runs this very program: the same executable, or one of the same file name (another
// installation of it).
bool runsThisProgram(qint64 pid);

} // namespace TorProcessExecutable
