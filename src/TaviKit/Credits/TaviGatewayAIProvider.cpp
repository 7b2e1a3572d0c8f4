/*
 * Converts one provider of the gateway's model list between JSON and the struct. decode reads its
 * four strings, two numbers and model list by key, and toJson writes them under the same keys. Its
 * optional result comes straight from the writer's finish() and is checked by the model list's
 * toJson before nesting.
 */
#include "TaviKit/Credits/TaviGatewayAIProvider.h"

#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

TaviGatewayAIProvider TaviGatewayAIProvider::decode(const TaviJsonDecoder &json)
{
    TaviGatewayAIProvider provider;
    provider.id = json.string("id");
    provider.name = json.string("name");
    provider.description = json.string("description");
    provider.status = json.string("status");
    provider.priceMultiplier = json.number("price_multiplier");
    provider.holdUSD = json.number("hold_usd");
    provider.models = json.strings("models");
    return provider;
}

std::optional<QByteArray> TaviGatewayAIProvider::toJson() const
{
    TaviJsonObjectWriter writer;
    writer.string("id", id)
        .string("name", name)
        .string("description", description)
        .string("status", status)
        .number("price_multiplier", priceMultiplier)
        .number("hold_usd", holdUSD)
        .strings("models", models);
    return writer.finish();
}
