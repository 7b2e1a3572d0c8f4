/*
 * Converts a model's prices to and from JSON and decides whether the model counts as free.
 * `currency` is a string and `freeTierAvailable` is read with `boolean()`. The six prices are read
 * with `optionalNumber()` and written through `insertPresent()`. Equality and hashing use the
 * shared helpers over all eight fields.
 */
#include "TaviKit/AI/TaviAIModelPricing.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

using TaviAIRecordValues::insertPresent;

bool TaviAIModelPricing::isFree() const
{
    // `value_or(0)` treats an absent price as zero. Example: input absent and output 0.0 gives
    // true; input 0.5 gives false; a cached-input price of 3.0 has no effect.
    return inputPer1M.value_or(0) == 0 && outputPer1M.value_or(0) == 0;
}

TaviAIModelPricing TaviAIModelPricing::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAIModelPricing pricing;
    pricing.currency = json.string("currency");
    pricing.inputPer1M = json.optionalNumber("inputPer1M");
    pricing.outputPer1M = json.optionalNumber("outputPer1M");
    pricing.cachedInputPer1M = json.optionalNumber("cachedInputPer1M");
    pricing.cacheWritePer1M = json.optionalNumber("cacheWritePer1M");
    pricing.batchInputPer1M = json.optionalNumber("batchInputPer1M");
    pricing.batchOutputPer1M = json.optionalNumber("batchOutputPer1M");
    // Read with `boolean()`, the same call the capability flags use.
    pricing.freeTierAvailable = json.boolean("freeTierAvailable");
    return pricing;
}

QJsonObject TaviAIModelPricing::toJsonObject() const
{
    QJsonObject object{{QStringLiteral("currency"), currency}};
    insertPresent(object, "inputPer1M", inputPer1M);
    insertPresent(object, "outputPer1M", outputPer1M);
    insertPresent(object, "cachedInputPer1M", cachedInputPer1M);
    insertPresent(object, "cacheWritePer1M", cacheWritePer1M);
    insertPresent(object, "batchInputPer1M", batchInputPer1M);
    insertPresent(object, "batchOutputPer1M", batchOutputPer1M);
    // Written unconditionally, whereas absent prices go through `insertPresent()`.
    object.insert(QStringLiteral("freeTierAvailable"), freeTierAvailable);
    return object;
}

bool TaviAIModelPricing::operator==(const TaviAIModelPricing &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}

size_t qHash(const TaviAIModelPricing &pricing, size_t seed)
{
    return TaviAIRecordValues::hashFields(pricing.fields(), seed);
}
