/*
 * Implements the memory-offload status: freshness by delegation, two saturating byte totals, and
 * the JSON round trip. toJson encodes the nested offload progress first and gives up on the whole
 * record if that fails. fromJson starts from a default instance, overwrites each field from its
 * key, decodes the optional nested object through PellucidOffloadLiveProgress::fromJson, and
 * returns nullopt if any read failed.
 */
#include "TaviKit/Suite/Records/PellucidLiveStatus.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Platform/TaviSaturatingMath.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

bool PellucidLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

bool PellucidLiveStatus::hasVirtualDiskExpansion() const
{
    // Only the three counts are tested with > 0, so a record with pool bytes but a pool count of 0
    // returns false, and a negative decoded count counts as none.
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

qint64 PellucidLiveStatus::totalVirtualPoolCapacityBytes() const
{
    // Virtual capacity of disk pools plus sparse disks; the saturating add keeps two large qint64
    // sizes from overflowing.
    return TaviSaturatingMath::add(diskPoolVirtualBytes, sparseDiskVirtualBytes);
}

qint64 PellucidLiveStatus::totalVirtualDiskActualBytes() const
{
    // The on-disk sizes of the same two sources, paired like the capacity total; RAM disk bytes
    // are not part of it.
    return TaviSaturatingMath::add(diskPoolActualDiskBytes, sparseDiskActualBytes);
}

std::optional<QByteArray> PellucidLiveStatus::toJson() const
{
    // The nested object is encoded before the writer starts, so a failure there returns nullopt
    // instead of writing a record without its progress; with no progress, the empty optional is
    // passed on to object().
    std::optional<QByteArray> progress;
    if (offloadProgress) {
        progress = offloadProgress->toJson();
        if (!progress)
            return std::nullopt;
    }
    TaviJsonObjectWriter w;
    w.date("timestamp", timestamp)
        .integer("senderPID", senderPID)
        .integer("physicalTotalBytes", physicalTotalBytes)
        .integer("physicalUsedBytes", physicalUsedBytes)
        .integer("compressedBytes", compressedBytes)
        .number("usedPercent", usedPercent)
        .integer("swapTotalBytes", swapTotalBytes)
        .integer("swapUsedBytes", swapUsedBytes)
        .integer("swapFileCount", swapFileCount)
        .boolean("swapEncrypted", swapEncrypted)
        .string("pressureLevel", pressureLevel)
        .integer("healthScore", healthScore)
        .integer("activeDiskPoolCount", activeDiskPoolCount)
        .integer("diskPoolVirtualBytes", diskPoolVirtualBytes)
        .integer("diskPoolActualDiskBytes", diskPoolActualDiskBytes)
        .strings("diskPoolNames", diskPoolNames)
        .integer("mountedSparseDiskCount", mountedSparseDiskCount)
        .integer("sparseDiskVirtualBytes", sparseDiskVirtualBytes)
        .integer("sparseDiskActualBytes", sparseDiskActualBytes)
        .strings("sparseDiskNames", sparseDiskNames)
        .integer("mountedRAMDiskCount", mountedRAMDiskCount)
        .integer("ramDiskTotalBytes", ramDiskTotalBytes)
        .strings("ramDiskNames", ramDiskNames)
        .integer("frozenAppCount", frozenAppCount)
        .integers("frozenPIDs", frozenPIDs)
        .integer("reclaimedFromFrozenBytes", reclaimedFromFrozenBytes)
        .object("offloadProgress", progress);
    return w.finish();
}

std::optional<PellucidLiveStatus> PellucidLiveStatus::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    // The header's zero defaults fill the struct, and each line below overwrites one field from
    // its key.
    PellucidLiveStatus s;
    s.timestamp = r.date("timestamp");
    s.senderPID = r.int32("senderPID");
    s.physicalTotalBytes = r.int64("physicalTotalBytes");
    s.physicalUsedBytes = r.int64("physicalUsedBytes");
    s.compressedBytes = r.int64("compressedBytes");
    s.usedPercent = r.number("usedPercent");
    s.swapTotalBytes = r.int64("swapTotalBytes");
    s.swapUsedBytes = r.int64("swapUsedBytes");
    s.swapFileCount = r.int64("swapFileCount");
    s.swapEncrypted = r.boolean("swapEncrypted");
    s.pressureLevel = r.string("pressureLevel");
    s.healthScore = r.int64("healthScore");
    s.activeDiskPoolCount = r.int64("activeDiskPoolCount");
    s.diskPoolVirtualBytes = r.int64("diskPoolVirtualBytes");
    s.diskPoolActualDiskBytes = r.int64("diskPoolActualDiskBytes");
    s.diskPoolNames = r.strings("diskPoolNames");
    s.mountedSparseDiskCount = r.int64("mountedSparseDiskCount");
    s.sparseDiskVirtualBytes = r.int64("sparseDiskVirtualBytes");
    s.sparseDiskActualBytes = r.int64("sparseDiskActualBytes");
    s.sparseDiskNames = r.strings("sparseDiskNames");
    s.mountedRAMDiskCount = r.int64("mountedRAMDiskCount");
    s.ramDiskTotalBytes = r.int64("ramDiskTotalBytes");
    s.ramDiskNames = r.strings("ramDiskNames");
    s.frozenAppCount = r.int64("frozenAppCount");
    // PIDs are read as 32-bit values to match QList<qint32> and the int32 senderPID.
    s.frozenPIDs = r.int32s("frozenPIDs");
    s.reclaimedFromFrozenBytes = r.int64("reclaimedFromFrozenBytes");
    // Only a present object is decoded; if it is present but fails to decode, r.fail() is called
    // so the ok() check below rejects the whole record rather than dropping the progress.
    if (const auto progress = r.optionalObject("offloadProgress")) {
        s.offloadProgress = PellucidOffloadLiveProgress::fromJson(*progress);
        if (!s.offloadProgress)
            r.fail();
    }
    if (!r.ok())
        return std::nullopt;
    return s;
}
