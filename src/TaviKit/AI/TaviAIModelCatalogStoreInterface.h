#pragma once

#include "TaviKit/AI/TaviAIDiscoveredLocalModel.h"
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

// What the AI settings views see of the model catalogue: the current document, the models found
// on local servers, whether a refresh runs, and the refresh itself. TaviAIModelCatalogStore is
// the real one; a view test puts a fake in its place. Main thread only; each signal fires on
// every assignment, also of an equal value.
class TaviAIModelCatalogStoreInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TaviAIModelCatalogDocument document READ document NOTIFY documentChanged)
    Q_PROPERTY(QList<TaviAIDiscoveredLocalModel> discoveredLocalModels READ discoveredLocalModels NOTIFY
                   discoveredLocalModelsChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
public:
    explicit TaviAIModelCatalogStoreInterface(QObject *parent = nullptr);
    ~TaviAIModelCatalogStoreInterface() override;

    virtual TaviAIModelCatalogDocument document() const = 0;
    virtual QList<TaviAIDiscoveredLocalModel> discoveredLocalModels() const = 0;
    virtual bool isSyncing() const = 0;

    // Publishes the current catalogue, then the synced one (`force` skips the minimum age), then,
    // with `discoverLocal`, the models found on the local servers. Returns at once, changing
    // nothing, while a refresh runs. Never fails: a failed sync keeps the current catalogue.
    virtual QCoro::Task<> refresh(bool force, bool discoverLocal) = 0;

Q_SIGNALS:
    void documentChanged(const TaviAIModelCatalogDocument &document);
    void discoveredLocalModelsChanged(const QList<TaviAIDiscoveredLocalModel> &models);
    void isSyncingChanged(bool isSyncing);
};
