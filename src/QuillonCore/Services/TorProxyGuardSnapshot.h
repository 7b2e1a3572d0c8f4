#pragma once

#include "QuillonCore/Services/TorServiceProxyBackup.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The content of the guard marker "tor-proxy-guard.json": the backups of every switched
// service and who wrote them. `ownerStartTime` (the writer's start time as the kernel counts
// it) tells a still-running writer from an unrelated process that later got the same PID;
// markers written before it existed lack it.
struct TorProxyGuardSnapshot
{
    QString serviceName;
    bool wasEnabled = false;
    QString previousServer;
    int previousPort = 0;
    int appliedPort = 0;
    std::optional<int> appliedHTTPPort;
    std::optional<QList<TorServiceProxyBackup>> services;
    qint32 ownerPID = 0;
    QDateTime appliedAt;
    std::optional<qint64> ownerStartTime;

    // Not stored: the services whose switch worked, filled in by the enable call that made
    // the snapshot (empty for a snapshot read from disk).
    QStringList switchedServices;

    friend bool operator==(const TorProxyGuardSnapshot &a, const TorProxyGuardSnapshot &b)
    {
        return a.serviceName == b.serviceName && a.wasEnabled == b.wasEnabled && a.previousServer == b.previousServer
            && a.previousPort == b.previousPort && a.appliedPort == b.appliedPort && a.appliedHTTPPort == b.appliedHTTPPort
            && a.services == b.services && a.ownerPID == b.ownerPID && a.appliedAt == b.appliedAt
            && a.ownerStartTime == b.ownerStartTime;
    }

    // `services` when present and not empty, otherwise one backup made of the single-service
    // fields with the web proxies off.
    QList<TorServiceProxyBackup> effectiveBackups() const;

    // Indented JSON, keys sorted, the date as YYYY-MM-DDTHH:MM:SSZ.
    QByteArray encode() const;
    // Strict: a missing required key, a wrong type, a date in another form or a value that
    // fails the argument checks gives nothing.
    static std::optional<TorProxyGuardSnapshot> decode(const QByteArray &json);
};
