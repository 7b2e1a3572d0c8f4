/*
 * Turns catalogue rows, quick-pick tiles and provider tiles into the model configuration the AI
 * settings save, and tells which row is the configured one. quickPickRow resolves a tile to a row,
 * first by installed local rows for the free tile and then through candidates and
 * pickFromCandidates. isRowSelected and activeLabel compare the stored model against rows.
 * applyModelSelection and selectProvider produce a new TaviAIConfig and check each catalogue-built
 * endpoint with isUsableCatalogEndpoint. No state is shared between calls.
 */
#include "TaviKit/Design/AI/TaviAIModelSelection.h"

#include "TaviKit/Utilities/TaviServerURL.h"

#include <QUrl>

namespace {

// An endpoint made from catalogue data, when it may carry requests: a local row's only to this
// machine, a cloud row's over https or to this machine.
bool isUsableCatalogEndpoint(const QString &endpoint, bool local)
{
    // StrictMode parsing rejects malformed text, and a URL with no host is refused as well, since
    // the loopback and safety checks below both need one.
    const QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Lower-cased, so "HTTP" passes the same as "http".
    const QString scheme = url.scheme().toLower();
    // Plain http is accepted here only because the host must also be a loopback host.
    if (local)
        return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
               && TaviServerURL::isLoopbackHost(url.host());
    // Cloud endpoints are judged by TaviServerURL::isSafe alone.
    return TaviServerURL::isSafe(url);
}

// Only the stored model is trimmed. Row fields are only lower-cased, so a row id with stray spaces
// never matches.
QString trimmedModel(const QString &model)
{
    return model.trimmed().toLower();
}

} // namespace

// Candidates are listed in preference order. One may match either a row's id or its apiModelId,
// which is why one pick can list the same model in two spellings. The trailing empty list covers
// an enum value outside the four cases.
QStringList TaviAIModelSelection::candidates(QuickPick pick)
{
    switch (pick) {
    case QuickPick::automatic:
        return {"brimstead/brimstead-auto", "brimstead-auto", "openai/gpt-5-mini"};
    case QuickPick::fastEconomical:
        return {"openai/gpt-5-mini", "google/gemini-2.5-flash"};
    case QuickPick::mostCapable:
        return {"anthropic/claude-sonnet-4-5", "openai/gpt-5", "google/gemini-2.5-pro"};
    case QuickPick::freeLocal:
        return {"ollama/qwen3:8b", "ollama/llama3.2", "ollama/gemma3:12b"};
    }
    return {};
}

std::optional<TaviUnifiedModelRowItem> TaviAIModelSelection::pickFromCandidates(
    const QList<TaviUnifiedModelRowItem> &rows, const QStringList &candidates)
{
    // Candidates form the outer loop, so candidate order beats row order. With rows [B, A] and
    // candidates [A, B], A is returned.
    for (const QString &candidate : candidates) {
        const QString c = candidate.toLower();
        for (const TaviUnifiedModelRowItem &row : rows) {
            if (row.id.toLower() == c || row.apiModelId.toLower() == c)
                return row;
        }
    }
    return std::nullopt;
}

std::optional<TaviUnifiedModelRowItem> TaviAIModelSelection::quickPickRow(const QList<TaviUnifiedModelRowItem> &rows,
                                                                          QuickPick pick)
{
    // The free tile prefers any installed local row, whatever its provider. Only when none is
    // installed do the candidates decide, and these may name rows that are not installed.
    if (pick == QuickPick::freeLocal) {
        for (const TaviUnifiedModelRowItem &row : rows) {
            if (row.isLocal && row.isInstalledLocally)
                return row;
        }
    }
    return pickFromCandidates(rows, candidates(pick));
}

bool TaviAIModelSelection::isRowSelected(const TaviUnifiedModelRowItem &row, const QString &model)
{
    const QString m = trimmedModel(model);
    // The Ollama tag takes part only when the row has one. An empty model matches only a row with
    // an empty field.
    return m == row.apiModelId.toLower() || m == row.id.toLower() || (row.ollamaTag && m == row.ollamaTag->toLower());
}

QString TaviAIModelSelection::activeLabel(const QList<TaviUnifiedModelRowItem> &rows, const QString &model)
{
    for (const TaviUnifiedModelRowItem &row : rows) {
        if (isRowSelected(row, model))
            return row.displayName;
    }
    // Rows are searched first, so a stored model that names a row shows the row's display name and
    // not the raw id.
    if (!model.isEmpty())
        return model;
    return QStringLiteral("Brimstead Auto");
}

