/*
 * Gives relay hops a short fingerprint for display and JSON conversion, with the role written as
 * raw text. Equality and hashing both cover fingerprint, nickname and role.
 */
#include "QuillonCore/Models/TorRelayHop.h"

#include "TaviKit/Localization/TaviGraphemes.h"

#include <QHashFunctions>

QString TorRelayHop::shortFingerprint() const
{
    QString bare = fingerprint;
    // Removes only one "$": "$4A0C1234567890" gives "4A0C123456".
    if (bare.startsWith(QLatin1Char('$')))
        bare.remove(0, 1);
    return TaviGraphemes::left(bare, 10);
}

QJsonObject TorRelayHop::toJson() const
{
    return QJsonObject{{QStringLiteral("fingerprint"), fingerprint},
                       {QStringLiteral("nickname"), nickname},
                       {QStringLiteral("role"), role.rawValue()}};
}

std::optional<TorRelayHop> TorRelayHop::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue fp = o.value(QStringLiteral("fingerprint"));
    const QJsonValue nick = o.value(QStringLiteral("nickname"));
    const QJsonValue roleValue = o.value(QStringLiteral("role"));
    if (!fp.isString() || !nick.isString() || !roleValue.isString())
        return std::nullopt;
    // The role text must match a raw value exactly, so "Guard" rejects the hop.
    const std::optional<TorRelayRole> role = TorRelayRole::fromRaw(roleValue.toString());
    if (!role)
        return std::nullopt;
    return TorRelayHop(fp.toString(), nick.toString(), *role);
}

bool TorRelayHop::operator==(const TorRelayHop &o) const
{
    return fingerprint == o.fingerprint && nickname == o.nickname && role == o.role;
}

size_t qHash(const TorRelayHop &hop, size_t seed) noexcept
{
    // Hashes the role's raw text, which is distinct for each role, so the hash agrees with
    // operator==.
    return qHashMulti(seed, hop.fingerprint, hop.nickname, hop.role.rawValue());
}
