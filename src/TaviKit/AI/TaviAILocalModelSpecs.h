#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

// Memory and packaging data of a model that runs on this machine. Every field is optional, so
// an empty JSON object is a valid value. Sizes in gigabytes and billions of parameters;
// `kvCacheMbPer4k` is megabytes of key-value cache per 4,096 tokens of context.
struct TaviAILocalModelSpecs
{
    std::optional<double> parameterSizeB{};
    std::optional<double> activeParametersB{};
    std::optional<QString> architecture{};
    std::optional<QString> quantizationDefault{};
    std::optional<QStringList> quantizations{};
    std::optional<double> minRamGb{};
    std::optional<double> recommendedRamGb{};
    std::optional<double> diskSizeGb{};
    std::optional<qint64> kvCacheMbPer4k{};
    std::optional<bool> appleSiliconOptimized{};
    std::optional<QString> ollamaTag{};
    std::optional<QString> lmStudioId{};
    std::optional<QString> mlxRepo{};
    std::optional<QString> huggingFaceRepo{};

    static TaviAILocalModelSpecs fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const
    {
        return std::tie(parameterSizeB, activeParametersB, architecture, quantizationDefault, quantizations, minRamGb,
                        recommendedRamGb, diskSizeGb, kvCacheMbPer4k, appleSiliconOptimized, ollamaTag, lmStudioId,
                        mlxRepo, huggingFaceRepo);
    }
    bool operator==(const TaviAILocalModelSpecs &other) const;
};

size_t qHash(const TaviAILocalModelSpecs &specs, size_t seed = 0);
