#pragma once

#include "TaviKit/Suite/TaviSuiteApp.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The small status card a suite tool publishes about itself (one per tool,
// "LiveTile/<app>.json" under the telemetry root).
class TaviLiveActivityTile
{
public:
    enum class Tone { neutral, active, success, warning, danger };
    static QString toneToRaw(Tone tone);
    static std::optional<Tone> toneFromRaw(const QString &raw); // exact, case-sensitive

    // A present progress is clamped into 0...1 (NaN becomes 0); a missing
    // symbol name falls back to the app's own.
    TaviLiveActivityTile(TaviSuiteApp app, const QDateTime &timestamp, qint32 senderPID, const QString &titleEN,
                         const QString &titleTR, const QString &primaryMetric,
                         const std::optional<QString> &secondaryMetric, std::optional<double> progress,
                         const std::optional<QString> &symbolName, Tone tone, qint64 priority);

    TaviSuiteApp app;
    QDateTime timestamp;
    qint32 senderPID;
    QString titleEN;
    QString titleTR;
    QString primaryMetric;
    std::optional<QString> secondaryMetric;
    std::optional<double> progress;
    QString symbolName;
    Tone tone;
    qint64 priority;

    QString id() const { return app.rawValue(); }

    // Recent enough (either direction) and published by a living process.
    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    // Compact JSON; nothing when a value cannot be written.
    std::optional<QByteArray> toJson() const;
    // Decoded values are taken as stored (no clamping).
    static std::optional<TaviLiveActivityTile> fromJson(const QByteArray &bytes);
    static std::optional<TaviLiveActivityTile> fromJson(const QJsonObject &object);

    bool operator==(const TaviLiveActivityTile &other) const = default;
};
