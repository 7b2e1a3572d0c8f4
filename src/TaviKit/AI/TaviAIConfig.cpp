/*
 * Builds, decodes and encodes chat configurations. make fills the missing parts from the
 * provider's defaults, while fromJson requires all three members. Encoding writes all three keys,
 * so an encoded configuration has every member that decoding requires.
 */
#include "TaviKit/AI/TaviAIConfig.h"

#include "TaviKit/AI/TaviAIRecordValues.h"

#include <QJsonDocument>

TaviAIConfig TaviAIConfig::make(TaviAIProvider provider, const std::optional<QString> &endpointURL,
                                const std::optional<QString> &model)
{
    // Only nullopt takes the default, so an endpoint given as "" stays "".
    return TaviAIConfig{.provider = provider,
                        .endpointURL = endpointURL ? *endpointURL : provider.defaultEndpoint(),
                        .model = model ? *model : provider.defaultModel()};
}

TaviAIConfig TaviAIConfig::fromJson(const TaviAIJsonDecoder &json)
{
    // A missing, null or non-string value throws from string() first. A string that names no
    // provider is reported as corrupt data at the provider's path, not as a type mismatch.
    const std::optional<TaviAIProvider> provider = TaviAIProvider::fromRaw(json.string("provider"));
    if (!provider)
        throw TaviAIDecodingError::dataCorrupted(json.pathOf("provider"));
    return TaviAIConfig{.provider = *provider, .endpointURL = json.string("endpointURL"), .model = json.string("model")};
}

TaviAIConfig TaviAIConfig::decode(const QByteArray &bytes)
{
    // Bytes that are not a JSON object throw dataCorrupted before any member is read.
    return fromJson(TaviAIJsonDecoder(TaviAIJsonDecoder::parseObject(bytes)));
}

QJsonObject TaviAIConfig::toJsonObject() const
{
    return QJsonObject{{QStringLiteral("provider"), provider.toJson()},
                       {QStringLiteral("endpointURL"), endpointURL},
                       {QStringLiteral("model"), model}};
}

QByteArray TaviAIConfig::toJson() const
{
    return QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact);
}

bool TaviAIConfig::operator==(const TaviAIConfig &other) const
{
    // Compared field by field through the tuple that fields() ties.
    return TaviAIRecordValues::sameFields(fields(), other.fields());
}
