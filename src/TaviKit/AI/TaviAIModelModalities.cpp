/*
 * Converts a model's input and output modality lists to and from JSON under the keys "input" and
 * "output". Each list is read with the decoder's `strings()` and written through
 * `TaviAIRecordValues::toJson`. Equality and hashing go through the shared helpers over both
 * lists.
 */
#include "TaviKit/AI/TaviAIModelModalities.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

TaviAIModelModalities TaviAIModelModalities::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAIModelModalities modalities;
    modalities.input = json.strings("input");
    modalities.output = json.strings("output");
    return modalities;
}

QJsonObject TaviAIModelModalities::toJsonObject() const
{
    return QJsonObject{{QStringLiteral("input"), TaviAIRecordValues::toJson(input)},
                       {QStringLiteral("output"), TaviAIRecordValues::toJson(output)}};
}

bool TaviAIModelModalities::operator==(const TaviAIModelModalities &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}

size_t qHash(const TaviAIModelModalities &modalities, size_t seed)
{
    return TaviAIRecordValues::hashFields(modalities.fields(), seed);
}
