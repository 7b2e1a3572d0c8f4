/*
 * Implements a circuit as the daemon reports it. The hop lookups pick hops by role from the
 * ordered path. toJson and fromJson convert the whole circuit, nesting each hop's own JSON form.
 * Equality and qHash cover the same five fields, so circuits can serve as hash keys.
 */
#include "QuillonCore/Models/TorCircuit.h"

#include <QHashFunctions>
#include <QJsonArray>

bool TorCircuit::isBuilt() const
{
    // The match ignores case, so "built" and "Built" also count; "BUILT " with a trailing space
    // does not.
    return status.toUpper() == QLatin1String("BUILT");
}

std::optional<TorRelayHop> TorCircuit::guardHop() const
{
    for (const TorRelayHop &hop : hops) {
        if (hop.role == TorRelayRole::guard)
            return hop;
    }
    // When no hop has the guard role, the first hop of the path is used instead; only an empty
    // path gives nothing.
    if (hops.isEmpty())
        return std::nullopt;
    return hops.first();
}

std::optional<TorRelayHop> TorCircuit::middleHop() const
{
    for (const TorRelayHop &hop : hops) {
        if (hop.role == TorRelayRole::middle)
            return hop;
    }
    return std::nullopt;
}

std::optional<TorRelayHop> TorCircuit::exitHop() const
{
    // Scans from the end, so with two exit hops the later one is returned.
    for (auto it = hops.crbegin(); it != hops.crend(); ++it) {
        if (it->role == TorRelayRole::exit)
            return *it;
    }
    return std::nullopt;
}

QJsonObject TorCircuit::toJson() const
{
    QJsonArray path;
    for (const TorRelayHop &hop : hops)
        path.append(hop.toJson());
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("hops"), path},
                  {QStringLiteral("purpose"), purpose}};
    if (timeCreated)
        o.insert(QStringLiteral("timeCreated"), *timeCreated);
    return o;
}

std::optional<TorCircuit> TorCircuit::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // All three texts are checked before anything is built; a missing or non-string key rejects
    // the whole circuit.
    for (const char *key : {"id", "status", "purpose"}) {
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    const QJsonValue hopsValue = o.value(QStringLiteral("hops"));
    if (!hopsValue.isArray())
        return std::nullopt;
    TorCircuit circuit;
    for (const QJsonValue &item : hopsValue.toArray()) {
        const std::optional<TorRelayHop> hop = TorRelayHop::fromJson(item);
        // One malformed hop rejects the whole circuit rather than dropping just that hop.
        if (!hop)
            return std::nullopt;
        circuit.hops.append(*hop);
    }
    const QJsonValue time = o.value(QStringLiteral("timeCreated"));
    // Missing and null both leave timeCreated empty; any other non-string value, such as a number,
    // rejects the circuit.
    if (!time.isUndefined() && !time.isNull()) {
        if (!time.isString())
            return std::nullopt;
        circuit.timeCreated = time.toString();
    }
    // The strings are copied only after every check has passed, so a rejected object never yields
    // a partly filled circuit.
    circuit.id = o.value(QStringLiteral("id")).toString();
    circuit.status = o.value(QStringLiteral("status")).toString();
    circuit.purpose = o.value(QStringLiteral("purpose")).toString();
    return circuit;
}

bool TorCircuit::operator==(const TorCircuit &o) const
{
    return id == o.id && status == o.status && hops == o.hops && purpose == o.purpose
        && timeCreated == o.timeCreated;
}

size_t qHash(const TorCircuit &circuit, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, circuit.id);
    seed = combine(seed, circuit.status);
    for (const TorRelayHop &hop : circuit.hops)
        seed = combine(seed, hop);
    seed = combine(seed, circuit.purpose);
    // Mixing in the presence flag before the text keeps an absent time and a present empty time
    // from hashing alike.
    seed = combine(seed, circuit.timeCreated.has_value());
    if (circuit.timeCreated)
        seed = combine(seed, *circuit.timeCreated);
    return seed;
}
