#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Physical memory, swap and the memory-offload sibling's virtual disks,
// combined for display. Never written to a file. Sums of figures saturate at
// the ends of the 64-bit range.
struct TaviVirtualMemorySummary
{
    qint64 physicalTotalBytes = 0;
    qint64 physicalUsedBytes = 0;
    qint64 compressedBytes = 0;
    qint64 swapTotalBytes = 0;
    qint64 swapUsedBytes = 0;
    qint64 swapFileCount = 0;
    bool swapEncrypted = false;
    QString pressureLevel;
    bool isPellucidRunning = false;
    qint64 activeDiskPoolCount = 0;
    qint64 diskPoolVirtualBytes = 0;
    qint64 diskPoolActualDiskBytes = 0;
    QStringList diskPoolNames;
    qint64 mountedSparseDiskCount = 0;
    qint64 sparseDiskVirtualBytes = 0;
    qint64 sparseDiskActualBytes = 0;
    QStringList sparseDiskNames;
    qint64 mountedRAMDiskCount = 0;
    qint64 ramDiskTotalBytes = 0;
    QStringList ramDiskNames;
    qint64 frozenAppCount = 0;
    QList<qint32> frozenPIDs;
    qint64 reclaimedFromFrozenBytes = 0;

    bool operator==(const TaviVirtualMemorySummary &other) const = default;

    // Percentages are clamped into 0...100; 0 when the whole is 0 or less.
    double physicalUsedPercent() const;
    double swapUsedPercent() const;
    qint64 totalPellucidVirtualCapacityBytes() const;
    // max(swap total, swap used) + pools + sparse disks + RAM disks.
    qint64 totalVirtualAllocatedBytes() const;
    // swap used + pools on disk + sparse disks used + RAM disks (fully used).
    qint64 totalVirtualUsedBytes() const;
    double virtualUsedPercent() const;
    qint64 totalEffectiveMemoryCapacityBytes() const;
    qint64 totalEffectiveUsedBytes() const;
    bool isSwapActive() const;
    bool isPellucidVirtualExpansionActive() const;
    bool isAnyVirtualMemoryActive() const;
    // "used / allocated", or "0 B" when nothing is allocated.
    QString virtualSpaceUsageText() const;
    // A short size: "250M", "3.4G", "150G", "0G".
    QString compactVirtualUsedToken() const;
    // The active parts with their sizes, joined by " + ".
    QString compactBadgeText() const;
};
