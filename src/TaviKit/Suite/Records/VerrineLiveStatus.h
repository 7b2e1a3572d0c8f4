/*
 * Holds one snapshot of the system pulse monitor: usage percentages, swap, temperatures, fan,
 * power, health and thermal state. Scalars default to zero so fromJson can fill a default
 * instance.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The system pulse monitor's live status ("verrine-live.json").
struct VerrineLiveStatus
{
    QDateTime timestamp;
    qint32 senderPID = 0;
    double cpuTotalPercent = 0;
    double gpuTotalPercent = 0;
    double memoryUsedPercent = 0;
    qint64 swapUsedBytes = 0;
    // Sensor values are optional because each one can be absent from the record;
    // headlineTempCelsius chooses among the three temperatures.
    std::optional<double> cpuTempCelsius;
    std::optional<double> gpuTempCelsius;
    std::optional<double> socTempCelsius;
    std::optional<qint64> fanMaxRPM;
    std::optional<double> systemWatts;
    qint64 healthScore = 0;
    QString thermalState;
    std::optional<qint64> nvmeHealthPercent;

    bool operator==(const VerrineLiveStatus &other) const = default;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;
    // The processor, else the system-on-chip, else the graphics temperature.
    std::optional<double> headlineTempCelsius() const;

    std::optional<QByteArray> toJson() const;
    static std::optional<VerrineLiveStatus> fromJson(const QByteArray &bytes);
};
