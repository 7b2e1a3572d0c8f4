/*
 * Holds the answer of `quillon status` as plain fields. toJson and fromJson map each field to a
 * JSON key of its own name, and == compares every field.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The answer of `quillon status`.
struct StatusPayload
{
    bool ok = true;
    bool running = false;
    qint64 bootstrapProgress = 0;
    qint64 builtCircuits = 0;
    bool torBinaryInstalled = false;
    qint64 socksPort = 0;
    qint64 controlPort = 0;
    qint64 httpBridgePort = 0;
    QString exitCountryCode;
    QString bridgeMode;
    QString summary;

    QJsonObject toJson() const;
    static std::optional<StatusPayload> fromJson(const QJsonObject &object);
    bool operator==(const StatusPayload &) const = default;
};
