#pragma once

#include "TaviKit/Credits/TaviGatewayAIProvider.h"
#include "TaviKit/Utilities/TaviJsonDecoder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The gateway's AI model list. Every member is required; the credit unit is kept as sent.
struct TaviGatewayAIModelsResponse
{
    qint64 creditUnitMicros = 0;            // "credit_unit_micros"
    QList<TaviGatewayAIProvider> providers; // "providers"
    QStringList aliases;                    // "aliases"

    bool operator==(const TaviGatewayAIModelsResponse &) const = default;

    // Throws TaviJSONDecodingError.
    static TaviGatewayAIModelsResponse decode(const TaviJsonDecoder &json);
    // Nothing when a number is not finite.
    std::optional<QByteArray> toJson() const;
};
