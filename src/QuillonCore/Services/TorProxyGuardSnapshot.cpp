#include "TorProxyGuardSnapshot.h"

#include "TorJsonDates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

std::optional<qint64> integerValue(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

bool isPresent(const QJsonValue &v)
{
    return !v.isUndefined() && !v.isNull();
}

} // namespace

QList<TorServiceProxyBackup> TorProxyGuardSnapshot::effectiveBackups() const
{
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
        {QStringLiteral("appliedAt"), TorJsonDates::format(appliedAt)},
    };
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
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();

    const QJsonValue name = o.value(QLatin1String("serviceName"));
    const QJsonValue wasEnabled = o.value(QLatin1String("wasEnabled"));
    const QJsonValue previousServer = o.value(QLatin1String("previousServer"));
    const auto previousPort = integerValue(o.value(QLatin1String("previousPort")));
    const auto appliedPort = integerValue(o.value(QLatin1String("appliedPort")));
    const auto ownerPID = integerValue(o.value(QLatin1String("ownerPID")));
    const auto appliedAt = TorJsonDates::parse(o.value(QLatin1String("appliedAt")));
    if (!name.isString() || !wasEnabled.isBool() || !previousServer.isString() || !previousPort || !appliedPort
        || !ownerPID || !appliedAt)
        return std::nullopt;
    if (*ownerPID < std::numeric_limits<qint32>::min() || *ownerPID > std::numeric_limits<qint32>::max()
        || *appliedPort < std::numeric_limits<int>::min() || *appliedPort > std::numeric_limits<int>::max())
        return std::nullopt;
    // The single-service fields become tool arguments when `services` is absent.
    if (!TorServiceProxyBackup::isValidServer(previousServer.toString()) || !TorServiceProxyBackup::isValidPort(*previousPort))
        return std::nullopt;

    TorProxyGuardSnapshot s;
    s.serviceName = name.toString();
    s.wasEnabled = wasEnabled.toBool();
    s.previousServer = previousServer.toString();
    s.previousPort = int(*previousPort);
    s.appliedPort = int(*appliedPort);
    s.ownerPID = qint32(*ownerPID);
    s.appliedAt = *appliedAt;

    const QJsonValue httpPort = o.value(QLatin1String("appliedHTTPPort"));
    if (isPresent(httpPort)) {
        const auto port = integerValue(httpPort);
        if (!port || *port < std::numeric_limits<int>::min() || *port > std::numeric_limits<int>::max())
            return std::nullopt;
        s.appliedHTTPPort = int(*port);
    }
    const QJsonValue services = o.value(QLatin1String("services"));
    if (isPresent(services)) {
        if (!services.isArray())
            return std::nullopt;
        QList<TorServiceProxyBackup> list;
        for (const QJsonValue &item : services.toArray()) {
            if (!item.isObject())
                return std::nullopt;
            auto backup = TorServiceProxyBackup::fromJson(item.toObject());
            if (!backup)
                return std::nullopt;
            list << *backup;
        }
        s.services = list;
    }
    if ((!s.services || s.services->isEmpty()) && !TorServiceProxyBackup::isValidServiceName(s.serviceName))
        return std::nullopt;
    const QJsonValue startTime = o.value(QLatin1String("ownerStartTime"));
    if (isPresent(startTime)) {
        const auto value = integerValue(startTime);
        if (!value || *value < 0)
            return std::nullopt;
        s.ownerStartTime = *value;
    }
    return s;
}
