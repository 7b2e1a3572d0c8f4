/*
 * Implements the system pulse monitor's live status: freshness through TaviSuiteFreshness, one
 * headline temperature picked from three optional sensors, and a JSON round trip. Temperatures,
 * fan speed, power and NVMe health pass through optional readers and writers, so their absence
 * survives encoding and decoding. fromJson fills a default instance and returns nullopt if any
 * read failed.
 */
#include "TaviKit/Suite/Records/VerrineLiveStatus.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

bool VerrineLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// Returns the first present value in processor, system-on-chip, graphics order; e.g. no processor
// value and a SoC value of 48.5 gives 48.5, and none present gives an empty optional.
std::optional<double> VerrineLiveStatus::headlineTempCelsius() const
{
    if (cpuTempCelsius)
        return cpuTempCelsius;
    if (socTempCelsius)
        return socTempCelsius;
    return gpuTempCelsius;
}

std::optional<QByteArray> VerrineLiveStatus::toJson() const
{
    TaviJsonObjectWriter w;
    w.date("timestamp", timestamp)
        .integer("senderPID", senderPID)
        .number("cpuTotalPercent", cpuTotalPercent)
        .number("gpuTotalPercent", gpuTotalPercent)
        .number("memoryUsedPercent", memoryUsedPercent)
        .integer("swapUsedBytes", swapUsedBytes)
        .number("cpuTempCelsius", cpuTempCelsius)
        .number("gpuTempCelsius", gpuTempCelsius)
        .number("socTempCelsius", socTempCelsius)
        .integer("fanMaxRPM", fanMaxRPM)
        .number("systemWatts", systemWatts)
        .integer("healthScore", healthScore)
        .string("thermalState", thermalState)
        .integer("nvmeHealthPercent", nvmeHealthPercent);
    return w.finish();
}

std::optional<VerrineLiveStatus> VerrineLiveStatus::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    VerrineLiveStatus s;
    s.timestamp = r.date("timestamp");
    s.senderPID = r.int32("senderPID");
    s.cpuTotalPercent = r.number("cpuTotalPercent");
    s.gpuTotalPercent = r.number("gpuTotalPercent");
    s.memoryUsedPercent = r.number("memoryUsedPercent");
    s.swapUsedBytes = r.int64("swapUsedBytes");
    // Optional readers, so a missing sensor decodes as an empty value rather than a zero reading.
    s.cpuTempCelsius = r.optionalNumber("cpuTempCelsius");
    s.gpuTempCelsius = r.optionalNumber("gpuTempCelsius");
    s.socTempCelsius = r.optionalNumber("socTempCelsius");
    s.fanMaxRPM = r.optionalInt64("fanMaxRPM");
    s.systemWatts = r.optionalNumber("systemWatts");
    s.healthScore = r.int64("healthScore");
    s.thermalState = r.string("thermalState");
    s.nvmeHealthPercent = r.optionalInt64("nvmeHealthPercent");
    // Checked once after every read; one bad key rejects the record.
    if (!r.ok())
        return std::nullopt;
    return s;
}
