/*
 * Reads and writes one catalogue provider entry by walking two tables of member pointers, not by
 * naming each text field. fromJson and toJsonObject both take the leading texts, then
 * requiresApiKey, then the trailing texts, then sortOrder and description. Because both directions
 * share the same tables, keys read and keys written cannot drift apart. Equality and qHash go
 * through fields(), so texts compare and hash by their canonical form.
 */
#include "TaviKit/AI/TaviAIProviderSpec.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

#include <utility>

namespace {

using Text = QString TaviAIProviderSpec::*;

// The text members, in field order (the Boolean, the integer and the description sit between
// and after them).
constexpr std::pair<const char *, Text> kLeadingTexts[] = {
    {"id", &TaviAIProviderSpec::id},
    {"name", &TaviAIProviderSpec::name},
    {"shortName", &TaviAIProviderSpec::shortName},
    {"deployment", &TaviAIProviderSpec::deployment},
    {"apiFormat", &TaviAIProviderSpec::apiFormat},
    {"defaultBaseUrl", &TaviAIProviderSpec::defaultBaseUrl},
    {"chatPath", &TaviAIProviderSpec::chatPath},
    {"modelsPath", &TaviAIProviderSpec::modelsPath},
    {"authType", &TaviAIProviderSpec::authType},
    {"authHeader", &TaviAIProviderSpec::authHeader},
};
// Kept apart from kLeadingTexts because requiresApiKey sits between the two groups. A new text
// member must be added to one of the tables, or it is neither read nor written.
constexpr std::pair<const char *, Text> kTrailingTexts[] = {
    {"apiKeyPrefix", &TaviAIProviderSpec::apiKeyPrefix},
    {"website", &TaviAIProviderSpec::website},
    {"apiKeyUrl", &TaviAIProviderSpec::apiKeyUrl},
    {"docsUrl", &TaviAIProviderSpec::docsUrl},
    {"status", &TaviAIProviderSpec::status},
    {"accentColor", &TaviAIProviderSpec::accentColor},
};

} // namespace

bool TaviAIProviderSpec::isLocal() const
{
    // "LOCAL" and "Local" both count as local, while "local " with a trailing space does not,
    // because nothing is trimmed.
    return TaviAIRecordValues::lowerCanonical(deployment) == QLatin1String("local");
}

TaviAIProviderSpec TaviAIProviderSpec::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAIProviderSpec provider;
    // provider.*text writes through the member pointer. For example, the row {"chatPath",
    // &chatPath} sets chatPath from the JSON member "chatPath".
    for (const auto &[key, text] : kLeadingTexts)
        provider.*text = json.string(key);
    provider.requiresApiKey = json.boolean("requiresApiKey");
    for (const auto &[key, text] : kTrailingTexts)
        provider.*text = json.string(key);
    // An integer member read as 64 bits.
    provider.sortOrder = json.int64("sortOrder");
    // The nested object is decoded by TaviAILocalizedText::fromJson through the decoder's record
    // reader.
    provider.description = json.record("description", TaviAILocalizedText::fromJson);
    return provider;
}

QJsonObject TaviAIProviderSpec::toJsonObject() const
{
    QJsonObject object;
    for (const auto &[key, text] : kLeadingTexts)
        object.insert(QLatin1String(key), this->*text);
    object.insert(QStringLiteral("requiresApiKey"), requiresApiKey);
    for (const auto &[key, text] : kTrailingTexts)
        object.insert(QLatin1String(key), this->*text);
    object.insert(QStringLiteral("sortOrder"), sortOrder);
    object.insert(QStringLiteral("description"), description.toJsonObject());
    return object;
}

bool TaviAIProviderSpec::operator==(const TaviAIProviderSpec &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}

// Folds all nineteen fields into the seed in declaration order. Texts hash by their canonical
// form, the same form that == compares.
size_t qHash(const TaviAIProviderSpec &provider, size_t seed)
{
    return TaviAIRecordValues::hashFields(provider.fields(), seed);
}
