#pragma once

#include "QuillonCore/Services/SystemSOCKSProxyStatus.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The proxy settings of one network service as they were before the guard changed them.
// `bypassDomains`, `proxyMode` and `ftpProxy` are recorded when the tool could read them;
// backups written before they existed lack them and restore without them.
struct TorServiceProxyBackup
{
    QString serviceName;
    bool socksEnabled = false;
    QString socksServer;
    int socksPort = 0;
    bool webEnabled = false;
    QString webServer;
    int webPort = 0;
    bool secureWebEnabled = false;
    QString secureWebServer;
    int secureWebPort = 0;
    std::optional<QStringList> bypassDomains;
    std::optional<QString> proxyMode; // "none", "manual" or "auto"
    // Stored as the keys "ftpEnabled", "ftpServer" and "ftpPort", all three or none.
    std::optional<SystemSOCKSProxyStatus> ftpProxy;

    friend bool operator==(const TorServiceProxyBackup &, const TorServiceProxyBackup &) = default;

    QJsonObject toJson() const;
    // Strict: every one of the ten original keys with its JSON type; the newer keys are
    // optional. Values that would later become tool arguments must pass the checks below,
    // otherwise the object is rejected.
    static std::optional<TorServiceProxyBackup> fromJson(const QJsonObject &object);

    // Checks for values handed to the proxy tool as arguments (SystemSOCKSProxyArguments).
    static bool isValidServiceName(const QString &name); // not empty, no leading "-", no control characters
    static bool isValidServer(const QString &server);    // empty, or exactly a host name or an IP address
    static bool isValidPort(qint64 port);                // 0 (none) to 65535
    static bool isValidBypassDomain(const QString &domain);
    static bool isValidProxyMode(const QString &mode);
};