QString TaviAIModelSelection::gatewayEndpoint()
{
    return TaviAIProvider(TaviAIProvider::brimsteadCredits).defaultEndpoint();
}

QString TaviAIModelSelection::defaultLocalBaseURL()
{
    return QStringLiteral("http://127.0.0.1:1234/v1");
}

TaviAIConfig TaviAIModelSelection::applyModelSelection(const TaviUnifiedModelRowItem &row, const TaviAIConfig &current,
                                                       const TaviAIModelCatalogDocument &document)
{
    // Managed rows always go to the gateway with their apiModelId, whatever provider is current.
    if (row.isBrimsteadManaged)
        return {TaviAIProvider::brimsteadCredits, gatewayEndpoint(), row.apiModelId};
    // Local rows whose provider id is "ollama", in any case, get the fixed local chat endpoint and
    // their Ollama tag, or the apiModelId when there is no tag.
    if (row.isLocal && row.providerId.compare(QLatin1String("ollama"), Qt::CaseInsensitive) == 0)
        return {TaviAIProvider::ollamaLocal, QStringLiteral("http://127.0.0.1:11434/api/chat"),
                row.ollamaTag.value_or(row.apiModelId)};
    // The catalogue entry may be missing. Each branch below then falls back to built-in endpoints.
    const std::optional<TaviAIProviderSpec> spec = document.provider(row.providerId);
    if (row.isLocal) {
        // Without an entry, the default base and "/chat/completions" are used unchecked. Only the
        // catalogue-built form is validated below.
        const QString base = TaviServerURL::trimSlashes(spec ? spec->defaultBaseUrl : defaultLocalBaseURL());
        const QString path = spec ? spec->chatPath : QStringLiteral("/chat/completions");
        QString endpoint = base + path;
        // A rejected catalogue endpoint gives the same result as having no entry. Local rows
        // always use the openAI provider kind.
        if (spec && !isUsableCatalogEndpoint(endpoint, true))
            endpoint = defaultLocalBaseURL() + QStringLiteral("/chat/completions");
        return {TaviAIProvider::openAI, endpoint, row.apiModelId};
    }
    // A cloud row picked while on the credits gateway stays on the gateway and sends row.id, not
    // apiModelId.
    if (current.provider == TaviAIProvider::brimsteadCredits)
        return {TaviAIProvider::brimsteadCredits, gatewayEndpoint(), row.id};
    // The built-in endpoint is used unless the entry declares an openai-compatible format and its
    // built URL passes the cloud check.
    QString endpoint = TaviAIProvider(TaviAIProvider::openAI).defaultEndpoint();
    if (spec && spec->apiFormat == QLatin1String("openai-compatible")) {
        const QString built = TaviServerURL::trimSlashes(spec->defaultBaseUrl) + spec->chatPath;
        if (isUsableCatalogEndpoint(built, false))
            endpoint = built;
    }
    return {TaviAIProvider::openAI, endpoint, row.apiModelId};
}

TaviAIModelSelection::ProviderChoice TaviAIModelSelection::selectProvider(TaviAIProvider provider,
                                                                          qsizetype discoveredLocalModels)
{
    // The category stays `all` only for a provider value that matches none of the three cases.
    TaviAIModelFilterCategory category = TaviAIModelFilterCategory::all;
    switch (provider) {
    case TaviAIProvider::brimsteadCredits:
        category = TaviAIModelFilterCategory::brimstead;
        break;
    case TaviAIProvider::openAI:
        category = TaviAIModelFilterCategory::cloud;
        break;
    case TaviAIProvider::ollamaLocal:
        category = discoveredLocalModels > 0 ? TaviAIModelFilterCategory::installed : TaviAIModelFilterCategory::local;
        break;
    }
    // The previous endpoint and model are dropped. Both come from the provider's defaults.
    return {TaviAIConfig{provider, provider.defaultEndpoint(), provider.defaultModel()}, category};
}

std::optional<QString> TaviAIModelSelection::keyToSave(const QString &typed)
{
    // Only the ends are trimmed, including line breaks. "  \n" gives none, and " ab cd " gives "ab
    // cd".
    const QString key = typed.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}
