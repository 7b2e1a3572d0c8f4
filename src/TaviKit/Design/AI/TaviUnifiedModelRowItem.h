#pragma once

#include "TaviKit/AI/TaviAIModelPricing.h"
#include "TaviKit/AI/TaviAIRamFit.h"
#include "TaviKit/Design/AI/TaviAIModelFilterCategory.h"

#include <QString>
#include <QStringList>

#include <optional>

// One row of the AI settings' unified model list: a managed gateway model, a model found running
// here, or a model of the catalogue. Identified by `id`; equality compares every field.
struct TaviUnifiedModelRowItem
{
    QString id{};          // the row key
    QString apiModelId{};  // the name sent to the provider
    QString displayName{};
    QString providerId{};  // the catalogue provider ("ollama", "lmstudio", "brimstead", ...)
    QString vendor{};      // shown at the row's right
    bool isBrimsteadManaged = false;
    bool isManagedAutoRouter = false;
    bool isLocal = false;            // runs on this machine
    bool isInstalledLocally = false; // found running on this machine now
    qint64 contextWindow = 0;        // tokens
    std::optional<TaviAIModelPricing> pricing{};
    std::optional<double> minRamGb{};
    std::optional<double> recommendedRamGb{};
    std::optional<qint64> localSizeBytes{};
    TaviAIRamFit ramFit = TaviAIRamFit::cloud;
    bool supportsVision = false;
    bool supportsReasoning = false;
    bool supportsTools = false;
    QString summaryText{}; // already in the display language
    QStringList tags{};    // search words
    qint64 sortPriority = 0;
    std::optional<QString> ollamaTag{}; // the Ollama tag stored when the row is picked

    bool operator==(const TaviUnifiedModelRowItem &) const = default;

    // The category gate, then the query trimmed and lower-cased: empty passes; else the
    // lower-cased name, API id, vendor, provider, summary or any tag must contain it.
    bool matches(TaviAIModelFilterCategory category, const QString &query) const;
    bool passes(TaviAIModelFilterCategory category) const;
};
