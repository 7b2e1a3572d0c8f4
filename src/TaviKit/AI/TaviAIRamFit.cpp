/*
 * Converts memory-fit cases to and from their raw names: rawValue indexes kRamFitNames by the enum
 * value, fromRaw looks for an exact match, and qHash hashes the raw name.
 */
#include "TaviKit/AI/TaviAIRamFit.h"

#include <QHashFunctions>

namespace {
// Ordered as Value: comfortable 0, tight 1, exceeds 2, cloud 3.
constexpr const char *kRamFitNames[] = {"comfortable", "tight", "exceeds", "cloud"};
}

QString TaviAIRamFit::rawValue() const
{
    return QString::fromLatin1(kRamFitNames[m_value]);
}

std::optional<TaviAIRamFit> TaviAIRamFit::fromRaw(const QString &raw)
{
    for (const TaviAIRamFit fit : allCases())
        if (raw == fit.rawValue())
            return fit;
    return std::nullopt;
}

QList<TaviAIRamFit> TaviAIRamFit::allCases()
{
    return {comfortable, tight, exceeds, cloud};
}

size_t qHash(TaviAIRamFit fit, size_t seed) noexcept
{
    return qHash(fit.rawValue(), seed);
}
