#include "TorTrafficSnapshot.h"

#include "TorJsonDates.h"

#include <QJsonValue>

#include <cmath>

namespace {
double nonNegative(double rate)
{
    // NaN compares false, so it lands on 0 as well.
    return rate > 0 ? rate : 0.0;
}

std::optional<quint64> readCounter(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d < 0 || d != std::floor(d) || d > 18446744073709549568.0)
        return std::nullopt;
    return static_cast<quint64>(d);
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
    return QJsonObject{
        {QStringLiteral("bytesRead"), static_cast<double>(m_bytesRead)},
        {QStringLiteral("bytesWritten"), static_cast<double>(m_bytesWritten)},
        {QStringLiteral("downloadBytesPerSec"), m_downloadBytesPerSec},
        {QStringLiteral("uploadBytesPerSec"), m_uploadBytesPerSec},
        {QStringLiteral("timestamp"), TorJsonDates::format(m_timestamp)},
    };
}

std::optional<TorTrafficSnapshot> TorTrafficSnapshot::fromJson(const QJsonObject &object)
{
    const auto read = readCounter(object.value(QStringLiteral("bytesRead")));
    const auto written = readCounter(object.value(QStringLiteral("bytesWritten")));
    const QJsonValue down = object.value(QStringLiteral("downloadBytesPerSec"));
    const QJsonValue up = object.value(QStringLiteral("uploadBytesPerSec"));
    const auto when = TorJsonDates::parse(object.value(QStringLiteral("timestamp")));
    if (!read || !written || !down.isDouble() || !up.isDouble() || !when)
        return std::nullopt;
    TorTrafficSnapshot snapshot;
    snapshot.m_bytesRead = *read;
    snapshot.m_bytesWritten = *written;
    snapshot.m_downloadBytesPerSec = down.toDouble();
    snapshot.m_uploadBytesPerSec = up.toDouble();
    snapshot.m_timestamp = *when;
    return snapshot;
}
