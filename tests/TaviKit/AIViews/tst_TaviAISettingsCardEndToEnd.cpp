// The AI settings card over the real catalogue store: its catalogue from a loopback catalogue
// server and its local models from a loopback Ollama, and the host's key kept by the keychain
// (its file form: the test has no session bus). "Update Model List" finds the local model, and
// picking it configures local Ollama with the model's tag.
#include "AICatalogTestData.h"
#include "AIViewsFakeStores.h"
#include "AIViewsHost.h"
#include "QuillonQmlScene.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/AI/TaviAIModelCatalogStore.h"
#include "TaviKit/Design/AI/TaviAIKeychainAPIKey.h"
#include "TaviKit/SystemAccess/TaviKeychainStore.h"
#include "TaviScriptedHttpServer.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace AICatalogTestData;
using Reply = TaviScriptedHttpServer::Reply;

namespace {

const QByteArray kCataloguePath = "/api/v1/ai/models.json";

QByteArray catalogue()
{
    QJsonObject qwen = with(localModel("ollama/qwen3:8b", QJsonObject{{"minRamGb", 6}, {"ollamaTag", "qwen3:8b"}}),
                            "providerId", "ollama");
    qwen = with(with(qwen, "apiModelId", "qwen3-8b"), "displayName", "Qwen3 8B");
    return bytes(document({model("openai/gpt-5-mini"), qwen}, "2026.12.9", 3600));
}

QByteArray ollamaTags(const QJsonArray &models)
{
    return bytes(QJsonObject{{"models", models}});
}

} // namespace

class tst_TaviAISettingsCardEndToEnd : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;

private Q_SLOTS:
    void updateModelListFindsTheLocalModel()
    {
        QTemporaryDir cache;
        TaviScriptedHttpServer catalogueServer;
        TaviScriptedHttpServer ollama;
        QVERIFY(cache.isValid() && catalogueServer.start() && ollama.start());
        catalogueServer.setReply(kCataloguePath, Reply::json(200, catalogue()));
        ollama.setReply("/api/tags", Reply::json(200, ollamaTags({})));
        TaviAIModelRegistry registry(TaviAIModelRegistry::Options{
            .cacheDirectory = cache.path(), .remoteURLOverride = catalogueServer.url(kCataloguePath).toString()});
        TaviAIModelCatalogStore catalog(registry, ollama.url().toString(),
                                        TaviScriptedHttpServer::refusedUrl().toString());

        AIViewsCreditsStore credits;
        // No Secret Service here: this host allows the keychain's unencrypted file form.
        TaviKeychainStore::setFileStoreAllowed(true);
        const TaviAIKeychainAPIKey keychain("com.brimstead.quillon.tests", "openai");
        std::unique_ptr<TaviAIUnifiedSettingsCardModel> model;
        model = std::make_unique<TaviAIUnifiedSettingsCardModel>(
            credits, catalog, TaviAIConfig::make(TaviAIProvider::brimsteadCredits),
            keychain.hostActions([&] { model->setHasSavedAPIKey(keychain.isSaved()); }), QColor(56, 232, 255));
        model->setLanguageOverride(TaviLanguage(TaviLanguage::en));
        QSignalSpy edited(model.get(), &TaviAIUnifiedSettingsCardModel::configEdited);

        {
            QuillonQmlScene scene(aiSettingsHostDocument(), {{"cardModel", QVariant::fromValue(model.get())}},
                                  QSize(592, 2400), QuillonQmlScene::Fit::keepItemSize);
            QVERIFY2(scene.ready(), qPrintable(scene.error()));
            // Shown: the catalogue from the server, nothing running yet.
            QTRY_COMPARE(model->advanced().catalogLine, "2026.12.9 · 5 models · 0 local installed");
            QTRY_VERIFY(!catalog.isSyncing());

            ollama.setReply("/api/tags",
                            Reply::json(200, ollamaTags({QJsonObject{{"name", "qwen3:8b"}, {"size", 5225388164LL}}})));
            QVERIFY(scene.click("advancedSectionHeader"));
            QVERIFY(scene.click("updateModelListButton"));
            QTRY_COMPARE(model->advanced().catalogLine, "2026.12.9 · 5 models · 1 local installed");
            QTRY_VERIFY(!catalog.isSyncing());

            QVERIFY(scene.click("modelListSectionHeader"));
            QVERIFY(scene.click("categoryChip_installed"));
            QVERIFY(scene.settle());
            QCOMPARE(model->modelList().rows.size(), 1);
            QCOMPARE(model->modelList().rows.first().name, "Qwen3 8B");
            QCOMPARE(model->modelList().rows.first().badges.first().text, "Ready on this PC");
            QVERIFY(scene.click("modelRow0"));
            QCOMPARE(edited.last().at(0).value<TaviAIConfig>(),
                     (TaviAIConfig{TaviAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "qwen3:8b"}));
            QVERIFY(scene.settle());
            scene.window().resize(scene.root()->size().toSize());
            QVERIFY(scene.settle());
            scene.saveScreenshot("card-local-model-en");
            scene.window().resize(592, 2400);

            // The own key, kept by the keychain.
            QVERIFY(scene.click("providerSectionHeader"));
            QVERIFY(scene.click("providerTile_openAI"));
            QVERIFY(scene.click("apiKeyField"));
            for (const char c : QByteArray(" sk-live-123 "))
                QTest::keyClick(&scene.window(), c);
            QVERIFY(scene.click("saveKeyButton"));
            QCOMPARE(TaviKeychainStore::load("com.brimstead.quillon.tests", "openai"), std::optional<QString>("sk-live-123"));
            QVERIFY(model->hasSavedAPIKey());
            QCOMPARE(model->provider().feedback, "API key saved.");
            QVERIFY(scene.click("clearKeyButton"));
            QVERIFY(!keychain.isSaved() && !model->hasSavedAPIKey());
            QCOMPARE(model->provider().feedback, "API key removed.");
        }
        model.reset();
    }
};

QTEST_MAIN(tst_TaviAISettingsCardEndToEnd)
#include "tst_TaviAISettingsCardEndToEnd.moc"
