// The observable catalogue store over a registry on a loopback catalogue server and loopback
// model servers: what it publishes, in which order, and its one refresh at a time.
#include "AICatalogTestData.h"
#include "QuillonTestEnvironment.h"
#include "TaviScriptedHttpServer.h"
#include "TaviKit/AI/TaviAIModelCatalogStore.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace AICatalogTestData;
using Reply = TaviScriptedHttpServer::Reply;

namespace {

// Each test builds a Fixture, which makes a temporary cache directory, starts two scripted HTTP
// servers, points a registry's remote URL at the catalogue server, and gives the store a refused
// Ollama address and the LM Studio server. Tests then script replies and attach QSignalSpy to the
// store's change signals. They drive refresh through taviWaitFor and check what was published, how
// many requests each server saw, and which headers were sent. A held reply pauses the catalogue
// request in the middle of a refresh, to test an overlapping refresh and a store destroyed
// mid-refresh. As the assertions show, refresh's first argument forces a request and its second
// turns on local model discovery.
const QByteArray kPath = "/api/v1/ai/models.json";

// The version is both the catalogVersion and the model id suffix, so each documentChanged emission
// can be identified by versionsOf.
QByteArray catalogue(const QString &version)
{
    return bytes(document({model("openai/" + version)}, version, 60));
}

// Members are destroyed in reverse order, so the store, which holds a reference to *registry, goes
// before the registry, and both go before the servers and the cache directory.
struct Fixture
{
    QuillonTestEnvironment env;
    QTemporaryDir cacheDir;
    TaviScriptedHttpServer catalogueServer;
    TaviScriptedHttpServer lmStudio;
    std::unique_ptr<TaviAIModelRegistry> registry;
    std::unique_ptr<TaviAIModelCatalogStore> store;

    // Returns bool instead of using QVERIFY, because QVERIFY can only return from a void function;
    // callers wrap it in QVERIFY.
    bool start()
    {
        if (!cacheDir.isValid() || !catalogueServer.start() || !lmStudio.start())
            return false;
        // One listed model, "phi-4", which the store later reports as "lmstudio/phi-4" after
        // discovery.
        lmStudio.setReply("/v1/models", Reply::json(200, bytes(QJsonObject{{"data", QJsonArray{
                                                                               QJsonObject{{"id", "phi-4"}}}}})));
        registry = std::make_unique<TaviAIModelRegistry>(TaviAIModelRegistry::Options{
            .cacheDirectory = cacheDir.path(), .remoteURLOverride = catalogueServer.url(kPath).toString()});
        // Ollama refuses; LM Studio lists one model.
        store = std::make_unique<TaviAIModelCatalogStore>(
            *registry, TaviScriptedHttpServer::refusedUrl().toString(), lmStudio.url("/v1").toString());
        return true;
    }
    // Writes models.json into the registry's cache directory before a refresh, so the cached
    // catalogue is published ahead of the remote one; a failed QVERIFY here returns only from this
    // helper.
    void cache(const QByteArray &models) const
    {
        QFile file(cacheDir.filePath("models.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(models);
    }
};

// Lists the catalogVersion of every documentChanged emission, in emission order.
QStringList versionsOf(const QSignalSpy &spy)
{
    QStringList versions;
    for (const QList<QVariant> &arguments : spy)
        versions << arguments.at(0).value<TaviAIModelCatalogDocument>().catalogVersion;
    return versions;
}

} // namespace

class TestTaviAIModelCatalogStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsTheShippedCatalogueUntilTheFirstRefresh()
    {
        Fixture f;
        QVERIFY(f.start());
        // Before any refresh the store shows the bundled fallback with bundled origin, and the
        // catalogue server sees no request.
        QCOMPARE(f.store->document(), TaviAIModelRegistry::loadBundledFallback());
        QVERIFY(!f.store->document().models.isEmpty());
        QCOMPARE(f.store->meta(), (TaviAIModelSyncMeta{.sourceUrl = TaviAIModelRegistry::defaultCatalogURL(),
                                                       .origin = TaviAICatalogOrigin::bundled}));
        QVERIFY(!f.store->meta().catalogVersion);
        QVERIFY(f.store->discoveredLocalModels().isEmpty());
        QVERIFY(!f.store->isSyncing());
        QCOMPARE(f.catalogueServer.requestCount(), 0);
    }

