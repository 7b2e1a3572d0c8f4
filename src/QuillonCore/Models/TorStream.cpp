/*
 * Converts a stream record to and from a JSON object with four string keys. It also compares
 * records and hashes them over the same four fields, so equal records hash alike and can key Qt
 * hash containers.
 */
#include "QuillonCore/Models/TorStream.h"

#include <QHashFunctions>

QJsonObject TorStream::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("circuitId"), circuitId},
                       {QStringLiteral("targetHostPort"), targetHostPort}};
}

std::optional<TorStream> TorStream::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // Each key must be present and hold a string. A missing key reads as undefined, and a number
    // or null fails as well, so one bad key rejects the whole object.
    for (const char *key : {"id", "status", "circuitId", "targetHostPort"}) {
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    return TorStream(o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("status")).toString(),
                     o.value(QStringLiteral("circuitId")).toString(),
                     o.value(QStringLiteral("targetHostPort")).toString());
}

bool TorStream::operator==(const TorStream &o) const
{
    return id == o.id && status == o.status && circuitId == o.circuitId && targetHostPort == o.targetHostPort;
}

size_t qHash(const TorStream &stream, size_t seed) noexcept
{
    return qHashMulti(seed, stream.id, stream.status, stream.circuitId, stream.targetHostPort);
}
