/*
 * Decodes and encodes the fifteen capability flags through one table that pairs each JSON key with
 * its member pointer. Decoding and encoding both walk that table, so they read and write the same
 * keys. Equality and hashing instead use `fields()`, which is kept separately.
 */
#include "TaviKit/AI/TaviAIModelCapabilities.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

#include <utility>

namespace {

using Flag = bool TaviAIModelCapabilities::*;

// A flag added to the struct needs an entry here to reach JSON, and a place in `fields()` to count
// for equality and hashing. The table and `fields()` are maintained apart, so nothing ties them
// together.
constexpr std::pair<const char *, Flag> kFlags[] = {
    {"toolCalling", &TaviAIModelCapabilities::toolCalling},
    {"parallelToolCalling", &TaviAIModelCapabilities::parallelToolCalling},
    {"vision", &TaviAIModelCapabilities::vision},
    {"reasoning", &TaviAIModelCapabilities::reasoning},
    {"structuredOutputs", &TaviAIModelCapabilities::structuredOutputs},
    {"jsonMode", &TaviAIModelCapabilities::jsonMode},
    {"streaming", &TaviAIModelCapabilities::streaming},
    {"systemPrompt", &TaviAIModelCapabilities::systemPrompt},
    {"promptCaching", &TaviAIModelCapabilities::promptCaching},
    {"webSearch", &TaviAIModelCapabilities::webSearch},
    {"computerUse", &TaviAIModelCapabilities::computerUse},
    {"codeExecution", &TaviAIModelCapabilities::codeExecution},
    {"pdfInput", &TaviAIModelCapabilities::pdfInput},
    {"audioInput", &TaviAIModelCapabilities::audioInput},
    {"audioOutput", &TaviAIModelCapabilities::audioOutput},
};

} // namespace

TaviAIModelCapabilities TaviAIModelCapabilities::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAIModelCapabilities capabilities;
    // Each key is read with the decoder's `boolean()` and stored through its member pointer, in
    // table order.
    for (const auto &[key, flag] : kFlags)
        capabilities.*flag = json.boolean(key);
    return capabilities;
}

QJsonObject TaviAIModelCapabilities::toJsonObject() const
{
    QJsonObject object;
    // QJsonObject keeps its keys sorted, so the written object lists the keys alphabetically, not
    // in table order.
    for (const auto &[key, flag] : kFlags)
        object.insert(QLatin1String(key), this->*flag);
    return object;
}

bool TaviAIModelCapabilities::operator==(const TaviAIModelCapabilities &other) const
{
    // A plain tuple comparison is enough here because every field is a bool.
    return fields() == other.fields();
}

size_t qHash(const TaviAIModelCapabilities &capabilities, size_t seed)
{
    return TaviAIRecordValues::hashFields(capabilities.fields(), seed);
}
