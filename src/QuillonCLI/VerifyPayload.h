#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The answer of `quillon verify`. An absent exit country leaves its key out.
struct VerifyPayload
{
    bool ok = true;
    bool isUsingTor = false;
    QString exitIP;
    std::optional<QString> exitCountry;
    bool dnsLeakSuspected = false;
    QString note;
    QString summary;

    QJsonObject toJson() const;
    static std::optional<VerifyPayload> fromJson(const QJsonObject &object);
    bool operator==(const VerifyPayload &) const = default;
};
