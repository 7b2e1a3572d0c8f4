#include "QuillonCore/Services/TorServiceProxyBackup.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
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
    TaviJsonObjectReader r(o);
    TorServiceProxyBackup b;
    b.serviceName = r.string("serviceName");
    b.socksEnabled = r.boolean("socksEnabled");
    b.socksServer = r.string("socksServer");
    const qint64 socksPort = r.int64("socksPort");
    b.webEnabled = r.boolean("webEnabled");
    b.webServer = r.string("webServer");
    const qint64 webPort = r.int64("webPort");
    b.secureWebEnabled = r.boolean("secureWebEnabled");
    b.secureWebServer = r.string("secureWebServer");
    const qint64 securePort = r.int64("secureWebPort");
    if (r.has("bypassDomains"))
        b.bypassDomains = r.strings("bypassDomains");
    b.proxyMode = r.optionalString("proxyMode");
    if (!r.ok())
        return std::nullopt;

    if (!isValidServiceName(b.serviceName) || !isValidServer(b.socksServer) || !isValidServer(b.webServer)
        || !isValidServer(b.secureWebServer) || !isValidPort(socksPort) || !isValidPort(webPort) || !isValidPort(securePort))
        return std::nullopt;
    if (b.bypassDomains && !std::all_of(b.bypassDomains->cbegin(), b.bypassDomains->cend(), isValidBypassDomain))
        return std::nullopt;
    if (b.proxyMode && !isValidProxyMode(*b.proxyMode))
        return std::nullopt;
    b.socksPort = int(socksPort);
    b.webPort = int(webPort);
    b.secureWebPort = int(securePort);
    return b;
}
