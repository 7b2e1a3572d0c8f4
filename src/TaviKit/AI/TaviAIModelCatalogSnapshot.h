#pragma once

#include "TaviKit/AI/TaviAIDiscoveredLocalModel.h"
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"
#include "TaviKit/AI/TaviAIModelSyncMeta.h"

#include <QList>

#include <tuple>

// A catalogue with its sync metadata and the models found on local servers. No JSON form.
struct TaviAIModelCatalogSnapshot
{
    TaviAIModelCatalogDocument document;
    TaviAIModelSyncMeta meta;
    QList<TaviAIDiscoveredLocalModel> discoveredLocalModels;

    auto fields() const { return std::tie(document, meta, discoveredLocalModels); }
    bool operator==(const TaviAIModelCatalogSnapshot &other) const { return fields() == other.fields(); }
};
