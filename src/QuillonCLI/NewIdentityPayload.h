/*
 * The result record of `quillon newnym`, round-tripped through JSON by toJson() and fromJson().
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The answer of `quillon newnym`.
struct NewIdentityPayload
{
    bool ok = true;
    // The stored port as a 64-bit number, reported as it stands in the settings.
    qint64 controlPort = 0;
    QString summary;

    QJsonObject toJson() const;
    static std::optional<NewIdentityPayload> fromJson(const QJsonObject &object);
    bool operator==(const NewIdentityPayload &) const = default;
};
