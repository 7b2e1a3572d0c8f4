/*
 * Converts the JSON-mode error answer to and from an object with the keys ok, error and summary.
 * fromJson returns nothing unless all three read back.
 */
#include "QuillonCLI/Err.h"

#include "QuillonCLI/QuillonCLIJson.h"

using namespace QuillonCLIJson;

QJsonObject Err::toJson() const
{
    // emitError puts the same message in both error and summary.
    return QJsonObject{{QStringLiteral("ok"), ok},
                       {QStringLiteral("error"), error},
                       {QStringLiteral("summary"), summary}};
}

std::optional<Err> Err::fromJson(const QJsonObject &o)
{
    const auto okV = boolean(o, QStringLiteral("ok"));
    const auto errorV = string(o, QStringLiteral("error"));
    const auto summaryV = string(o, QStringLiteral("summary"));
    if (!okV || !errorV || !summaryV)
        return std::nullopt;
    return Err{*okV, *errorV, *summaryV};
}
