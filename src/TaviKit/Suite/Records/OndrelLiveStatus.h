#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The music player sibling's live status ("ondrel-live.json").
struct OndrelLiveStatus
{
    // Negative (or NaN) times become 0; `volume` is clamped into 0...1.
    OndrelLiveStatus(const QDateTime &timestamp, qint32 senderPID, const QString &title, const QString &artist,
                     const QString &album, const QString &qualityBadge, bool isPlaying, double elapsedSeconds,
                     double durationSeconds, double volume);

    QDateTime timestamp;
    qint32 senderPID;
    QString title;
    QString artist;
    QString album;
    QString qualityBadge;
    bool isPlaying;
    double elapsedSeconds;
    double durationSeconds;
    double volume;

    bool operator==(const OndrelLiveStatus &other) const = default;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;
    // elapsed / duration in 0...1; 0 without a duration.
    double progress() const;

    std::optional<QByteArray> toJson() const;
    static std::optional<OndrelLiveStatus> fromJson(const QByteArray &bytes);
};
