#pragma once

#include <QString>

// What the kernel tells about memory and swap. A figure the system could not
// give stays 0; `swapEncrypted` is true only when every swap area was checked
// and found encrypted; `pressureLevel` is "normal", "warning", "critical", or
// "unknown" when the pressure could not be read.
struct TaviKernelMemoryFigures
{
    qint64 physicalTotalBytes = 0;
    qint64 physicalUsedBytes = 0;
    qint64 compressedBytes = 0;
    qint64 swapTotalBytes = 0;
    qint64 swapUsedBytes = 0;
    bool swapEncrypted = false;
    QString pressureLevel = QStringLiteral("unknown");

    bool operator==(const TaviKernelMemoryFigures &other) const = default;
};
