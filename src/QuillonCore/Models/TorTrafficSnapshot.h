#pragma once

#include <QDateTime>
#include <QJsonObject>

#include <optional>

// One sample of tor's traffic counters with the rates derived from them.
class TorTrafficSnapshot
{
public:
    // Zero counters and rates without a time (the value a QVariant starts from).
    TorTrafficSnapshot() = default;
    TorTrafficSnapshot(quint64 bytesRead, quint64 bytesWritten, double downloadBytesPerSec,
                       double uploadBytesPerSec, const QDateTime &timestamp);

    // Zero counters and rates, stamped now.
    static TorTrafficSnapshot empty();

    quint64 bytesRead() const { return m_bytesRead; }
    quint64 bytesWritten() const { return m_bytesWritten; }
    double downloadBytesPerSec() const { return m_downloadBytesPerSec; }
    double uploadBytesPerSec() const { return m_uploadBytesPerSec; }
    QDateTime timestamp() const { return m_timestamp; }

    bool operator==(const TorTrafficSnapshot &other) const;

    QJsonObject toJson() const;
    // All five keys are required; the rates are read as they stand.
    static std::optional<TorTrafficSnapshot> fromJson(const QJsonObject &object);

private:
    quint64 m_bytesRead = 0;
    quint64 m_bytesWritten = 0;
    double m_downloadBytesPerSec = 0;
    double m_uploadBytesPerSec = 0;
    QDateTime m_timestamp;
};
