#pragma once

#include "TaviKit/Suite/Records/CassivelAudioAppItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The audio mixer sibling's live status ("cassivel-live.json").
struct CassivelLiveStatus
{
    // `masterVolume` is clamped into 0...1 (NaN becomes 0).
    CassivelLiveStatus(const QDateTime &timestamp, qint32 senderPID, double masterVolume,
                       const QString &outputDeviceName, const QList<CassivelAudioAppItem> &channels);

    QDateTime timestamp;
    qint32 senderPID;
    double masterVolume;
    QString outputDeviceName;
    QList<CassivelAudioAppItem> channels;

    bool operator==(const CassivelLiveStatus &other) const = default;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;
    // Channels playing and not muted.
    qint64 activePlayingCount() const;
    // Muted channels, playing or not.
    qint64 mutedCount() const;

    std::optional<QByteArray> toJson() const;
    static std::optional<CassivelLiveStatus> fromJson(const QByteArray &bytes);
};
