/*
 * Maps the verify answer to a JSON object and back. The six required keys follow the same strict
 * type rules as the status answer, while exitCountry is optional.
 */
#include "QuillonCLI/VerifyPayload.h"

#include "QuillonCLI/QuillonCLIJson.h"

using namespace QuillonCLIJson;

QJsonObject VerifyPayload::toJson() const
{
    QJsonObject o{{QStringLiteral("ok"), ok},
                  {QStringLiteral("isUsingTor"), isUsingTor},
                  {QStringLiteral("exitIP"), exitIP},
                  {QStringLiteral("dnsLeakSuspected"), dnsLeakSuspected},
                  {QStringLiteral("note"), note},
                  {QStringLiteral("summary"), summary}};
    // When no country is known the key is left out rather than written as null.
    if (exitCountry)
        o.insert(QStringLiteral("exitCountry"), *exitCountry);
    return o;
}

std::optional<VerifyPayload> VerifyPayload::fromJson(const QJsonObject &o)
{
    const auto okV = boolean(o, QStringLiteral("ok"));
    const auto torV = boolean(o, QStringLiteral("isUsingTor"));
    const auto ipV = string(o, QStringLiteral("exitIP"));
    const auto leakV = boolean(o, QStringLiteral("dnsLeakSuspected"));
    const auto noteV = string(o, QStringLiteral("note"));
    const auto summaryV = string(o, QStringLiteral("summary"));
    if (!okV || !torV || !ipV || !leakV || !noteV || !summaryV)
        return std::nullopt;
    std::optional<QString> country;
    const QJsonValue c = o.value(QStringLiteral("exitCountry"));
    // A string sets the country, and a missing key or JSON null leaves it empty. Any other type,
    // such as a number, rejects the whole object.
    if (c.isString())
        country = c.toString();
    else if (!c.isUndefined() && !c.isNull())
        return std::nullopt;
    return VerifyPayload{*okV, *torV, *ipV, country, *leakV, *noteV, *summaryV};
}
