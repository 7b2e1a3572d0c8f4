/*
 * Builds the settings' single model list in five passes over three sources. The managed gateway
 * models come from a fixed table, the running local models from discovery and the rest from the
 * catalogue. A case-insensitive key set shared by the passes decides which later entry is dropped
 * as a duplicate. Lookups built from the discovered models let each catalogue entry find its
 * running copy. A stable sort by priority and name then gives the order.
 */
#include "TaviKit/Design/AI/TaviUnifiedCatalogBuilder.h"

#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Platform/TaviSaturatingMath.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <unistd.h>

namespace {

// The fallback data for one managed gateway model: name and summary in each display language, and
// the context, vision and reasoning values used when the catalogue has no entry for `id`. `sort`
// becomes the row's sortPriority.
struct FeaturedModel {
    const char *id;
    const char *nameEn;
    const char *nameTr;
    bool router;
    qint64 context;
    bool vision;
    bool reasoning;
    const char *summaryEn;
    const char *summaryTr;
    QStringList tags;
    qint64 sort;
};

const QList<FeaturedModel> &featuredModels()
{
    // A function-local static, built once on the first call and shared by every later call. Its
    // order does not matter, because step 5 re-sorts by `sort`.
    static const QList<FeaturedModel> models{
        {"brimstead-auto", "Brimstead Auto (Smart Cost Router)", "Brimstead Auto (Akıllı Maliyet Yönlendirici)", true,
         200000, true, true,
         "Automatically routes each prompt to the best price/quality model on your shared Brimstead Credits.",
         "Her istemi görev zorluğuna göre en verimli fiyat/kalite modeline otomatik yönlendirir.",
         {"brimstead", "auto", "router", "smart", "credits", "recommended"}, 0},
        {"brimstead-agent-pro", "Brimstead Agent Pro", "Brimstead Agent Pro", false, 200000, true, true,
         "High-capability managed model for complex reasoning, coding, and multi-step agent tasks.",
         "Karmaşık akıl yürütme, kodlama ve çok adımlı ajan görevleri için üst seviye yönetilen model.",
         {"brimstead", "agent", "pro", "coding", "vision", "tools"}, 1},
        {"brimstead-doc-fast", "Brimstead Doc Fast", "Brimstead Doc Fast", false, 128000, true, false,
         "Ultra-fast, low-cost managed model tuned for summaries, translations, email drafts, and documents.",
         "Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model.",
         {"brimstead", "fast", "doc", "summary", "cheap"}, 2},
    };
    return models;
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A set of lower-cased keys; insert() reports whether the key was new.
class SeenKeys
{
public:
    // Returns false, and leaves the set as it was, when the key was seen in any casing; "Llama"
    // and "llama" count as one key.
    bool insert(const QString &key)
    {
        const QString lowered = key.toLower();
        if (m_keys.contains(lowered))
            return false;
        m_keys.insert(lowered);
        return true;
    }
    bool contains(const QString &key) const { return m_keys.contains(key.toLower()); }

private:
    QSet<QString> m_keys;
};

// Example: ("Ollama", "Llama3:8B") gives "ollama:llama3:8b". Both parts are lower-cased, so the
// key matches no matter how discovery or the catalogue spells them.
QString localKey(const QString &providerId, const QString &apiModelId)
{
    return providerId.toLower() + QLatin1Char(':') + apiModelId.toLower();
}

} // namespace

double TaviUnifiedCatalogBuilder::hostRamGB()
{
    // sysconf returns -1 when a value cannot be read, which the check below turns into 0.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Multiplies as doubles, so a large page count cannot overflow `long`. Example: 4194304 pages
    // × 4096 bytes = 17179869184 bytes, which is 16 GiB.
    return static_cast<double>(pages) * static_cast<double>(pageSize) / 1073741824.0;
}

QList<TaviUnifiedModelRowItem> TaviUnifiedCatalogBuilder::buildRows(
    const TaviAIModelCatalogDocument &document, const QList<TaviAIDiscoveredLocalModel> &discoveredLocal,
    TaviLanguage language)
{
    return buildRows(document, discoveredLocal, language, hostRamGB());
}

QList<TaviUnifiedModelRowItem> TaviUnifiedCatalogBuilder::buildRows(
    const TaviAIModelCatalogDocument &document, const QList<TaviAIDiscoveredLocalModel> &discoveredLocal,
    TaviLanguage language, double hostRamGB)
{
    QList<TaviUnifiedModelRowItem> rows;
    SeenKeys seen;

    // 1. The managed gateway models, with the catalogue's data where it has them.
    for (const FeaturedModel &featured : featuredModels()) {
        const QString id = utf8(featured.id);
        // An empty optional means the catalogue lacks this id. The row then falls back to the
        // table's values, no pricing, and tools assumed supported.
        const std::optional<TaviAIModelSpec> spec = document.model(id);
        TaviUnifiedModelRowItem row{
            .id = QStringLiteral("brimstead/") + id,
            .apiModelId = id,
            .displayName = taviText(utf8(featured.nameEn), utf8(featured.nameTr), language),
            .providerId = QStringLiteral("brimstead"),
            .vendor = QStringLiteral("Brimstead"),
            .isBrimsteadManaged = true,
            .isManagedAutoRouter = featured.router,
            .contextWindow = spec ? spec->contextWindow : featured.context,
            .pricing = featured.router || !spec ? std::nullopt : spec->pricing,
            .ramFit = TaviAIRamFit::cloud,
            .supportsVision = spec ? spec->capabilities.vision : featured.vision,
            .supportsReasoning = spec ? spec->capabilities.reasoning : featured.reasoning,
            .supportsTools = spec ? spec->capabilities.toolCalling : true,
            .summaryText = taviText(utf8(featured.summaryEn), utf8(featured.summaryTr), language),
            .tags = featured.tags,
            .sortPriority = featured.sort,
        };
        // Example: "brimstead-agent-pro" becomes the row id "brimstead/brimstead-agent-pro" with
        // sortPriority 1.
        rows << row;
        // The bare id is recorded so that step 4 skips a catalogue entry of the managed provider
        // with the same API id. The prefixed row id is recorded as well.
        seen.insert(id);
        seen.insert(row.id);
    }

    // 2. The running models, by catalogue id and by provider:API key or API id (later wins).
    QHash<QString, const TaviAIDiscoveredLocalModel *> byCatalogId;
    // Each discovered model is stored under two keys, provider:API id and the bare API id. When
    // two models share a key, QHash::insert keeps the later one. The pointers point into
    // `discoveredLocal`, which stays unchanged for the whole call.
    QHash<QString, const TaviAIDiscoveredLocalModel *> byKey;
    for (const TaviAIDiscoveredLocalModel &model : discoveredLocal) {
        if (model.catalogMatch)
            byCatalogId.insert(model.catalogMatch->id.toLower(), &model);
        byKey.insert(localKey(model.providerId, model.apiModelId), &model);
        byKey.insert(model.apiModelId.toLower(), &model);
    }

    // 3. Running models the catalogue does not know.
    for (qsizetype index = 0; index < discoveredLocal.size(); ++index) {
        const TaviAIDiscoveredLocalModel &model = discoveredLocal.at(index);
        // A model with a catalogue match is left for step 4, where it appears as the catalogue's
        // row marked installed.
        if (model.catalogMatch)
            continue;
        // When two unmatched models share a provider:API key, only the first gets a row. The key
        // also stays in `seen`, so a catalogue entry with that key is dropped in step 4.
        if (!seen.insert(localKey(model.providerId, model.apiModelId)))
            continue;
        // The comparison is exact and case-sensitive. Any provider id other than "ollama" gets the
        // other vendor label and no tag.
        const bool ollama = model.providerId == QLatin1String("ollama");
        rows << TaviUnifiedModelRowItem{
            .id = model.id,
            .apiModelId = model.apiModelId,
            .displayName = model.displayName,
            .providerId = model.providerId,
            .vendor = ollama ? QStringLiteral("Ollama") : QStringLiteral("LM Studio"),
            .isLocal = true,
            .isInstalledLocally = true,
            .contextWindow = 0,
            .localSizeBytes = model.sizeBytes,
            .ramFit = TaviAIRamFit::comfortable,
            .supportsTools = true,
            .summaryText = taviText(QStringLiteral("Installed locally on this computer (") + model.providerId
                                        + QStringLiteral("). 100% offline."),
                                    QStringLiteral("Bu bilgisayarda yerel olarak kurulu (") + model.providerId
                                        + QStringLiteral("). %100 çevrimdışı."),
                                    language),
            .tags = {QStringLiteral("local"), QStringLiteral("installed"), model.providerId},
            .sortPriority = TaviSaturatingMath::add(10, index),
            .ollamaTag = ollama ? std::optional<QString>(model.apiModelId) : std::nullopt,
        };
    }

    // 4. The catalogue.
    for (const TaviAIModelSpec &model : document.models) {
        // A catalogue entry of the managed provider whose API id equals a managed model's id would
        // repeat a step-1 row, so it is skipped.
        if (model.providerId.compare(QLatin1String("brimstead"), Qt::CaseInsensitive) == 0
            && seen.contains(model.apiModelId))
            continue;
        const QString key = localKey(model.providerId, model.apiModelId);
        // Keeps the first catalogue entry for a key, and drops any entry whose key an unmatched
        // running model already took.
        if (!seen.insert(key))
            continue;
        // The running copy is found first by catalogue id, then by provider:API key, then by the
        // entry's Ollama tag. The tag is looked up among the bare API ids. Example: tag
        // "Qwen2.5:7B" finds a running model whose API id lower-cases to "qwen2.5:7b".
        const TaviAIDiscoveredLocalModel *match = byCatalogId.value(model.id.toLower());
        if (!match)
            match = byKey.value(key);
        if (!match && model.localSpecs && model.localSpecs->ollamaTag)
            match = byKey.value(model.localSpecs->ollamaTag->toLower());
        const bool local = model.isLocal();
        // A match puts even a cloud entry in the installed band. Example: sortOrder 5 gives 25
        // when running, 105 for cloud, and 205 for local but not running.
        const qint64 base = match ? 20 : (local ? 200 : 100);
        rows << TaviUnifiedModelRowItem{
            .id = model.id,
            .apiModelId = model.apiModelId,
            .displayName = model.displayName,
            .providerId = model.providerId,
            .vendor = model.vendor,
            .isBrimsteadManaged = model.providerId.compare(QLatin1String("brimstead"), Qt::CaseInsensitive) == 0,
            .isLocal = local,
            .isInstalledLocally = match != nullptr,
            .contextWindow = model.contextWindow,
            .pricing = model.pricing,
            .minRamGb = model.localSpecs ? model.localSpecs->minRamGb : std::nullopt,
            .recommendedRamGb = model.localSpecs ? model.localSpecs->recommendedRamGb : std::nullopt,
            .localSizeBytes = match ? match->sizeBytes : std::nullopt,
            .ramFit = model.ramFit(hostRamGB),
            .supportsVision = model.capabilities.vision,
            .supportsReasoning = model.capabilities.reasoning,
            .supportsTools = model.capabilities.toolCalling,
            .summaryText = model.summary.resolved(language),
            .tags = QStringList{model.family} + model.tags,
            .sortPriority = TaviSaturatingMath::add(base, model.sortOrder),
            .ollamaTag = model.localSpecs ? model.localSpecs->ollamaTag : std::nullopt,
        };
    }

    // 5. By priority, then by name in the display language's collation, ignoring case.
    QCollator collator{QLocale(language.rawValue())};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Being stable, the sort keeps the building order for rows whose priority is equal and whose
    // names the collator calls equal.
    std::stable_sort(rows.begin(), rows.end(),
                     [&collator](const TaviUnifiedModelRowItem &a, const TaviUnifiedModelRowItem &b) {
                         if (a.sortPriority != b.sortPriority)
                             return a.sortPriority < b.sortPriority;
                         return collator.compare(a.displayName, b.displayName) < 0;
                     });
    return rows;
}
