#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

class QJsonValue;

// The maker's product line: every desktop product the kit can recognise and draw
// an emblem for. The declaration order is fixed; the emblem artwork is split
// into families along it (0-30 productivity, 31-48 media, 49-81 system and network).
class TaviAppIdentity
{
public:
    enum Value : quint8 {
        // productivity (0-30)
        ambrel, marrowNote, tidePost, dunmere, elsworth, fenwick, glimmerly, hollins,
        inkberry, juniperDesk, kestrin, lorrimer, mossvane, nettlefold, orrisk, pindar,
        harrowin, gallivor, quenby, rookhaven, saltmere, thistlecap, umberline, carrowen,
        vellumry, wickerly, yarrowind, sorrelin, zephyrine, aldercrest, bramblet,
        // media (31-48)
        cindertone, dapplewave, embervox, flickerly, glowmere, hushbell, irisreel, jangleby,
        kaleidra, cassivel, ondrel, lumenreel, murmurly, nocturna, opaline, prismora,
        quaverly, reverbin,
        // system and network (49-81)
        ashgrove, pellucid, verrine, straken, bastionel, cobblegate, driftwall, wendmark,
        eyrieport, flintlatch, gatewarden, hearthlink, ironvale, jettywatch, quillon, keelgard,
        brannock, felspar, lanternfall, moorbeacon, nimbusgate, outpostly, palisadon,
        quarrystone, ravelin, sentrywood, tollbridge, undercroft, vantagel, wardenby,
        yewshield, zinnwald, arbourlink
    };
    static constexpr int count = 82;

    // The earlier name of `wendmark`.
    static constexpr Value wendgrid = wendmark;

    constexpr TaviAppIdentity(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }
    constexpr int index() const { return int(m_value); }

    QString rawValue() const; // the case name in lower case
    QString id() const { return rawValue(); }

    // Exact, case-sensitive match against the raw values; no normalisation, no aliases.
    static std::optional<TaviAppIdentity> fromRaw(const QString &rawValue);
    static QList<TaviAppIdentity> allCases();

    // Maps a bundle identifier, product, display or process name to an identity.
    static std::optional<TaviAppIdentity> resolve(const QString &name);
    // The key resolve() compares: last "."-piece, lower-cased, letters, marks and numbers only.
    static QString normalizedKey(const QString &name);

    // The running program's identity, worked out afresh on every call from the
    // desktop file name, the display name, the application name and the process name.
    static std::optional<TaviAppIdentity> current();
    // The first of the names (in that order) that resolves; the last one decides when
    // none of the earlier ones does. Empty names are skipped.
    static std::optional<TaviAppIdentity> identify(const QString &bundleIdentifier,
                                                   const QString &displayName,
                                                   const QString &bundleName,
                                                   const QString &processName);

    // Serialised as the raw-value string; anything else does not decode.
    QJsonValue toJson() const;
    static std::optional<TaviAppIdentity> fromJson(const QJsonValue &value);

private:
    Value m_value;
};

inline size_t qHash(TaviAppIdentity identity, size_t seed = 0)
{
    return qHash(identity.rawValue(), seed);
}
