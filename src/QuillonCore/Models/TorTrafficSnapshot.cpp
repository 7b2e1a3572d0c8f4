/*
 * Holds one traffic sample and moves it to and from JSON. The constructor clamps negative or NaN
 * rates to zero. toJson writes the byte counters as doubles and the time as text from
 * TaviISO8601::format. fromJson reads every key through one reader and checks its state only once,
 * at the end.
 */
#include "QuillonCore/Models/TorTrafficSnapshot.h"

#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QJsonValue>

#include <cmath>

namespace {
double nonNegative(double rate)
{
    // NaN compares false, so it lands on 0 as well.
    return rate > 0 ? rate : 0.0;
}

} // namespace

TorTrafficSnapshot::TorTrafficSnapshot(quint64 bytesRead, quint64 bytesWritten, double downloadBytesPerSec,
                                       double uploadBytesPerSec, const QDateTime &timestamp)
    : m_bytesRead(bytesRead)
    , m_bytesWritten(bytesWritten)
    , m_downloadBytesPerSec(nonNegative(downloadBytesPerSec))
    , m_uploadBytesPerSec(nonNegative(uploadBytesPerSec))
    , m_timestamp(timestamp)
{
}

TorTrafficSnapshot TorTrafficSnapshot::empty()
{
    return TorTrafficSnapshot(0, 0, 0, 0, QDateTime::currentDateTimeUtc());
}

bool TorTrafficSnapshot::operator==(const TorTrafficSnapshot &other) const
{
    return m_bytesRead == other.m_bytesRead && m_bytesWritten == other.m_bytesWritten
        && m_downloadBytesPerSec == other.m_downloadBytesPerSec
        && m_uploadBytesPerSec == other.m_uploadBytesPerSec && m_timestamp == other.m_timestamp;
}

QJsonObject TorTrafficSnapshot::toJson() const
{
    // JSON numbers are doubles, so the unsigned counters are cast; values up to 2^53 round-trip
    // exactly.
    return QJsonObject{
        {QStringLiteral("bytesRead"), static_cast<double>(m_bytesRead)},
        {QStringLiteral("bytesWritten"), static_cast<double>(m_bytesWritten)},
        {QStringLiteral("downloadBytesPerSec"), m_downloadBytesPerSec},
        {QStringLiteral("uploadBytesPerSec"), m_uploadBytesPerSec},
        {QStringLiteral("timestamp"), TaviISO8601::format(m_timestamp)},
    };
}

std::optional<TorTrafficSnapshot> TorTrafficSnapshot::fromJson(const QJsonObject &object)
{
    TaviJsonObjectReader reader(object);
    const qint64 read = reader.int64("bytesRead");
    const qint64 written = reader.int64("bytesWritten");
    TorTrafficSnapshot snapshot;
    // Unlike the constructor, this assigns the rates directly, so a negative rate in the JSON is
    // kept.
    snapshot.m_downloadBytesPerSec = reader.number("downloadBytesPerSec");
    snapshot.m_uploadBytesPerSec = reader.number("uploadBytesPerSec");
    snapshot.m_timestamp = reader.date("timestamp");
    // All reads come before this single check, so a missing or mistyped key fails here. Negative
    // counters are refused before the cast to quint64, which would turn -1 into
    // 18446744073709551615.
    if (!reader.ok() || read < 0 || written < 0)
        return std::nullopt;
    snapshot.m_bytesRead = static_cast<quint64>(read);
    snapshot.m_bytesWritten = static_cast<quint64>(written);
    return snapshot;
}
