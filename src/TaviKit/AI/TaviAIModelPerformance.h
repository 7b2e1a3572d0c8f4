#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <tuple>

// A model's speed and quality estimates: output tokens per second, milliseconds to the first
// token and the catalogue's integer ratings.
struct TaviAIModelPerformance
{
    QString speedTier;
    std::optional<qint64> tokensPerSecEstimate{};
    std::optional<qint64> ttftMsEstimate{};
    std::optional<qint64> qualityScore{};
    std::optional<qint64> codingScore{};
    std::optional<qint64> agenticScore{};
    std::optional<qint64> visionScore{};
    std::optional<qint64> reasoningScore{};

    static TaviAIModelPerformance fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const
    {
        return std::tie(speedTier, tokensPerSecEstimate, ttftMsEstimate, qualityScore, codingScore, agenticScore,
                        visionScore, reasoningScore);
    }
    bool operator==(const TaviAIModelPerformance &other) const;
};

size_t qHash(const TaviAIModelPerformance &performance, size_t seed = 0);
