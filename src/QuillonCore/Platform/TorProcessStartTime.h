#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// When a process started, in clock ticks since boot (field 22 of /proc/<pid>/stat). Together
// with the PID it names one process: a PID reused by a later process has a later start time.
namespace TorProcessStartTime {

// Nothing when the process does not exist or its stat file cannot be read.
std::optional<qint64> of(qint64 pid);

std::optional<qint64> ofCurrentProcess();

// Reads the start time out of the text of a stat file. The command name in parentheses may
// itself hold spaces and parentheses, so the fields are counted from its last ")".
std::optional<qint64> parseStat(const QByteArray &stat);

} // namespace TorProcessStartTime
