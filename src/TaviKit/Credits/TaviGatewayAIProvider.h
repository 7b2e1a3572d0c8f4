#pragma once

#include "TaviKit/Utilities/TaviJsonDecoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One AI provider of the gateway's model list. Every member is required.
struct TaviGatewayAIProvider
{
    QString id;                 // "id"
    QString name;               // "name"
    QString description;        // "description"
    QString status;             // "status"
    double priceMultiplier = 0; // "price_multiplier"
    double holdUSD = 0;         // "hold_usd"
    QStringList models;         // "models"

    bool operator==(const TaviGatewayAIProvider &) const = default;

    // Throws TaviJSONDecodingError.
    static TaviGatewayAIProvider decode(const TaviJsonDecoder &json);
    // Nothing when a number is not finite.
    std::optional<QByteArray> toJson() const;
};
