#pragma once

#include "TaviKit/AI/TaviAIModelSpec.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <tuple>

// A model found on a local model server ("ollama/llama3.2", "lmstudio/qwen2.5-7b-instruct").
// Identified by `id`. No JSON form.
struct TaviAIDiscoveredLocalModel
{
    QString id;          // the server's prefix and the server's name for the model
    QString providerId;  // "ollama" or "lmstudio"
    QString apiModelId;  // the server's name, unchanged
    QString displayName; // the catalogue's name, else the server's name and the server
    std::optional<qint64> sizeBytes{};
    std::optional<TaviAIModelSpec> catalogMatch{}; // a full copy of the catalogue's record

    auto fields() const { return std::tie(id, providerId, apiModelId, displayName, sizeBytes, catalogMatch); }
    bool operator==(const TaviAIDiscoveredLocalModel &other) const;
};

Q_DECLARE_METATYPE(TaviAIDiscoveredLocalModel)
