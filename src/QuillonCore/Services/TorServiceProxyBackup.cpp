#include "TorServiceProxyBackup.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace {

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

std::optional<QString> stringValue(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<bool> boolValue(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

std::optional<qint64> integerValue(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

} // namespace

bool TorServiceProxyBackup::isValidServiceName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('-')) && !hasControlCharacters(name);
}

bool TorServiceProxyBackup::isValidServer(const QString &server)
{
    if (server.isEmpty())
        return true;
    QString address = server;
    if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
        address = address.mid(1, address.size() - 2);
    if (!address.startsWith(QLatin1Char('-')) && !QHostAddress(address).isNull())
        return true;
    static const QRegularExpression hostName(QStringLiteral(
        "^(?=.{1,253}$)[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,62})(?:\\.[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,62}))*\\.?$"));
    return hostName.match(server).hasMatch();
}

bool TorServiceProxyBackup::isValidPort(qint64 port)
{
    return port >= 0 && port <= 65535;
}

bool TorServiceProxyBackup::isValidBypassDomain(const QString &domain)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.:%*/\\[\\]<>][A-Za-z0-9_.:%*/\\[\\]<>-]{0,252}$"));
    return pattern.match(domain).hasMatch();
}

bool TorServiceProxyBackup::isValidProxyMode(const QString &mode)
{
    return mode == QLatin1String("none") || mode == QLatin1String("manual") || mode == QLatin1String("auto");
}

QJsonObject TorServiceProxyBackup::toJson() const
{
    QJsonObject o{
        {QStringLiteral("serviceName"), serviceName},
        {QStringLiteral("socksEnabled"), socksEnabled},
        {QStringLiteral("socksServer"), socksServer},
        {QStringLiteral("socksPort"), socksPort},
        {QStringLiteral("webEnabled"), webEnabled},
        {QStringLiteral("webServer"), webServer},
        {QStringLiteral("webPort"), webPort},
        {QStringLiteral("secureWebEnabled"), secureWebEnabled},
        {QStringLiteral("secureWebServer"), secureWebServer},
        {QStringLiteral("secureWebPort"), secureWebPort},
    };
    if (bypassDomains)
        o.insert(QStringLiteral("bypassDomains"), QJsonArray::fromStringList(*bypassDomains));
    if (proxyMode)
        o.insert(QStringLiteral("proxyMode"), *proxyMode);
    return o;
}

std::optional<TorServiceProxyBackup> TorServiceProxyBackup::fromJson(const QJsonObject &o)
{
    const auto name = stringValue(o, "serviceName");
    const auto socksEnabled = boolValue(o, "socksEnabled");
    const auto socksServer = stringValue(o, "socksServer");
    const auto socksPort = integerValue(o, "socksPort");
    const auto webEnabled = boolValue(o, "webEnabled");
    const auto webServer = stringValue(o, "webServer");
    const auto webPort = integerValue(o, "webPort");
    const auto secureEnabled = boolValue(o, "secureWebEnabled");
    const auto secureServer = stringValue(o, "secureWebServer");
    const auto securePort = integerValue(o, "secureWebPort");
    if (!name || !socksEnabled || !socksServer || !socksPort || !webEnabled || !webServer || !webPort
        || !secureEnabled || !secureServer || !securePort)
        return std::nullopt;
    if (!isValidServiceName(*name) || !isValidServer(*socksServer) || !isValidServer(*webServer)
        || !isValidServer(*secureServer) || !isValidPort(*socksPort) || !isValidPort(*webPort) || !isValidPort(*securePort))
        return std::nullopt;

    TorServiceProxyBackup b;
    b.serviceName = *name;
    b.socksEnabled = *socksEnabled;
    b.socksServer = *socksServer;
    b.socksPort = int(*socksPort);
    b.webEnabled = *webEnabled;
    b.webServer = *webServer;
    b.webPort = int(*webPort);
    b.secureWebEnabled = *secureEnabled;
    b.secureWebServer = *secureServer;
    b.secureWebPort = int(*securePort);

    const QJsonValue bypass = o.value(QLatin1String("bypassDomains"));
    if (!bypass.isUndefined() && !bypass.isNull()) {
        if (!bypass.isArray())
            return std::nullopt;
        QStringList domains;
        for (const QJsonValue &d : bypass.toArray()) {
            if (!d.isString() || !isValidBypassDomain(d.toString()))
                return std::nullopt;
            domains << d.toString();
        }
        b.bypassDomains = domains;
    }
    const QJsonValue mode = o.value(QLatin1String("proxyMode"));
    if (!mode.isUndefined() && !mode.isNull()) {
        if (!mode.isString() || !isValidProxyMode(mode.toString()))
            return std::nullopt;
        b.proxyMode = mode.toString();
    }
    return b;
}
