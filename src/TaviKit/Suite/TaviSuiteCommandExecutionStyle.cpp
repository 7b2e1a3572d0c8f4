#include "TaviKit/Suite/TaviSuiteCommandExecutionStyle.h"

namespace {
constexpr const char *kRaw[] = {"headlessFeature", "overlayOrMiniUI", "openUI"};
}

QString taviSuiteCommandExecutionStyleToRaw(TaviSuiteCommandExecutionStyle style)
{
    return QString::fromLatin1(kRaw[static_cast<int>(style)]);
}

std::optional<TaviSuiteCommandExecutionStyle> taviSuiteCommandExecutionStyleFromRaw(const QString &raw)
{
    for (int i = 0; i < 3; ++i)
        if (raw == QLatin1String(kRaw[i]))
            return static_cast<TaviSuiteCommandExecutionStyle>(i);
    return std::nullopt;
}
