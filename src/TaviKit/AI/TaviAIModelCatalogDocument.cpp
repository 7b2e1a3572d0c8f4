/*
 * Looks up providers and models in a decoded catalogue and converts the whole catalogue to and
 * from JSON. `decode()` parses bytes into a decoder, and `fromJson()` fills each member from it,
 * handing every list element to that record's own `fromJson()`. Lookups and filters scan the lists
 * linearly in document order and return copies of the matching records.
 */
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

#include <QJsonArray>

#include <algorithm>

using TaviAIRecordValues::lowerCanonical;
using TaviAIRecordValues::sameIgnoringCase;

namespace {

// An empty string counts as no filter, so a `providerId` of "" lets every model through.
bool isSet(const std::optional<QString> &filter)
{
    return filter && !filter->isEmpty();
}

// Writes each record's `toJsonObject()` in list order, so the JSON arrays keep the document order
// that lookups depend on.
template <typename Record>
QJsonArray toJsonArray(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJsonObject());
    return array;
}

} // namespace

// Returns nothing when no provider matches, including when `providers` is empty.
std::optional<TaviAIProviderSpec> TaviAIModelCatalogDocument::provider(const QString &id) const
{
    for (const TaviAIProviderSpec &candidate : providers)
        if (sameIgnoringCase(candidate.id, id))
            return candidate;
    return std::nullopt;
}

std::optional<TaviAIModelSpec> TaviAIModelCatalogDocument::model(const QString &idOrAlias) const
{
    // Only the argument is trimmed; the candidate values are compared untrimmed, so an id stored
    // with surrounding spaces never matches.
    const QString key = lowerCanonical(idOrAlias.trimmed());
    // Without this check a blank argument would match the first model whose `id`, `apiModelId` or
    // an alias is empty.
    if (key.isEmpty())
        return std::nullopt;
    for (const TaviAIModelSpec &candidate : models) {
        if (lowerCanonical(candidate.id) == key || lowerCanonical(candidate.apiModelId) == key)
            return candidate;
        for (const QString &alias : candidate.aliases)
            if (lowerCanonical(alias) == key)
                return candidate;
    }
    return std::nullopt;
}

QList<TaviAIModelSpec> TaviAIModelCatalogDocument::modelsMatching(const ModelFilter &filter) const
{
    QList<TaviAIModelSpec> kept;
    for (const TaviAIModelSpec &candidate : models) {
        // Each filter rejects a model by skipping it; a model is kept only if it reaches the end
        // of the loop body.
        if (isSet(filter.providerId) && !sameIgnoringCase(candidate.providerId, *filter.providerId))
            continue;
        if (isSet(filter.deployment) && !sameIgnoringCase(candidate.deployment, *filter.deployment))
            continue;
        // When this filter is set, a model with an empty `recommendedFor` list never passes.
        if (isSet(filter.recommendedFor)
            && !std::any_of(candidate.recommendedFor.cbegin(), candidate.recommendedFor.cend(),
                            [&](const QString &use) { return TaviAIRecordValues::same(use, *filter.recommendedFor); }))
            continue;
        // The boolean filters only narrow the result when true; false does not exclude models that
        // have the capability.
        if (filter.requiringToolCalling && !candidate.capabilities.toolCalling)
            continue;
        if (filter.requiringVision && !candidate.capabilities.vision)
            continue;
        kept.append(candidate);
    }
    return kept;
}

TaviAIModelCatalogDocument TaviAIModelCatalogDocument::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAIModelCatalogDocument document;
    // The members are read in declaration order; a decoding fault in any one of them, including
    // any provider or model record, propagates out of `fromJson()`.
    document.schemaVersion = json.int64("schemaVersion");
    document.catalogVersion = json.string("catalogVersion");
    document.updatedAt = json.string("updatedAt");
    document.ttlSeconds = json.int64("ttlSeconds");
    document.source = json.string("source");
    document.providers = json.records("providers", TaviAIProviderSpec::fromJson);
    document.models = json.records("models", TaviAIModelSpec::fromJson);
    return document;
}

TaviAIModelCatalogDocument TaviAIModelCatalogDocument::decode(const QByteArray &bytes)
{
    // Nothing is caught here, so a parse fault or a member fault reaches the caller as the same
    // thrown error.
    return fromJson(TaviAIJsonDecoder(TaviAIJsonDecoder::parseObject(bytes)));
}

QJsonObject TaviAIModelCatalogDocument::toJsonObject() const
{
    return QJsonObject{
        {QStringLiteral("schemaVersion"), schemaVersion},
        {QStringLiteral("catalogVersion"), catalogVersion},
        {QStringLiteral("updatedAt"), updatedAt},
        {QStringLiteral("ttlSeconds"), ttlSeconds},
        {QStringLiteral("source"), source},
        {QStringLiteral("providers"), toJsonArray(providers)},
        {QStringLiteral("models"), toJsonArray(models)},
    };
}

bool TaviAIModelCatalogDocument::operator==(const TaviAIModelCatalogDocument &other) const
{
    // All seven fields count, including both lists element by element, so the same records in a
    // different order are unequal.
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}
