/*
 * The result record of `quillon country`, written as JSON by toJson() and read back by fromJson().
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The answer of `quillon country`.
struct CountryPayload
{
    bool ok = true;
    QString countryCode;
    // runCountry sets it only after the running daemon took the new exit country.
    bool liveApplied = false;
    QString summary;

    QJsonObject toJson() const;
    static std::optional<CountryPayload> fromJson(const QJsonObject &object);
    bool operator==(const CountryPayload &) const = default;
};
