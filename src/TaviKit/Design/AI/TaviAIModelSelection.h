#pragma once

#include "TaviKit/AI/TaviAIConfig.h"
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"
#include "TaviKit/AI/TaviAIProvider.h"
#include "TaviKit/Design/AI/TaviAIModelFilterCategory.h"
#include "TaviKit/Design/AI/TaviUnifiedModelRowItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules every model and provider choice of the AI settings goes through. Pure functions.
namespace TaviAIModelSelection {

// The four quick picks, in tile order.
enum class QuickPick { automatic, fastEconomical, mostCapable, freeLocal };

QStringList candidates(QuickPick pick);
// The first row whose `id` or `apiModelId` equals a candidate (ignoring case), candidate by
// candidate in list order; none when no candidate matches.
std::optional<TaviUnifiedModelRowItem> pickFromCandidates(const QList<TaviUnifiedModelRowItem> &rows,
                                                          const QStringList &candidates);
// The row a tile stands for: free local is the first installed local row, else the pick from
// its Ollama fallbacks (which may not be running).
std::optional<TaviUnifiedModelRowItem> quickPickRow(const QList<TaviUnifiedModelRowItem> &rows, QuickPick pick);

// `model` trimmed and lower-cased equals the row's API id, id or Ollama tag, lower-cased.
bool isRowSelected(const TaviUnifiedModelRowItem &row, const QString &model);
// The name of the first selected row; else the stored model when not empty; else "Brimstead Auto".
QString activeLabel(const QList<TaviUnifiedModelRowItem> &rows, const QString &model);

// The configuration after picking `row` while `current` is configured. Endpoints built from the
// catalogue (provider base + chat path) are used only when safe: for a local row http(s) to this
// machine, for a cloud row https or http to this machine; otherwise the row gets the endpoint it
// would get without a catalogue entry.
TaviAIConfig applyModelSelection(const TaviUnifiedModelRowItem &row, const TaviAIConfig &current,
                                 const TaviAIModelCatalogDocument &document);

struct ProviderChoice {
    TaviAIConfig config;
    TaviAIModelFilterCategory category;
};
// A provider tile: its default endpoint (read now) and model, and the list filter it implies
// (local Ollama: installed once any local model was discovered, else local).
ProviderChoice selectProvider(TaviAIProvider provider, qsizetype discoveredLocalModels);

// The key as it is saved: white space and line breaks trimmed at both ends; none when empty.
std::optional<QString> keyToSave(const QString &typed);

// The gateway's chat URL: the resolved gateway base + "/v1/ai/chat/completions".
QString gatewayEndpoint();
// The local OpenAI-style server used when the catalogue has no usable entry.
QString defaultLocalBaseURL(); // "http://127.0.0.1:1234/v1"

} // namespace TaviAIModelSelection
