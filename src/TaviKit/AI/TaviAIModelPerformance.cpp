/*
 * Converts a model's performance estimates to and from JSON. `speedTier` is read as a string, and
 * the seven numeric estimates are read with `optionalInt64()`. When writing, `speedTier` is always
 * inserted, and each estimate goes through `insertPresent()`. Equality and hashing use the shared
 * helpers over all eight fields in `fields()` order.
 */
#include "TaviKit/AI/TaviAIModelPerformance.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

using TaviAIRecordValues::insertPresent;

TaviAIModelPerformance TaviAIModelPerformance::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAIModelPerformance performance;
    // `speedTier` uses `string()` while every other member uses `optionalInt64()`, so only the
    // decoder's rules for `string()` apply to it.
    performance.speedTier = json.string("speedTier");
    performance.tokensPerSecEstimate = json.optionalInt64("tokensPerSecEstimate");
    performance.ttftMsEstimate = json.optionalInt64("ttftMsEstimate");
    performance.qualityScore = json.optionalInt64("qualityScore");
    performance.codingScore = json.optionalInt64("codingScore");
    performance.agenticScore = json.optionalInt64("agenticScore");
    performance.visionScore = json.optionalInt64("visionScore");
    performance.reasoningScore = json.optionalInt64("reasoningScore");
    return performance;
}

QJsonObject TaviAIModelPerformance::toJsonObject() const
{
    // `speedTier` is inserted unconditionally, so it appears in the output even when it is empty.
    QJsonObject object{{QStringLiteral("speedTier"), speedTier}};
    insertPresent(object, "tokensPerSecEstimate", tokensPerSecEstimate);
    insertPresent(object, "ttftMsEstimate", ttftMsEstimate);
    insertPresent(object, "qualityScore", qualityScore);
    insertPresent(object, "codingScore", codingScore);
    insertPresent(object, "agenticScore", agenticScore);
    insertPresent(object, "visionScore", visionScore);
    insertPresent(object, "reasoningScore", reasoningScore);
    return object;
}

bool TaviAIModelPerformance::operator==(const TaviAIModelPerformance &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}

size_t qHash(const TaviAIModelPerformance &performance, size_t seed)
{
    // The hash covers the same eight fields as equality, so records that compare equal hash alike.
    return TaviAIRecordValues::hashFields(performance.fields(), seed);
}
