/*
 * Maps each catalogue origin to its raw name by indexing a name table, and maps a name back by
 * comparing it with every case.
 */
#include "TaviKit/AI/TaviAICatalogOrigin.h"

#include <QHashFunctions>

namespace {
// The order must match the enum Value, because rawValue indexes this table by m_value.
constexpr const char *kOriginNames[] = {"remote", "localCache", "bundled"};
}

QString TaviAICatalogOrigin::rawValue() const
{
    return QString::fromLatin1(kOriginNames[m_value]);
}

std::optional<TaviAICatalogOrigin> TaviAICatalogOrigin::fromRaw(const QString &raw)
{
    for (const TaviAICatalogOrigin origin : allCases())
        if (raw == origin.rawValue())
            return origin;
    return std::nullopt;
}

QList<TaviAICatalogOrigin> TaviAICatalogOrigin::allCases()
{
    return {remote, localCache, bundled};
}

// Hashes the raw name, so equal origins hash equally.
size_t qHash(TaviAICatalogOrigin origin, size_t seed) noexcept
{
    return qHash(origin.rawValue(), seed);
}
