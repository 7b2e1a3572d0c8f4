/*
 * Converts the status answer to and from a JSON object that has one key per field, each named
 * after its field. Reading is strict: all eleven keys must be present with the right JSON type. If
 * any key is missing or wrong, no payload results.
 */
#include "QuillonCLI/StatusPayload.h"

#include "QuillonCLI/QuillonCLIJson.h"

using namespace QuillonCLIJson;

QJsonObject StatusPayload::toJson() const
{
    return QJsonObject{{QStringLiteral("ok"), ok},
                       {QStringLiteral("running"), running},
                       {QStringLiteral("bootstrapProgress"), bootstrapProgress},
                       {QStringLiteral("builtCircuits"), builtCircuits},
                       {QStringLiteral("torBinaryInstalled"), torBinaryInstalled},
                       {QStringLiteral("socksPort"), socksPort},
                       {QStringLiteral("controlPort"), controlPort},
                       {QStringLiteral("httpBridgePort"), httpBridgePort},
                       {QStringLiteral("exitCountryCode"), exitCountryCode},
                       {QStringLiteral("bridgeMode"), bridgeMode},
                       {QStringLiteral("summary"), summary}};
}

std::optional<StatusPayload> StatusPayload::fromJson(const QJsonObject &o)
{
    // Every field is read before any is checked. Integers must be whole and within ±2^53, so a
    // progress of 12.5, or a port written as the string "9050", rejects the whole object.
    const auto okV = boolean(o, QStringLiteral("ok"));
    const auto runningV = boolean(o, QStringLiteral("running"));
    const auto progressV = integer(o, QStringLiteral("bootstrapProgress"));
    const auto circuitsV = integer(o, QStringLiteral("builtCircuits"));
    const auto torV = boolean(o, QStringLiteral("torBinaryInstalled"));
    const auto socksV = integer(o, QStringLiteral("socksPort"));
    const auto controlV = integer(o, QStringLiteral("controlPort"));
    const auto bridgeV = integer(o, QStringLiteral("httpBridgePort"));
    const auto exitV = string(o, QStringLiteral("exitCountryCode"));
    const auto modeV = string(o, QStringLiteral("bridgeMode"));
    const auto summaryV = string(o, QStringLiteral("summary"));
    if (!okV || !runningV || !progressV || !circuitsV || !torV || !socksV || !controlV || !bridgeV || !exitV || !modeV
        || !summaryV)
        return std::nullopt;
    // The braced list fills the fields in declaration order, so it must list them in the same
    // order as StatusPayload declares them.
    return StatusPayload{*okV, *runningV, *progressV, *circuitsV, *torV, *socksV, *controlV, *bridgeV, *exitV, *modeV, *summaryV};
}
