/*
 * Converts one service's proxy backup to and from a JSON object and forwards every argument check
 * to SystemSOCKSProxyArguments, so stored values obey the same rules the proxy tool's arguments
 * do. toJson always writes the ten original keys and writes the newer ones only when they are set.
 * fromJson reads everything through one reader and gives nothing on any read error. It then
 * validates each value that later becomes a tool argument, and only after that does it narrow the
 * ports to int.
 */
#include "QuillonCore/Services/TorServiceProxyBackup.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "QuillonCore/Services/SystemSOCKSProxyArguments.h"

#include <QJsonArray>

#include <algorithm>

bool TorServiceProxyBackup::isValidServiceName(const QString &name)
{
    return SystemSOCKSProxyArguments::isValidServiceName(name);
}

bool TorServiceProxyBackup::isValidServer(const QString &server)
{
    return SystemSOCKSProxyArguments::isValidServer(server);
}

bool TorServiceProxyBackup::isValidPort(qint64 port)
{
    return SystemSOCKSProxyArguments::isValidPort(port);
}

bool TorServiceProxyBackup::isValidBypassDomain(const QString &domain)
{
    return SystemSOCKSProxyArguments::isValidBypassDomain(domain);
}

bool TorServiceProxyBackup::isValidProxyMode(const QString &mode)
{
    return SystemSOCKSProxyArguments::isValidProxyMode(mode);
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
    // Absent optionals are left out, so fromJson's has() checks leave them unset and the object
    // round-trips unchanged.
    if (bypassDomains)
        o.insert(QStringLiteral("bypassDomains"), QJsonArray::fromStringList(*bypassDomains));
    if (proxyMode)
        o.insert(QStringLiteral("proxyMode"), *proxyMode);
    // The FTP settings are stored flat as three keys rather than as a nested object.
    if (ftpProxy) {
        o.insert(QStringLiteral("ftpEnabled"), ftpProxy->enabled);
        o.insert(QStringLiteral("ftpServer"), ftpProxy->server);
        o.insert(QStringLiteral("ftpPort"), ftpProxy->port);
    }
    return o;
}

std::optional<TorServiceProxyBackup> TorServiceProxyBackup::fromJson(const QJsonObject &o)
{
    TaviJsonObjectReader r(o);
    TorServiceProxyBackup b;
    b.serviceName = r.string("serviceName");
    b.socksEnabled = r.boolean("socksEnabled");
    b.socksServer = r.string("socksServer");
    // Ports are read as 64-bit values and kept aside until isValidPort passes; for example, -1 or
    // 70000 is rejected instead of being truncated.
    const qint64 socksPort = r.int64("socksPort");
    b.webEnabled = r.boolean("webEnabled");
    b.webServer = r.string("webServer");
    const qint64 webPort = r.int64("webPort");
    b.secureWebEnabled = r.boolean("secureWebEnabled");
    b.secureWebServer = r.string("secureWebServer");
    const qint64 securePort = r.int64("secureWebPort");
    // Without the key the domains stay unset; an empty array gives an empty list, which passes the
    // all_of check below.
    if (r.has("bypassDomains"))
        b.bypassDomains = r.strings("bypassDomains");
    b.proxyMode = r.optionalString("proxyMode");
    qint64 ftpPort = 0;
    // Any one of the three FTP keys makes all three required. If only "ftpPort" is present, the
    // boolean("ftpEnabled") read fails and r.ok() turns false.
    if (r.has("ftpEnabled") || r.has("ftpServer") || r.has("ftpPort")) {
        SystemSOCKSProxyStatus ftp;
        ftp.enabled = r.boolean("ftpEnabled");
        ftp.server = r.string("ftpServer");
        ftpPort = r.int64("ftpPort");
        b.ftpProxy = ftp;
    }
    if (!r.ok())
        return std::nullopt;

    // isValidServer accepts an empty server, so a proxy that was never configured still loads.
    if (!isValidServiceName(b.serviceName) || !isValidServer(b.socksServer) || !isValidServer(b.webServer)
        || !isValidServer(b.secureWebServer) || !isValidPort(socksPort) || !isValidPort(webPort) || !isValidPort(securePort))
        return std::nullopt;
    if (b.bypassDomains && !std::all_of(b.bypassDomains->cbegin(), b.bypassDomains->cend(), isValidBypassDomain))
        return std::nullopt;
    if (b.proxyMode && !isValidProxyMode(*b.proxyMode))
        return std::nullopt;
    if (b.ftpProxy && (!isValidServer(b.ftpProxy->server) || !isValidPort(ftpPort)))
        return std::nullopt;
    // The FTP port is narrowed only here, after the check above has passed.
    if (b.ftpProxy)
        b.ftpProxy->port = int(ftpPort);
    b.socksPort = int(socksPort);
    b.webPort = int(webPort);
    b.secureWebPort = int(securePort);
    return b;
}
