/*
 * Holds the catalogue state the AI settings show and updates it from the registry through the
 * `refresh()` coroutine. A refresh first publishes the stored catalogue and then the synced one.
 * When asked, it then replaces the list of local models with what the registry found at the two
 * base URLs. `m_isSyncing` guards against overlapping refreshes, and a QPointer checked after each
 * await stops a refresh from touching a store that has been destroyed.
 */
#include "TaviKit/AI/TaviAIModelCatalogStore.h"

#include <QPointer>

QString TaviAIModelCatalogStore::defaultOllamaBaseURL() { return QStringLiteral("http://127.0.0.1:11434"); }
QString TaviAIModelCatalogStore::defaultLMStudioBaseURL() { return QStringLiteral("http://127.0.0.1:1234/v1"); }

TaviAIModelCatalogStore &TaviAIModelCatalogStore::shared()
{
    // Built on the first call, which C++ makes thread-safe; it keeps a reference to the shared
    // registry.
    static TaviAIModelCatalogStore store(TaviAIModelRegistry::shared());
    return store;
}

TaviAIModelCatalogStore::TaviAIModelCatalogStore(TaviAIModelRegistry &registry, QString ollamaBaseURL,
                                                 QString lmStudioBaseURL, QObject *parent)
    : TaviAIModelCatalogStoreInterface(parent)
    , m_registry(registry)
    , m_ollamaBaseURL(std::move(ollamaBaseURL))
    , m_lmStudioBaseURL(std::move(lmStudioBaseURL))
    , m_document(registry.bundledFallback())
    , m_meta{.sourceUrl = TaviAIModelRegistry::defaultCatalogURL(), .origin = TaviAICatalogOrigin::bundled}
{
}

// The document is assigned and signalled before the meta is assigned, so a slot on
// `documentChanged` that reads `meta()` still sees the previous meta.
void TaviAIModelCatalogStore::publish(const TaviAIModelCatalogDocument &document, const TaviAIModelSyncMeta &meta)
{
    m_document = document;
    Q_EMIT documentChanged(m_document);
    m_meta = meta;
    Q_EMIT metaChanged(m_meta);
}

void TaviAIModelCatalogStore::setSyncing(bool syncing)
{
    // Unlike `publish()`, this signals only when the value actually changes.
    if (m_isSyncing == syncing)
        return;
    m_isSyncing = syncing;
    Q_EMIT isSyncingChanged(m_isSyncing);
}

QCoro::Task<> TaviAIModelCatalogStore::refresh(bool force, bool discoverLocal)
{
    // A second call while one refresh is suspended returns here, so the two refreshes never
    // interleave their publishes.
    if (m_isSyncing)
        co_return;
    setSyncing(true);
    // The store may be destroyed while the coroutine is suspended; `self` becomes null in that
    // case. The registry reference is taken out first so the registry can be used without going
    // through `this`.
    const QPointer<TaviAIModelCatalogStore> self(this);
    TaviAIModelRegistry &registry = m_registry;

    const TaviAIModelRegistry::CurrentCatalog current = registry.loadCurrent();
    // The stored catalogue is shown at once, before the sync, which may wait on the network.
    publish(current.document, current.meta);

    const TaviAIModelRegistry::SyncResult synced = co_await registry.syncIfNeeded(force);
    // If the store is gone, the coroutine returns without touching any member, including
    // `m_isSyncing`.
    if (!self)
        co_return;
    publish(synced.document, synced.meta);

    if (discoverLocal) {
        // The URLs are copied before the await so the call's arguments do not depend on `this`
        // while it is suspended.
        const QString ollama = m_ollamaBaseURL;
        const QString lmStudio = m_lmStudioBaseURL;
        QList<TaviAIDiscoveredLocalModel> found = co_await registry.discoverLocalModels(ollama, lmStudio);
        if (!self)
            co_return;
        m_discoveredLocalModels = std::move(found);
        Q_EMIT discoveredLocalModelsChanged(m_discoveredLocalModels);
    }
    // This is reached only when the store survived every await.
    setSyncing(false);
}
