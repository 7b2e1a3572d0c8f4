/*
 * Converts the gateway's AI model list between JSON and the struct. decode reads the credit unit,
 * the providers through TaviGatewayAIProvider::decode and the alias list, and toJson writes them
 * back under the same keys.
 */
#include "TaviKit/Credits/TaviGatewayAIModelsResponse.h"

#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

TaviGatewayAIModelsResponse TaviGatewayAIModelsResponse::decode(const TaviJsonDecoder &json)
{
    TaviGatewayAIModelsResponse response;
    response.creditUnitMicros = json.int64("credit_unit_micros");
    response.providers = json.records("providers", &TaviGatewayAIProvider::decode);
    response.aliases = json.strings("aliases");
    return response;
}

// Each provider is written first; the first provider whose text is nothing makes the whole
// response nothing, so no partial provider list is ever written.
std::optional<QByteArray> TaviGatewayAIModelsResponse::toJson() const
{
    QList<QByteArray> providerTexts;
    for (const TaviGatewayAIProvider &provider : providers) {
        const std::optional<QByteArray> text = provider.toJson();
        if (!text)
            return std::nullopt;
        providerTexts << *text;
    }
    TaviJsonObjectWriter writer;
    writer.integer("credit_unit_micros", creditUnitMicros).objects("providers", providerTexts).strings("aliases", aliases);
    return writer.finish();
}
