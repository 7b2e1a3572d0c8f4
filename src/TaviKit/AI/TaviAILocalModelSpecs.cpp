/*
 * Reads and writes the local model specs, whose members are all optional. fromJson leaves a
 * missing or null member empty and throws only for a present member of the wrong type. Encoding
 * passes each member to insertPresent. Equality and qHash both go through the same fields tuple,
 * so equal specs hash equally.
 */
#include "TaviKit/AI/TaviAILocalModelSpecs.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

using TaviAIRecordValues::insertPresent;

TaviAILocalModelSpecs TaviAILocalModelSpecs::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAILocalModelSpecs specs;
    specs.parameterSizeB = json.optionalNumber("parameterSizeB");
    specs.activeParametersB = json.optionalNumber("activeParametersB");
    specs.architecture = json.optionalString("architecture");
    specs.quantizationDefault = json.optionalString("quantizationDefault");
    specs.quantizations = json.optionalStrings("quantizations");
    specs.minRamGb = json.optionalNumber("minRamGb");
    specs.recommendedRamGb = json.optionalNumber("recommendedRamGb");
    specs.diskSizeGb = json.optionalNumber("diskSizeGb");
    // The only member read through optionalInt64, so its value must be one that
    // TaviJsonObjectReader::toInt64 accepts.
    specs.kvCacheMbPer4k = json.optionalInt64("kvCacheMbPer4k");
    specs.appleSiliconOptimized = json.optionalBoolean("appleSiliconOptimized");
    specs.ollamaTag = json.optionalString("ollamaTag");
    specs.lmStudioId = json.optionalString("lmStudioId");
    specs.mlxRepo = json.optionalString("mlxRepo");
    specs.huggingFaceRepo = json.optionalString("huggingFaceRepo");
    return specs;
}

QJsonObject TaviAILocalModelSpecs::toJsonObject() const
{
    QJsonObject object;
    // fromJson and this method list the same fourteen keys in the same order, so a member added to
    // one must be added to the other.
    insertPresent(object, "parameterSizeB", parameterSizeB);
    insertPresent(object, "activeParametersB", activeParametersB);
    insertPresent(object, "architecture", architecture);
    insertPresent(object, "quantizationDefault", quantizationDefault);
    insertPresent(object, "quantizations", quantizations);
    insertPresent(object, "minRamGb", minRamGb);
    insertPresent(object, "recommendedRamGb", recommendedRamGb);
    insertPresent(object, "diskSizeGb", diskSizeGb);
    insertPresent(object, "kvCacheMbPer4k", kvCacheMbPer4k);
    insertPresent(object, "appleSiliconOptimized", appleSiliconOptimized);
    insertPresent(object, "ollamaTag", ollamaTag);
    insertPresent(object, "lmStudioId", lmStudioId);
    insertPresent(object, "mlxRepo", mlxRepo);
    insertPresent(object, "huggingFaceRepo", huggingFaceRepo);
    return object;
}

bool TaviAILocalModelSpecs::operator==(const TaviAILocalModelSpecs &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}

size_t qHash(const TaviAILocalModelSpecs &specs, size_t seed)
{
    // Hashes the same tuple that operator== compares, keeping the hash consistent with equality.
    return TaviAIRecordValues::hashFields(specs.fields(), seed);
}
