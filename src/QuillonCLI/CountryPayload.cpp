/*
 * Converts the `quillon country` answer to and from a JSON object with the keys ok, countryCode,
 * liveApplied and summary.
 */
#include "QuillonCLI/CountryPayload.h"

#include "QuillonCLI/QuillonCLIJson.h"

using namespace QuillonCLIJson;

QJsonObject CountryPayload::toJson() const
{
    return QJsonObject{{QStringLiteral("ok"), ok},
                       {QStringLiteral("countryCode"), countryCode},
                       {QStringLiteral("liveApplied"), liveApplied},
                       {QStringLiteral("summary"), summary}};
}

std::optional<CountryPayload> CountryPayload::fromJson(const QJsonObject &o)
{
    const auto okV = boolean(o, QStringLiteral("ok"));
    const auto codeV = string(o, QStringLiteral("countryCode"));
    const auto liveV = boolean(o, QStringLiteral("liveApplied"));
    const auto summaryV = string(o, QStringLiteral("summary"));
    // If any of the four reads comes back empty, the whole object is rejected. Keys other than
    // these four are ignored.
    if (!okV || !codeV || !liveV || !summaryV)
        return std::nullopt;
    return CountryPayload{*okV, *codeV, *liveV, *summaryV};
}
