/*
 * Converts the catalogue sync record between the struct and its JSON object form. fromJson reads
 * each member through the decoder, and decode parses raw bytes before doing the same. toJsonObject
 * always writes the two required members and writes the optional ones only when present; toJson
 * pretty-prints that object. Equality compares the fields() tuple member by member, with texts
 * compared by their canonical form.
 */
#include "TaviKit/AI/TaviAIModelSyncMeta.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

using TaviAIRecordValues::insertPresent;

TaviAIModelSyncMeta TaviAIModelSyncMeta::fromJson(const TaviAIJsonDecoder &json)
{
    TaviAIModelSyncMeta meta;
    meta.etag = json.optionalString("etag");
    meta.lastSyncedAt = json.optionalString("lastSyncedAt");
    meta.lastCheckedAt = json.optionalString("lastCheckedAt");
    // Read with string rather than optionalString, so sourceUrl is a required member, unlike the
    // four optional texts around it.
    meta.sourceUrl = json.string("sourceUrl");
    meta.catalogVersion = json.optionalString("catalogVersion");
    // Any unknown origin text fails the whole decode with dataCorrupted at the "origin" path; it
    // does not fall back to the default bundled.
    const std::optional<TaviAICatalogOrigin> origin = TaviAICatalogOrigin::fromRaw(json.string("origin"));
    if (!origin)
        throw TaviAIDecodingError::dataCorrupted(json.pathOf("origin"));
    meta.origin = *origin;
    return meta;
}

TaviAIModelSyncMeta TaviAIModelSyncMeta::decode(const QByteArray &bytes)
{
    return fromJson(TaviAIJsonDecoder(TaviAIJsonDecoder::parseObject(bytes)));
}

QJsonObject TaviAIModelSyncMeta::toJsonObject() const
{
    QJsonObject object;
    insertPresent(object, "etag", etag);
    insertPresent(object, "lastSyncedAt", lastSyncedAt);
    insertPresent(object, "lastCheckedAt", lastCheckedAt);
    object.insert(QStringLiteral("sourceUrl"), sourceUrl);
    insertPresent(object, "catalogVersion", catalogVersion);
    object.insert(QStringLiteral("origin"), origin.rawValue());
    return object;
}

std::optional<QByteArray> TaviAIModelSyncMeta::toJson() const
{
    // Yields nothing only when serialize finds a NaN or an infinity in the object.
    return TaviAIRecordValues::serialize(toJsonObject(), /*pretty=*/true);
}

bool TaviAIModelSyncMeta::operator==(const TaviAIModelSyncMeta &other) const
{
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}
