/*
 * Converts the `quillon newnym` answer to and from a JSON object with the keys ok, controlPort and
 * summary.
 */
#include "QuillonCLI/NewIdentityPayload.h"

#include "QuillonCLI/QuillonCLIJson.h"

using namespace QuillonCLIJson;

QJsonObject NewIdentityPayload::toJson() const
{
    return QJsonObject{{QStringLiteral("ok"), ok},
                       {QStringLiteral("controlPort"), controlPort},
                       {QStringLiteral("summary"), summary}};
}

std::optional<NewIdentityPayload> NewIdentityPayload::fromJson(const QJsonObject &o)
{
    const auto okV = boolean(o, QStringLiteral("ok"));
    const auto portV = integer(o, QStringLiteral("controlPort"));
    const auto summaryV = string(o, QStringLiteral("summary"));
    // If the read of any of the three keys fails, the whole object is rejected.
    if (!okV || !portV || !summaryV)
        return std::nullopt;
    return NewIdentityPayload{*okV, *portV, *summaryV};
}
