/*
 * Converts the guard snapshot to indented JSON and back, and turns its single-service fields into
 * a backup list when no list is stored. encode always writes the fixed fields and writes the HTTP
 * port, the service list and the owner start time only when they are set. decode reads every field
 * through one reader whose ok() reports any missing key or wrong type, then runs the
 * TorServiceProxyBackup argument checks before it narrows the port. effectiveBackups gives the
 * list a restore works from.
 */
#include "QuillonCore/Services/TorProxyGuardSnapshot.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviISO8601.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QList<TorServiceProxyBackup> TorProxyGuardSnapshot::effectiveBackups() const
{
    // An empty list counts as no list, so a snapshot holding "services": [] still restores from
    // serviceName; the built backup keeps its web and secure web fields at their defaults (off,
    // empty, 0).
    if (services && !services->isEmpty())
        return *services;
    TorServiceProxyBackup b;
    b.serviceName = serviceName;
    b.socksEnabled = wasEnabled;
    b.socksServer = previousServer;
    b.socksPort = previousPort;
    return {b};
}

QByteArray TorProxyGuardSnapshot::encode() const
{
    QJsonObject o{
        {QStringLiteral("serviceName"), serviceName},
        {QStringLiteral("wasEnabled"), wasEnabled},
        {QStringLiteral("previousServer"), previousServer},
        {QStringLiteral("previousPort"), previousPort},
        {QStringLiteral("appliedPort"), appliedPort},
        {QStringLiteral("ownerPID"), ownerPID},
        {QStringLiteral("appliedAt"), TaviISO8601::format(appliedAt)},
    };
    // Unset optionals are left out rather than written as null, so decode sees the key as missing
    // and keeps them unset.
    if (appliedHTTPPort)
        o.insert(QStringLiteral("appliedHTTPPort"), *appliedHTTPPort);
    if (services) {
        QJsonArray list;
        for (const auto &b : *services)
            list.append(b.toJson());
        o.insert(QStringLiteral("services"), list);
    }
    if (ownerStartTime)
        o.insert(QStringLiteral("ownerStartTime"), *ownerStartTime);
    // QJsonObject keeps its keys in ascending order, so the output is sorted.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<TorProxyGuardSnapshot> TorProxyGuardSnapshot::decode(const QByteArray &json)
{
    const auto object = TaviJsonObjectReader::parseObject(json);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    TorProxyGuardSnapshot s;
    s.serviceName = r.string("serviceName");
    s.wasEnabled = r.boolean("wasEnabled");
    s.previousServer = r.string("previousServer");
    // Read as 64-bit and narrowed only after isValidPort, so a stored 70000 is rejected instead of
    // being silently cut into an int.
    const qint64 previousPort = r.int64("previousPort");
    s.appliedPort = r.int32("appliedPort");
    s.appliedHTTPPort = r.optionalInt32("appliedHTTPPort");
    s.ownerPID = r.int32("ownerPID");
    s.ownerStartTime = r.optionalInt64("ownerStartTime");
    s.appliedAt = r.date("appliedAt");
    if (r.has("services")) {
        QList<TorServiceProxyBackup> list;
        // One element that is not an object, or that fails fromJson, rejects the whole snapshot;
        // an empty array gives a present but empty list.
        for (const QJsonValue &item : r.array("services")) {
            const auto backup = item.isObject() ? TorServiceProxyBackup::fromJson(item.toObject()) : std::nullopt;
            if (!backup)
                return std::nullopt;
            list << *backup;
        }
        s.services = list;
    }
    // Reader errors are checked once, after every read; a negative owner start time is rejected as
    // well.
    if (!r.ok() || (s.ownerStartTime && *s.ownerStartTime < 0))
        return std::nullopt;

    // The single-service fields become tool arguments when `services` is absent or empty.
    if (!TorServiceProxyBackup::isValidServer(s.previousServer) || !TorServiceProxyBackup::isValidPort(previousPort))
        return std::nullopt;
    // The service name only has to pass when effectiveBackups will fall back to it, which is the
    // same condition it tests.
    if ((!s.services || s.services->isEmpty()) && !TorServiceProxyBackup::isValidServiceName(s.serviceName))
        return std::nullopt;
    s.previousPort = int(previousPort);
    return s;
}
