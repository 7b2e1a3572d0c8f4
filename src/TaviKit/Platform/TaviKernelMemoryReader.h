#pragma once

#include "TaviKit/Platform/TaviKernelMemoryFigures.h"

#include <QString>

// Reads the memory figures of Linux: /proc/meminfo (physical memory and the
// zswap pool), /proc/swaps (swap areas; /proc/meminfo when it is missing),
// /proc/pressure/memory (pressure stall information) and /sys/block (whether
// a swap partition sits on dm-crypt). The paths are parameters so tests can
// hand in fixed files.
namespace TaviKernelMemoryReader {

struct Sources
{
    QString meminfo = QStringLiteral("/proc/meminfo");
    QString swaps = QStringLiteral("/proc/swaps");
    QString pressure = QStringLiteral("/proc/pressure/memory");
    QString sysBlock = QStringLiteral("/sys/block");
};

TaviKernelMemoryFigures read(const Sources &sources = {});

// "some avg10" at 10 % or more is "warning", "full avg10" at 10 % or more
// "critical"; text that does not parse is "unknown".
QString pressureLevelFromPSI(const QString &text);

} // namespace TaviKernelMemoryReader
