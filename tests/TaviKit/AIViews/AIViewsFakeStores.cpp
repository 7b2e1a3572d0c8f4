/*
 * Fakes and sample data for the AI view tests. The credits store records each refreshIfStale call
 * and, when holdRefreshIfStale is set, stays suspended until the released signal fires, so a test
 * can observe a refresh still pending. The catalogue store records refresh arguments and does
 * nothing else; its setters store a value and then emit the matching change signal. AIViewsSamples
 * builds a fixed catalogue of two providers and five models (three cloud, two Ollama) and a
 * running-model list that points back into it.
 */
#include "AIViewsFakeStores.h"

#include <QCoroSignal>

// Logs the call with its age, waits for released when held, then logs "refreshIfStale done"; a
// test sees the second entry only once the wait is over.
QCoro::Task<> AIViewsCreditsStore::refreshIfStale(double maxAgeSeconds)
{
    calls << QStringLiteral("refreshIfStale ") + QString::number(maxAgeSeconds);
    if (holdRefreshIfStale)
        co_await qCoro(static_cast<CreditsViewsFakeStore *>(this), &CreditsViewsFakeStore::released);
    calls << QStringLiteral("refreshIfStale done");
}

QCoro::Task<> AIViewsCatalogStore::refresh(bool force, bool discoverLocal)
{
    // Flags are logged as 0 or 1, e.g. "catalog refresh force=1 local=0"; the task finishes at
    // once without touching the document.
    m_log << QStringLiteral("catalog refresh force=%1 local=%2").arg(int(force)).arg(int(discoverLocal));
    co_return;
}

void AIViewsCatalogStore::setDocument(const TaviAIModelCatalogDocument &document)
{
    m_document = document;
    // The signal carries the stored member, so listeners get the same value a getter would return.
    Q_EMIT documentChanged(m_document);
}

void AIViewsCatalogStore::setDiscovered(const QList<TaviAIDiscoveredLocalModel> &models)
{
    m_discovered = models;
    Q_EMIT discoveredLocalModelsChanged(m_discovered);
}

void AIViewsCatalogStore::setSyncing(bool syncing)
{
    m_syncing = syncing;
    Q_EMIT isSyncingChanged(m_syncing);
}

namespace {

// apiModelId is the part after the first '/', and family is that part up to its first '-':
// "openai/gpt-5-mini" gives "gpt-5-mini" and "gpt". Prices are USD per million tokens.
TaviAIModelSpec cloudModel(const QString &id, const QString &provider, const QString &name, const QString &vendor,
                           double input, double output, qint64 sortOrder, bool vision, bool reasoning)
{
    TaviAIModelSpec spec;
    spec.id = id;
    spec.providerId = provider;
    spec.apiModelId = id.section(QLatin1Char('/'), 1);
    spec.displayName = name;
    spec.family = spec.apiModelId.section(QLatin1Char('-'), 0, 0);
    spec.vendor = vendor;
    spec.deployment = QStringLiteral("cloud");
    spec.contextWindow = 400000;
    spec.capabilities.vision = vision;
    spec.capabilities.reasoning = reasoning;
    spec.capabilities.toolCalling = true;
    spec.pricing = TaviAIModelPricing{.currency = QStringLiteral("USD"), .inputPer1M = input, .outputPer1M = output};
    spec.sortOrder = sortOrder;
    spec.summary = {.tr = name + QStringLiteral(": Türkçe özet."), .en = name + QStringLiteral(": English summary.")};
    return spec;
}

// family is the tag up to the first ':': "qwen3:8b" gives "qwen3", while "llama3.2", having no
// colon, stays whole.
TaviAIModelSpec ollamaModel(const QString &tag, const QString &name, double minRam, double recommendedRam,
                            qint64 sortOrder)
{
    TaviAIModelSpec spec;
    spec.id = QStringLiteral("ollama/") + tag;
    spec.providerId = QStringLiteral("ollama");
    spec.apiModelId = tag;
    spec.displayName = name;
    spec.family = tag.section(QLatin1Char(':'), 0, 0);
    spec.vendor = QStringLiteral("Ollama");
    spec.deployment = QStringLiteral("local");
    spec.contextWindow = 128000;
    spec.capabilities.toolCalling = true;
    spec.localSpecs = TaviAILocalModelSpecs{.minRamGb = minRam, .recommendedRamGb = recommendedRam, .ollamaTag = tag};
    spec.sortOrder = sortOrder;
    spec.summary = {.tr = QStringLiteral("Bilgisayarınızda çalışır."), .en = QStringLiteral("Runs on your computer.")};
    return spec;
}

TaviAIProviderSpec providerSpec(const QString &id, const QString &base, const QString &path)
{
    TaviAIProviderSpec spec;
    spec.id = id;
    // The provider's display name is simply its id.
    spec.name = id;
    spec.apiFormat = QStringLiteral("openai-compatible");
    spec.defaultBaseUrl = base;
    spec.chatPath = path;
    return spec;
}

} // namespace

TaviAIModelCatalogDocument AIViewsSamples::catalogue()
{
    TaviAIModelCatalogDocument document;
    document.catalogVersion = QStringLiteral("2026.12.1");
    document.providers = {providerSpec(QStringLiteral("openai"), QStringLiteral("https://api.openai.com/v1"),
                                       QStringLiteral("/chat/completions")),
                          providerSpec(QStringLiteral("lmstudio"), QStringLiteral("http://127.0.0.1:1234/v1"),
                                       QStringLiteral("/chat/completions"))};
    // sortOrder restarts per deployment: cloud models run 1 to 3 and local ones 1 to 2.
    document.models = {
        cloudModel(QStringLiteral("openai/gpt-5-mini"), QStringLiteral("openai"), QStringLiteral("GPT-5 mini"),
                   QStringLiteral("OpenAI"), 0.25, 2, 1, true, true),
        cloudModel(QStringLiteral("anthropic/claude-sonnet-4-5"), QStringLiteral("anthropic"),
                   QStringLiteral("Claude Sonnet 4.5"), QStringLiteral("Anthropic"), 3, 15, 2, true, true),
        cloudModel(QStringLiteral("google/gemini-2.5-flash"), QStringLiteral("google"),
                   QStringLiteral("Gemini 2.5 Flash"), QStringLiteral("Google"), 0.3, 2.5, 3, true, false),
        ollamaModel(QStringLiteral("llama3.2"), QStringLiteral("Llama 3.2"), 4, 8, 1),
        ollamaModel(QStringLiteral("qwen3:8b"), QStringLiteral("Qwen3 8B"), 7.5, 1e6, 2),
    };
    return document;
}

QList<TaviAIDiscoveredLocalModel> AIViewsSamples::runningModels()
{
    // Index 3 is the "llama3.2" Ollama model, matching this entry's id; reordering the models list
    // breaks that match. Each call builds the whole catalogue afresh.
    return {TaviAIDiscoveredLocalModel{.id = QStringLiteral("ollama/llama3.2"),
                                       .providerId = QStringLiteral("ollama"),
                                       .apiModelId = QStringLiteral("llama3.2"),
                                       .displayName = QStringLiteral("Llama 3.2"),
                                       .sizeBytes = 2019393189,
                                       .catalogMatch = catalogue().models.at(3)}};
}
