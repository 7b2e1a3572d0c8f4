/*
 * Derives display figures from the raw byte counts and counters in the struct. Percentages come
 * from one clamped helper, and saturating sums combine swap with the Pellucid pool, sparse-disk
 * and RAM-disk figures. The struct also yields activity flags and three text forms. The allocated
 * and used virtual totals feed virtualUsedPercent, the effective totals and the text methods, so
 * changing which figures they include changes every derived display. No method changes state; each
 * reads the public fields at call time.
 */
#include "TaviKit/Suite/TaviVirtualMemorySummary.h"

#include "TaviKit/Utilities/TaviByteFormatter.h"
#include "TaviKit/Platform/TaviSaturatingMath.h"

#include <algorithm>

namespace {
// Returns part over whole as a percentage, so 3 GB of 8 GB gives 37.5. A part above the whole
// (used over total) is held at 100, and a negative part at 0.
double percent(qint64 part, qint64 whole)
{
    // Guards against division by zero and negative totals, so an empty summary reports 0 rather
    // than NaN or infinity.
    if (whole <= 0)
        return 0;
    return std::clamp(double(part) / double(whole) * 100.0, 0.0, 100.0);
}
} // namespace

double TaviVirtualMemorySummary::physicalUsedPercent() const
{
    return percent(physicalUsedBytes, physicalTotalBytes);
}

double TaviVirtualMemorySummary::swapUsedPercent() const
{
    return percent(swapUsedBytes, swapTotalBytes);
}

qint64 TaviVirtualMemorySummary::totalPellucidVirtualCapacityBytes() const
{
    return TaviSaturatingMath::add(diskPoolVirtualBytes, sparseDiskVirtualBytes, ramDiskTotalBytes);
}

qint64 TaviVirtualMemorySummary::totalVirtualAllocatedBytes() const
{
    // Swap used can exceed the reported swap total. Taking the larger keeps the swap term of
    // allocated at least as large as the swap term of used: a 2 GB total with 3 GB used counts 3
    // GB allocated.
    return TaviSaturatingMath::add(std::max(swapTotalBytes, swapUsedBytes), diskPoolVirtualBytes,
                                   sparseDiskVirtualBytes, ramDiskTotalBytes);
}

qint64 TaviVirtualMemorySummary::totalVirtualUsedBytes() const
{
    // Pools and sparse disks count by the bytes actually on disk, not their virtual size. The RAM
    // disk counts at its full size in both totals.
    return TaviSaturatingMath::add(swapUsedBytes, diskPoolActualDiskBytes, sparseDiskActualBytes, ramDiskTotalBytes);
}

double TaviVirtualMemorySummary::virtualUsedPercent() const
{
    return percent(totalVirtualUsedBytes(), totalVirtualAllocatedBytes());
}

qint64 TaviVirtualMemorySummary::totalEffectiveMemoryCapacityBytes() const
{
    return TaviSaturatingMath::add(physicalTotalBytes, totalVirtualAllocatedBytes());
}

qint64 TaviVirtualMemorySummary::totalEffectiveUsedBytes() const
{
    return TaviSaturatingMath::add(totalVirtualUsedBytes(), physicalUsedBytes);
}

bool TaviVirtualMemorySummary::isSwapActive() const
{
    // Swap counts as active as soon as any is configured, even with nothing used.
    return swapUsedBytes > 0 || swapTotalBytes > 0;
}

bool TaviVirtualMemorySummary::isPellucidVirtualExpansionActive() const
{
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

bool TaviVirtualMemorySummary::isAnyVirtualMemoryActive() const
{
    // Unlike isSwapActive, configured but unused swap does not count here; only swap in use does.
    return isPellucidVirtualExpansionActive() || swapUsedBytes > 0;
}

QString TaviVirtualMemorySummary::virtualSpaceUsageText() const
{
    const qint64 allocated = totalVirtualAllocatedBytes();
    if (allocated < 1)
        return QStringLiteral("0 B");
    return TaviByteFormatter::format(totalVirtualUsedBytes()) + QStringLiteral(" / ")
        + TaviByteFormatter::format(allocated);
}

QString TaviVirtualMemorySummary::compactVirtualUsedToken() const
{
    const qint64 used = totalVirtualUsedBytes();
    if (used > 0) {
        // Uses decimal units. 3,400,000,000 bytes gives 3.4 and "3.4G", 150e9 gives "150G", and
        // 250e6 falls below 1 and gives "250M".
        const double gigabytes = double(used) / 1e9;
        if (gigabytes >= 100)
            return QString::asprintf("%.0fG", gigabytes);
        if (gigabytes >= 1)
            return QString::asprintf("%.1fG", gigabytes);
        return QString::asprintf("%.0fM", double(used) / 1e6);
    }
    // With nothing used, the allocated size is shown instead: 8e9 bytes gives "8.0G" and 64e9
    // gives "64G".
    const qint64 allocated = totalVirtualAllocatedBytes();
    if (allocated < 1)
        return QStringLiteral("0G");
    const double gigabytes = double(allocated) / 1e9;
    return gigabytes < 10 ? QString::asprintf("%.1fG", gigabytes) : QString::asprintf("%.0fG", gigabytes);
}

QString TaviVirtualMemorySummary::compactBadgeText() const
{
    QStringList parts;
    if (activeDiskPoolCount >= 1)
        parts << QStringLiteral("Pool ") + TaviByteFormatter::format(diskPoolVirtualBytes);
    if (mountedSparseDiskCount >= 1)
        parts << QStringLiteral("vDisk ") + TaviByteFormatter::format(sparseDiskVirtualBytes);
    if (mountedRAMDiskCount >= 1)
        parts << QStringLiteral("RAMDisk ") + TaviByteFormatter::format(ramDiskTotalBytes);
    // Swap in use is always listed. Configured but unused swap appears only when nothing else is
    // active, so a summary with only swap configured still gets a badge.
    if (swapUsedBytes >= 1)
        parts << QStringLiteral("Swap ") + TaviByteFormatter::format(swapUsedBytes);
    else if (swapTotalBytes >= 1 && parts.isEmpty())
        parts << QStringLiteral("Swap 0 B / ") + TaviByteFormatter::format(swapTotalBytes);
    // Empty string when no part is active.
    return parts.join(QStringLiteral(" + "));
}
