/*
 * The raw strings are the only mapping between tabs and names: toRaw switches on the value,
 * fromRaw compares raw against each case of allCases in order, and qHash hashes the underlying
 * quint8 with the seed.
 */
#include "QuillonApp/ViewModels/TorStudioTab.h"

#include <QHashFunctions>

QString TorStudioTab::toRaw() const
{
    switch (m_value) {
    case circuitMap:
        return QStringLiteral("circuitMap");
    case streamsTraffic:
        return QStringLiteral("streamsTraffic");
    case leakShield:
        return QStringLiteral("leakShield");
    case bridgesLogs:
        return QStringLiteral("bridgesLogs");
    }
    // Reached only for a value outside the four enumerators; the empty string it gives matches no
    // case in fromRaw.
    return QString();
}

std::optional<TorStudioTab> TorStudioTab::fromRaw(const QString &raw)
{
    for (const TorStudioTab tab : allCases()) {
        if (tab.toRaw() == raw)
            return tab;
    }
    return std::nullopt;
}

QList<TorStudioTab> TorStudioTab::allCases()
{
    return {circuitMap, streamsTraffic, leakShield, bridgesLogs};
}

size_t qHash(TorStudioTab tab, size_t seed) noexcept
{
    return qHash(static_cast<quint8>(tab.value()), seed);
}
