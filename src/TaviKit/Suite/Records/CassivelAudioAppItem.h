#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// One application channel of the audio mixer sibling.
struct CassivelAudioAppItem
{
    // `volume` is clamped into 0...2; `rmsLevel` below 0 (NaN included)
    // becomes 0. Decoded values are taken as stored.
    CassivelAudioAppItem(const QString &id, const QString &bundleID, const QString &appName, bool isPlayingAudio,
                         bool isMuted, double volume, float rmsLevel);

    QString id;
    QString bundleID;
    QString appName;
    bool isPlayingAudio;
    bool isMuted;
    double volume;
    float rmsLevel;

    bool operator==(const CassivelAudioAppItem &other) const = default;

    std::optional<QByteArray> toJson() const;
    static std::optional<CassivelAudioAppItem> fromJson(const QJsonObject &object);
};
