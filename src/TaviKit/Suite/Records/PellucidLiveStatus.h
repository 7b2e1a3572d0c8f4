/*
 * Holds one snapshot of the memory-offload sibling: physical memory and swap, disk-pool,
 * sparse-disk and RAM-disk expansion, frozen apps, and an optional running offload. Every scalar
 * defaults to zero so fromJson can start from a default instance and overwrite field by field. The
 * defaulted == compares every member, nested progress included.
 */
#pragma once

#include "TaviKit/Suite/Records/PellucidOffloadLiveProgress.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The memory-offload sibling's live status ("pellucid-live.json").
struct PellucidLiveStatus
{
    QDateTime timestamp;
    qint32 senderPID = 0;
    qint64 physicalTotalBytes = 0;
    qint64 physicalUsedBytes = 0;
    qint64 compressedBytes = 0;
    double usedPercent = 0;
    qint64 swapTotalBytes = 0;
    qint64 swapUsedBytes = 0;
    qint64 swapFileCount = 0;
    bool swapEncrypted = false;
    QString pressureLevel;
    qint64 healthScore = 0;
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
    // Empty when no run is reported; a present object that fails to decode makes fromJson reject
    // the whole status.
    std::optional<PellucidOffloadLiveProgress> offloadProgress;

    bool operator==(const PellucidLiveStatus &other) const = default;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;
    // Any pool, sparse disk or RAM disk counted (the byte fields play no part).
    bool hasVirtualDiskExpansion() const;
    // Disk pools plus sparse disks (not RAM disks); saturating.
    qint64 totalVirtualPoolCapacityBytes() const;
    // Pool plus sparse-disk on-disk bytes; saturating like the capacity total.
    qint64 totalVirtualDiskActualBytes() const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PellucidLiveStatus> fromJson(const QByteArray &bytes);
};
