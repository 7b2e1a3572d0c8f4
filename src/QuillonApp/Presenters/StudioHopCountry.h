#pragma once

#include <QHash>
#include <QString>

// The country a relay stands in, as the map shows it beside the relay: a two-letter code upper
// case and its flag, or "??" with the white flag when the country is not known.
struct StudioHopCountry
{
    QString code;
    QString flag;

    // Relay fingerprint → country code, as the control port's GeoIP lookups answered them.
    using Map = QHash<QString, QString>;

    static const QString unknownCode; // "??"

    // The country of the relay with `fingerprint` (with or without its leading "$", any case)
    // in `countries`. A relay missing from the map, or whose code is not two letters A to Z
    // (tor answers "??" for an address it cannot place), is unknown.
    static StudioHopCountry lookup(const Map &countries, const QString &fingerprint);
    // The country of a code as tor reports it ("de" → DE with the German flag).
    static StudioHopCountry fromCode(const QString &code);

    bool operator==(const StudioHopCountry &other) const = default;
};
