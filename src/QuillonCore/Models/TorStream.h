#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <optional>

// One application stream as reported by the daemon.
struct TorStream
{
    QString id;
    QString status;
    QString circuitId;      // the circuit carrying it
    QString targetHostPort; // "host:port" as reported

    TorStream() = default;
    TorStream(const QString &id, const QString &status, const QString &circuitId, const QString &targetHostPort)
        : id(id), status(status), circuitId(circuitId), targetHostPort(targetHostPort)
    {
    }

    // JSON: "id", "status", "circuitId", "targetHostPort", all required.
    QJsonObject toJson() const;
    static std::optional<TorStream> fromJson(const QJsonValue &value);

    bool operator==(const TorStream &other) const;
    bool operator!=(const TorStream &other) const { return !(*this == other); }
};

size_t qHash(const TorStream &stream, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TorStream)
