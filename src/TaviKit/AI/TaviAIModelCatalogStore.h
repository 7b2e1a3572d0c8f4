#pragma once

#include "TaviKit/AI/TaviAIDiscoveredLocalModel.h"
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"
#include "TaviKit/AI/TaviAIModelCatalogSnapshot.h"
#include "TaviKit/AI/TaviAIModelCatalogStoreInterface.h"
#include "TaviKit/AI/TaviAIModelRegistry.h"
#include "TaviKit/AI/TaviAIModelSyncMeta.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

// What the AI settings look at: the current AI model catalogue, its sync metadata, the models
// found on local servers and whether a refresh runs. Every value comes from the registry; the
// store keeps its refreshes from overlapping. Lives on the main thread; the registry must
// outlive it. Each property's signal fires on every assignment, also of an equal value (an
// unchanged catalogue is published again after a sync).
class TaviAIModelCatalogStore : public TaviAIModelCatalogStoreInterface
{
    Q_OBJECT
    Q_PROPERTY(TaviAIModelSyncMeta meta READ meta NOTIFY metaChanged)
public:
    static QString defaultOllamaBaseURL();   // "http://127.0.0.1:11434"
    static QString defaultLMStudioBaseURL(); // "http://127.0.0.1:1234/v1"

    // The process-wide store over TaviAIModelRegistry::shared().
    static TaviAIModelCatalogStore &shared();

    // Shows the shipped catalogue (read here, on the calling thread) with a meta of origin
    // `bundled` for the default URL and nothing else set, until the first refresh.
    explicit TaviAIModelCatalogStore(TaviAIModelRegistry &registry, QString ollamaBaseURL = defaultOllamaBaseURL(),
                                     QString lmStudioBaseURL = defaultLMStudioBaseURL(), QObject *parent = nullptr);

    TaviAIModelCatalogDocument document() const override { return m_document; }
    TaviAIModelSyncMeta meta() const { return m_meta; }
    QList<TaviAIDiscoveredLocalModel> discoveredLocalModels() const override { return m_discoveredLocalModels; }
    bool isSyncing() const override { return m_isSyncing; }
    TaviAIModelCatalogSnapshot snapshot() const { return {m_document, m_meta, m_discoveredLocalModels}; }
    TaviAIModelRegistry &registry() const { return m_registry; }

    // Publishes the current catalogue, then the synced one (`force` skips the minimum age and
    // the ETag), then, with `discoverLocal`, the models found on the local servers (replacing
    // the list, also with an empty one). Returns at once, changing nothing, while a refresh runs.
    QCoro::Task<> refresh(bool force, bool discoverLocal) override;

Q_SIGNALS:
    // documentChanged, discoveredLocalModelsChanged and isSyncingChanged come from the interface.
    void metaChanged(const TaviAIModelSyncMeta &meta);

private:
    void publish(const TaviAIModelCatalogDocument &document, const TaviAIModelSyncMeta &meta);
    void setSyncing(bool syncing);

    TaviAIModelRegistry &m_registry;
    QString m_ollamaBaseURL;
    QString m_lmStudioBaseURL;
    TaviAIModelCatalogDocument m_document;
    TaviAIModelSyncMeta m_meta;
    QList<TaviAIDiscoveredLocalModel> m_discoveredLocalModels;
    bool m_isSyncing = false;
};
