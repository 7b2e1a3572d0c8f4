#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <tuple>

// A model's prices in units of `currency` per one million tokens; an absent price means the
// catalogue gives none.
struct TaviAIModelPricing
{
    QString currency;
    std::optional<double> inputPer1M{};
    std::optional<double> outputPer1M{};
    std::optional<double> cachedInputPer1M{};
    std::optional<double> cacheWritePer1M{};
    std::optional<double> batchInputPer1M{};
    std::optional<double> batchOutputPer1M{};
    bool freeTierAvailable = false;

    // The input and the output price are each absent or zero; the other prices and
    // `freeTierAvailable` do not count.
    bool isFree() const;

    static TaviAIModelPricing fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const
    {
        return std::tie(currency, inputPer1M, outputPer1M, cachedInputPer1M, cacheWritePer1M, batchInputPer1M,
                        batchOutputPer1M, freeTierAvailable);
    }
    bool operator==(const TaviAIModelPricing &other) const;
};

size_t qHash(const TaviAIModelPricing &pricing, size_t seed = 0);
