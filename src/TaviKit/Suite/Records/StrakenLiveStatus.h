/*
 * Holds one snapshot of the process killer: process counts, unresponsive apps, frozen PIDs, focus
 * profile and listening ports. Zero defaults let fromJson start from a default instance; only the
 * focus profile name is optional.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The process killer's live status ("straken-live.json").
struct StrakenLiveStatus
{
    QDateTime timestamp;
    qint32 senderPID = 0;
    qint64 totalProcessCount = 0;
    qint64 unresponsiveCount = 0;
    qint64 problematicCount = 0;
    QStringList unresponsiveAppNames;
    qint64 memoryLeakCount = 0;
    QList<qint32> autoFrozenPIDs;
    // Empty when no focus profile is in the record.
    std::optional<QString> activeFocusProfileName;
    qint64 reclaimedFocusBytes = 0;
    qint64 listeningPortCount = 0;

    bool operator==(const StrakenLiveStatus &other) const = default;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<StrakenLiveStatus> fromJson(const QByteArray &bytes);
};
