/*
 * Maps the four levels to their lower-case text and back.
 */
#include "TaviKit/Utilities/TaviLogLevel.h"

QString TaviLogLevel::toRaw() const
{
    switch (m_value) {
    case debug: return QStringLiteral("debug");
    case info: return QStringLiteral("info");
    case warn: return QStringLiteral("warn");
    case error: return QStringLiteral("error");
    }
    return {};
}

std::optional<TaviLogLevel> TaviLogLevel::fromRaw(const QString &raw)
{
    // Each case's toRaw text is compared exactly, so the match is case-sensitive.
    for (TaviLogLevel level : allCases()) {
        if (level.toRaw() == raw)
            return level;
    }
    return std::nullopt;
}
