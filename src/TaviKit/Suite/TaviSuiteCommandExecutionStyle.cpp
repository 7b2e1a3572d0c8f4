/*
 * Maps the three execution styles to and from their raw names through one table, whose order must
 * follow the enum's declaration order.
 */
#include "TaviKit/Suite/TaviSuiteCommandExecutionStyle.h"

namespace {
constexpr const char *kStyleNames[] = {"headlessFeature", "overlayOrMiniUI", "openUI"};
}

QString taviSuiteCommandExecutionStyleToRaw(TaviSuiteCommandExecutionStyle style)
{
    return QString::fromLatin1(kStyleNames[static_cast<int>(style)]);
}

std::optional<TaviSuiteCommandExecutionStyle> taviSuiteCommandExecutionStyleFromRaw(const QString &raw)
{
    // 3 is the table's length. A name outside the table, or one differing in letter case, gives
    // nothing.
    for (int i = 0; i < 3; ++i)
        if (raw == QLatin1String(kStyleNames[i]))
            return static_cast<TaviSuiteCommandExecutionStyle>(i);
    return std::nullopt;
}
