/*
 * Decodes, encodes, compares and hashes one catalogue model record, and judges whether a local
 * model fits the host's memory. fromJson reads each field through TaviAIJsonDecoder under its own
 * name, using the optional readers for the optional members. toJsonObject writes the same names
 * back and leaves out optional members that hold no value. Equality and qHash both go through
 * fields(), so a field added to the struct counts for neither until it is added to fields().
 */
#include "TaviKit/AI/TaviAIModelSpec.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

using TaviAIRecordValues::insertPresent;
using TaviAIRecordValues::toJson;

bool TaviAIModelSpec::isLocal() const
{
    // lowerCanonical makes the test ignore letter case, so "Local" counts as local.
    return TaviAIRecordValues::lowerCanonical(deployment) == QLatin1String("local");
}

TaviAIRamFit TaviAIModelSpec::ramFit(double hostRamGB) const
{
    // Models that are not local, and local ones without localSpecs, are `cloud` before any memory
    // figure is considered.
    if (!isLocal() || !localSpecs)
        return TaviAIRamFit::cloud;
    const double minimum = localSpecs->minRamGb.value_or(8);
    // Example: with neither value given, minimum is 8 and recommended is 12. A host with 16 GB is
    // comfortable, one with 10 GB tight, and one with 6 GB exceeds.
    const double recommended = localSpecs->recommendedRamGb.value_or(minimum * 1.5);
    // The recommended test runs first. A host exactly at the recommended figure is comfortable;
    // one exactly at the minimum is tight.
    if (recommended <= hostRamGB)
        return TaviAIRamFit::comfortable;
    if (minimum > hostRamGB)
        return TaviAIRamFit::exceeds;
    return TaviAIRamFit::tight;
}

TaviAIModelSpec TaviAIModelSpec::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAIModelSpec model;
    model.id = json.string("id");
    model.providerId = json.string("providerId");
    model.apiModelId = json.string("apiModelId");
    model.aliases = json.strings("aliases");
    model.displayName = json.string("displayName");
    model.family = json.string("family");
    model.vendor = json.string("vendor");
    model.tier = json.string("tier");
    model.deployment = json.string("deployment");
    model.status = json.string("status");
    model.releaseDate = json.optionalString("releaseDate");
    model.knowledgeCutoff = json.optionalString("knowledgeCutoff");
    model.license = json.optionalString("license");
    model.contextWindow = json.int64("contextWindow");
    model.maxOutputTokens = json.int64("maxOutputTokens");
    model.defaultMaxOutputTokens = json.int64("defaultMaxOutputTokens");
    model.defaultTemperature = json.number("defaultTemperature");
    model.supportsTemperature = json.boolean("supportsTemperature");
    model.usesMaxCompletionTokens = json.boolean("usesMaxCompletionTokens");
    // Nested records are decoded by their own fromJson. pricing, performance and localSpecs go
    // through optionalRecord, so those members may be missing.
    model.modalities = json.record("modalities", TaviAIModelModalities::fromJson);
    model.capabilities = json.record("capabilities", TaviAIModelCapabilities::fromJson);
    model.reasoningEffortLevels = json.strings("reasoningEffortLevels");
    model.pricing = json.optionalRecord("pricing", TaviAIModelPricing::fromJson);
    model.performance = json.optionalRecord("performance", TaviAIModelPerformance::fromJson);
    model.localSpecs = json.optionalRecord("localSpecs", TaviAILocalModelSpecs::fromJson);
    model.recommendedFor = json.strings("recommendedFor");
    model.tags = json.strings("tags");
    model.sortOrder = json.int64("sortOrder");
    model.summary = json.record("summary", TaviAILocalizedText::fromJson);
    model.strengths = json.record("strengths", TaviAILocalizedList::fromJson);
    model.limitations = json.record("limitations", TaviAILocalizedList::fromJson);
    return model;
}

QJsonObject TaviAIModelSpec::toJsonObject() const
{
    // Required members are always written, empty strings and empty lists included.
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("providerId"), providerId},
        {QStringLiteral("apiModelId"), apiModelId},
        {QStringLiteral("aliases"), toJson(aliases)},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("family"), family},
        {QStringLiteral("vendor"), vendor},
        {QStringLiteral("tier"), tier},
        {QStringLiteral("deployment"), deployment},
        {QStringLiteral("status"), status},
    };
    // insertPresent writes the key only when the optional holds a value, so decoding the output
    // gives back the same absent fields.
    insertPresent(object, "releaseDate", releaseDate);
    insertPresent(object, "knowledgeCutoff", knowledgeCutoff);
    insertPresent(object, "license", license);
    object.insert(QStringLiteral("contextWindow"), contextWindow);
    object.insert(QStringLiteral("maxOutputTokens"), maxOutputTokens);
    object.insert(QStringLiteral("defaultMaxOutputTokens"), defaultMaxOutputTokens);
    object.insert(QStringLiteral("defaultTemperature"), defaultTemperature);
    object.insert(QStringLiteral("supportsTemperature"), supportsTemperature);
    object.insert(QStringLiteral("usesMaxCompletionTokens"), usesMaxCompletionTokens);
    object.insert(QStringLiteral("modalities"), modalities.toJsonObject());
    object.insert(QStringLiteral("capabilities"), capabilities.toJsonObject());
    object.insert(QStringLiteral("reasoningEffortLevels"), toJson(reasoningEffortLevels));
    insertPresent(object, "pricing", pricing);
    insertPresent(object, "performance", performance);
    insertPresent(object, "localSpecs", localSpecs);
    object.insert(QStringLiteral("recommendedFor"), toJson(recommendedFor));
    object.insert(QStringLiteral("tags"), toJson(tags));
    object.insert(QStringLiteral("sortOrder"), sortOrder);
    object.insert(QStringLiteral("summary"), summary.toJsonObject());
    object.insert(QStringLiteral("strengths"), strengths.toJsonObject());
    object.insert(QStringLiteral("limitations"), limitations.toJsonObject());
    return object;
}

bool TaviAIModelSpec::operator==(const TaviAIModelSpec &other) const
{
    // Compares every member listed by fields(), one after another.
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}

size_t qHash(const TaviAIModelSpec &model, size_t seed)
{
    // Hashes the same members that equality compares, so equal records get equal hashes, as QHash
    // and QSet require.
    return TaviAIRecordValues::hashFields(model.fields(), seed);
}
