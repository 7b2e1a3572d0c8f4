#pragma once

#include "TaviKit/AI/TaviAIJsonDecoder.h"
#include "TaviKit/AI/TaviAILocalModelSpecs.h"
#include "TaviKit/AI/TaviAILocalizedList.h"
#include "TaviKit/AI/TaviAILocalizedText.h"
#include "TaviKit/AI/TaviAIModelCapabilities.h"
#include "TaviKit/AI/TaviAIModelModalities.h"
#include "TaviKit/AI/TaviAIModelPerformance.h"
#include "TaviKit/AI/TaviAIModelPricing.h"
#include "TaviKit/AI/TaviAIRamFit.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

// One model of the AI catalogue. Identified by `id` (the row identity of lists); identity is not
// equality: two records with one `id` and different prices are different values. JSON: an object
// whose keys are the field names; "releaseDate", "knowledgeCutoff", "license", "pricing",
// "performance" and "localSpecs" are optional, every other member required (empty lists rather
// than missing ones). Dates are texts; nothing parses them.
struct TaviAIModelSpec
{
    QString id;
    QString providerId; // `id` of the provider that serves the model
    QString apiModelId; // the name the provider's API expects
    QStringList aliases;
    QString displayName;
    QString family;
    QString vendor;
    QString tier;
    QString deployment; // "local" in any letter case: runs on this machine
    QString status;
    std::optional<QString> releaseDate{};
    std::optional<QString> knowledgeCutoff{};
    std::optional<QString> license{};
    qint64 contextWindow = 0;
    qint64 maxOutputTokens = 0;
    qint64 defaultMaxOutputTokens = 0;
    double defaultTemperature = 0;
    bool supportsTemperature = false;
    bool usesMaxCompletionTokens = false;
    TaviAIModelModalities modalities{};
    TaviAIModelCapabilities capabilities{};
    QStringList reasoningEffortLevels;
    std::optional<TaviAIModelPricing> pricing{};
    std::optional<TaviAIModelPerformance> performance{};
    std::optional<TaviAILocalModelSpecs> localSpecs{};
    QStringList recommendedFor; // use-case tags, matched exactly
    QStringList tags;
    qint64 sortOrder = 0;
    TaviAILocalizedText summary{};
    TaviAILocalizedList strengths{};
    TaviAILocalizedList limitations{};

    // `deployment`, lower-cased, is "local".
    bool isLocal() const;
    // How well the model fits a machine with `hostRamGB` gigabytes of memory: `cloud` for a
    // model that is not local or has no local specs; else, with minimum = `minRamGb` (8 when
    // absent) and recommended = `recommendedRamGb` (minimum × 1.5 when absent), `comfortable`
    // from the recommended memory up, `exceeds` below the minimum, `tight` between.
    TaviAIRamFit ramFit(double hostRamGB) const;

    static TaviAIModelSpec fromJson(const TaviAIJsonDecoder &json);
    QJsonObject toJsonObject() const;

    auto fields() const
    {
        return std::tie(id, providerId, apiModelId, aliases, displayName, family, vendor, tier, deployment, status,
                        releaseDate, knowledgeCutoff, license, contextWindow, maxOutputTokens,
                        defaultMaxOutputTokens, defaultTemperature, supportsTemperature, usesMaxCompletionTokens,
                        modalities, capabilities, reasoningEffortLevels, pricing, performance, localSpecs,
                        recommendedFor, tags, sortOrder, summary, strengths, limitations);
    }
    bool operator==(const TaviAIModelSpec &other) const;
};

size_t qHash(const TaviAIModelSpec &model, size_t seed = 0);

Q_DECLARE_METATYPE(TaviAIModelSpec)
