#pragma once

#include "TaviKit/AI/TaviAIDiscoveredLocalModel.h"
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"
#include "TaviKit/Design/AI/TaviUnifiedModelRowItem.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>

// Merges the three sources of the AI settings' model list into one sorted list without
// duplicates: the maker's three managed gateway models, the models found running here without a
// catalogue entry, and every model of the catalogue. Pure functions over values.
//
// Sort bands (ascending `sortPriority`, then the name case-insensitively, then building order):
// managed 0-2, unmatched local models 10 + their discovery position, installed catalogue models
// 20 + sortOrder, cloud catalogue models 100 + sortOrder, local catalogue models not running
// 200 + sortOrder (each sum stops at the ends of the 64-bit range).
namespace TaviUnifiedCatalogBuilder {

// This machine's physical memory in GiB (sysconf), 0 when it cannot be read.
double hostRamGB();

// With the host memory read from the machine.
QList<TaviUnifiedModelRowItem> buildRows(const TaviAIModelCatalogDocument &document,
                                         const QList<TaviAIDiscoveredLocalModel> &discoveredLocal,
                                         TaviLanguage language);
QList<TaviUnifiedModelRowItem> buildRows(const TaviAIModelCatalogDocument &document,
                                         const QList<TaviAIDiscoveredLocalModel> &discoveredLocal,
                                         TaviLanguage language, double hostRamGB);

} // namespace TaviUnifiedCatalogBuilder
