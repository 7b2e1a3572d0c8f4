/*
 * Maps relay roles to and from their raw JSON text, and to labels by language. fromRaw depends on
 * allCases() and rawValue() agreeing.
 */
#include "QuillonCore/Models/TorRelayRole.h"

#include "TaviKit/Localization/TaviText.h"

#include <QHashFunctions>

QString TorRelayRole::rawValue() const
{
    switch (m_value) {
    case guard:
        return QStringLiteral("guard");
    case middle:
        return QStringLiteral("middle");
    case exit:
        return QStringLiteral("exit");
    }
    // Reached only for a value outside the enum, which gives an empty raw value.
    return QString();
}

std::optional<TorRelayRole> TorRelayRole::fromRaw(const QString &raw)
{
    // Matches against allCases(), so a new role needs an entry there as well as in rawValue().
    for (const TorRelayRole role : allCases()) {
        if (role.rawValue() == raw)
            return role;
    }
    return std::nullopt;
}

QList<TorRelayRole> TorRelayRole::allCases()
{
    return {guard, middle, exit};
}

QString TorRelayRole::label(TaviLanguage language) const
{
    switch (m_value) {
    case guard:
        return taviText(QStringLiteral("Guard"), QStringLiteral("Giriş (Guard)"), language);
    case middle:
        return taviText(QStringLiteral("Middle"), QStringLiteral("Orta (Relay)"), language);
    case exit:
        return taviText(QStringLiteral("Exit"), QStringLiteral("Çıkış (Exit)"), language);
    }
    return QString();
}

size_t qHash(TorRelayRole role, size_t seed) noexcept
{
    // Hashes the raw text, so equal roles hash alike and distinct roles use distinct texts.
    return qHash(role.rawValue(), seed);
}
