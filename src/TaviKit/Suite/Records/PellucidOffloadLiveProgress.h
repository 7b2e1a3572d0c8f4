#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The progress of one memory-offload run of the memory-offload sibling; it
// travels inside PellucidLiveStatus.
struct PellucidOffloadLiveProgress
{
    // `totalSteps` below 1 becomes 1; `fractionCompleted` is clamped into
    // 0...1 (NaN becomes 0). Decoded values are taken as stored.
    PellucidOffloadLiveProgress(const QDateTime &timestamp, bool isRunning, bool isCompletedSummary, qint64 stepIndex,
                                qint64 totalSteps, double fractionCompleted, const QString &phaseTitleEN,
                                const QString &phaseTitleTR, const QString &detailEN, const QString &detailTR,
                                qint64 allocatedBytes, qint64 targetBytes, const QStringList &frozenAppNames,
                                const QString &livePressure);

    QDateTime timestamp;
    bool isRunning;
    bool isCompletedSummary;
    qint64 stepIndex;
    qint64 totalSteps;
    double fractionCompleted;
    QString phaseTitleEN;
    QString phaseTitleTR;
    QString detailEN;
    QString detailTR;
    qint64 allocatedBytes;
    qint64 targetBytes;
    QStringList frozenAppNames;
    QString livePressure;

    bool operator==(const PellucidOffloadLiveProgress &other) const = default;

    std::optional<QByteArray> toJson() const;
    static std::optional<PellucidOffloadLiveProgress> fromJson(const QJsonObject &object);
};