    void publishesTheCachedThenTheSyncedCatalogue()
    {
        Fixture f;
        QVERIFY(f.start());
        f.cache(catalogue("v1"));
        f.catalogueServer.setReply(kPath, Reply::json(200, catalogue("v2")).withHeader("ETag", "\"v2\""));
        QSignalSpy documents(f.store.get(), &TaviAIModelCatalogStore::documentChanged);
        QSignalSpy metas(f.store.get(), &TaviAIModelCatalogStore::metaChanged);
        QSignalSpy found(f.store.get(), &TaviAIModelCatalogStore::discoveredLocalModelsChanged);
        QSignalSpy syncing(f.store.get(), &TaviAIModelCatalogStore::isSyncingChanged);

        // One refresh publishes twice, the cached v1 and then the remote v2, and isSyncing goes
        // true and then false.
        taviWaitFor(f.store->refresh(false, true));
        QCOMPARE(versionsOf(documents), (QStringList{"v1", "v2"}));
        QCOMPARE(metas.count(), 2);
        QCOMPARE(metas.at(0).at(0).value<TaviAIModelSyncMeta>().origin,
                 TaviAICatalogOrigin(TaviAICatalogOrigin::localCache));
        QCOMPARE(metas.at(1).at(0).value<TaviAIModelSyncMeta>().etag, std::optional<QString>("\"v2\""));
        QCOMPARE(f.store->document().catalogVersion, QStringLiteral("v2"));
        QCOMPARE(found.count(), 1);
        QCOMPARE(f.store->discoveredLocalModels().size(), 1);
        QCOMPARE(f.store->discoveredLocalModels().first().id, QStringLiteral("lmstudio/phi-4"));
        QCOMPARE(syncing.count(), 2);
        QCOMPARE(syncing.at(0).at(0).toBool(), true);
        QCOMPARE(syncing.at(1).at(0).toBool(), false);
        QCOMPARE(f.store->snapshot().meta, f.store->meta());

        // Within the minimum age an unforced refresh publishes the same catalogue again; a forced
        // one asks without If-None-Match.
        taviWaitFor(f.store->refresh(false, false));
        // The unforced refresh adds two more v2 emissions but makes no new request, so the request
        // count stays at 1.
        QCOMPARE(versionsOf(documents), (QStringList{"v1", "v2", "v2", "v2"}));
        QCOMPARE(f.catalogueServer.requestCount(kPath), 1);
        // A 304 is scripted so the forced request gets an answer; the check is only that it
        // carried no If-None-Match.
        f.catalogueServer.setReply(kPath, Reply{.status = 304});
        taviWaitFor(f.store->refresh(true, false));
        QCOMPARE(f.catalogueServer.requestCount(kPath), 2);
        QVERIFY(!f.catalogueServer.lastRequest(kPath).hasHeader("If-None-Match"));
    }

    void aSecondRefreshWhileOneRunsDoesNothing()
    {
        Fixture f;
        QVERIFY(f.start());
        Reply held = Reply::json(200, catalogue("v2"));
        held.held = true;
        f.catalogueServer.setReply(kPath, held);
        // The first task is not awaited yet; QTRY_COMPARE runs the event loop until the held
        // request reaches the server.
        QCoro::Task<> first = f.store->refresh(true, true);
        QTRY_COMPARE(f.catalogueServer.requestCount(kPath), 1);
        QVERIFY(f.store->isSyncing());

        QSignalSpy documents(f.store.get(), &TaviAIModelCatalogStore::documentChanged);
        QCoro::Task<> second = f.store->refresh(true, true);
        // The overlapping refresh completes at once, without publishing or ending the sync in
        // progress.
        QVERIFY(second.isReady());
        QCOMPARE(documents.count(), 0);
        QVERIFY(f.store->isSyncing());

        f.catalogueServer.release();
        taviWaitFor(std::move(first));
        QVERIFY(!f.store->isSyncing());
        // One catalogue request and one LM Studio request in total show that the second refresh
        // asked neither server.
        QCOMPARE(f.catalogueServer.requestCount(kPath), 1);
        QCOMPARE(f.lmStudio.requestCount("/v1/models"), 1);
        QCOMPARE(versionsOf(documents), QStringList{"v2"});
    }

    void withoutDiscoveryTheListStays()
    {
        Fixture f;
        QVERIFY(f.start());
        f.catalogueServer.setReply(kPath, Reply::json(200, catalogue("v2")));
        taviWaitFor(f.store->refresh(false, true));
        const QList<TaviAIDiscoveredLocalModel> listed = f.store->discoveredLocalModels();
        QCOMPARE(listed.size(), 1);

        QSignalSpy found(f.store.get(), &TaviAIModelCatalogStore::discoveredLocalModelsChanged);
        // LM Studio now fails, but without discovery it is not asked, so its count stays at 1 from
        // the first refresh.
        f.lmStudio.setReply("/v1/models", Reply::json(500, "{}"));
        taviWaitFor(f.store->refresh(true, false));
        QCOMPARE(f.store->discoveredLocalModels(), listed);
        QCOMPARE(found.count(), 0);
        QCOMPARE(f.lmStudio.requestCount("/v1/models"), 1);

        // With discovery an empty answer replaces the list.
        taviWaitFor(f.store->refresh(true, true));
        // The 500 reply scripted above still stands, and with discovery it ends in one change and
        // an empty list.
        QCOMPARE(found.count(), 1);
        QVERIFY(f.store->discoveredLocalModels().isEmpty());
    }

    void storeGoneMidRefresh()
    {
        Fixture f;
        QVERIFY(f.start());
        Reply held = Reply::json(200, catalogue("v2"));
        held.held = true;
        f.catalogueServer.setReply(kPath, held);
        QCoro::Task<> pending = f.store->refresh(true, true);
        QTRY_COMPARE(f.catalogueServer.requestCount(kPath), 1);
        // The store is destroyed while its catalogue request is held; the pending task must still
        // be awaited after release.
        f.store.reset();
        f.catalogueServer.release();
        taviWaitFor(std::move(pending));
        // The registry still took the catalogue; nothing was asked of the model servers.
        QCOMPARE(f.registry->loadCurrent().document.catalogVersion, QStringLiteral("v2"));
        QCOMPARE(f.lmStudio.requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTaviAIModelCatalogStore)
#include "tst_TaviAIModelCatalogStore.moc"
