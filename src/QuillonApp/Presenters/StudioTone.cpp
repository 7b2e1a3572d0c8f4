/*
 * Converts each StudioTone to its lowercase name and back through one table, kTones, which both
 * directions scan in order.
 */
#include "QuillonApp/Presenters/StudioTone.h"

#include <array>
#include <utility>

namespace {
// There is one entry per enumerator. A tone left out of this table would come out of toRaw as
// "neutral", and fromRaw could never produce it.
constexpr std::array<std::pair<StudioTone, const char *>, 6> kTones{{
    {StudioTone::neutral, "neutral"},
    {StudioTone::muted, "muted"},
    {StudioTone::accent, "accent"},
    {StudioTone::success, "success"},
    {StudioTone::warning, "warning"},
    {StudioTone::danger, "danger"},
}};
} // namespace

namespace StudioTones {

QString toRaw(StudioTone tone)
{
    for (const auto &[value, name] : kTones) {
        if (value == tone)
            return QString::fromLatin1(name);
    }
    // Reached only for a tone that is missing from kTones.
    return QStringLiteral("neutral");
}

std::optional<StudioTone> fromRaw(const QString &raw)
{
    for (const auto &[value, name] : kTones) {
        if (raw == QLatin1String(name))
            return value;
    }
    // The match is exact and case-sensitive, so "Neutral" or " neutral" gives nullopt.
    return std::nullopt;
}

} // namespace StudioTones
