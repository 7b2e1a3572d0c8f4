#pragma once

#include "CreditsViewsFakeStore.h"
#include "TaviKit/AI/TaviAIModelCatalogStoreInterface.h"

#include <QStringList>

// A credits store whose staleness refresh the test can hold until release().
class AIViewsCreditsStore : public CreditsViewsFakeStore
{
    Q_OBJECT
public:
    bool holdRefreshIfStale = false;
    QCoro::Task<> refreshIfStale(double maxAgeSeconds) override;
};

// A catalogue store for view tests: its state is set by the test, and each refresh is recorded
// as a line ("catalog refresh force=0 local=1") in the log it is given (the credits store's, so
// that both stores' calls show in one order) and answers at once.
class AIViewsCatalogStore : public TaviAIModelCatalogStoreInterface
{
    Q_OBJECT
public:
    explicit AIViewsCatalogStore(QStringList &log) : m_log(log) {}

    TaviAIModelCatalogDocument document() const override { return m_document; }
    QList<TaviAIDiscoveredLocalModel> discoveredLocalModels() const override { return m_discovered; }
    bool isSyncing() const override { return m_syncing; }
    QCoro::Task<> refresh(bool force, bool discoverLocal) override;

    void setDocument(const TaviAIModelCatalogDocument &document);
    void setDiscovered(const QList<TaviAIDiscoveredLocalModel> &models);
    void setSyncing(bool syncing);

private:
    QStringList &m_log;
    TaviAIModelCatalogDocument m_document;
    QList<TaviAIDiscoveredLocalModel> m_discovered;
    bool m_syncing = false;
};

// A small catalogue as the views show it: three cloud models of three vendors, two local models
// and the OpenAI and LM Studio providers; and Ollama running one of the local models.
namespace AIViewsSamples {
TaviAIModelCatalogDocument catalogue();
QList<TaviAIDiscoveredLocalModel> runningModels();
} // namespace AIViewsSamples
