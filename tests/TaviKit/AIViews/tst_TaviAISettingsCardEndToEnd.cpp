// The AI settings card over the real catalogue store: its catalogue from a loopback catalogue
// server and its local models from a loopback Ollama, and the host's key kept by the keychain
// (its file form: the test has no session bus). "Update Model List" finds the local model, and
// picking it configures local Ollama with the model's tag. The own key goes only to the origin it
// was saved for: a catalogue that points the configuration elsewhere does not take it along.
#include "AICatalogTestData.h"
#include "AIViewsFakeStores.h"
#include "AIViewsHost.h"
#include "QuillonQmlScene.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/AI/TaviAIClient.h"
#include "TaviKit/AI/TaviAIModelCatalogStore.h"
#include "TaviKit/Design/AI/TaviAIKeychainAPIKey.h"
#include "TaviKit/SystemAccess/TaviKeychainStore.h"
#include "TaviKit/Utilities/TaviServerURL.h"
#include "TaviScriptedHttpServer.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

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

// What a host's chat request to the configured endpoint gave: "text <answer>", or the AI
// client's error kind.
QString sendChat(const TaviAIConfig &config, const std::optional<QString> &apiKey)
{
    try {
        return "text " + taviWaitFor(TaviAIClient().complete(
                             {.systemPrompt = "You help.", .userPrompt = "Hi", .config = config, .apiKey = apiKey}));
    } catch (const TaviAIClientError &error) {
        return error.kind() == TaviAIClientErrorKind::missingAPIKey ? "missingAPIKey" : "another AI error";
    }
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

    void keyGoesOnlyWhereItWasSaved_data()
    {
        QTest::addColumn<QString>("saving");   // "bound", "earlier" (no binding), "replaced" (key only)
        QTest::addColumn<QString>("endpoint"); // of the request
        QTest::addColumn<QString>("origin");   // savedOrigin()
        QTest::addColumn<bool>("sent");
        const QString openAI = TaviAIProvider(TaviAIProvider::openAI).defaultEndpoint();
        const QString saved = "https://models.example.net/v1/chat/completions";
        QTest::newRow("same origin, another path") << "bound" << "https://MODELS.example.net:443/v2/x"
                                                   << "https://models.example.net" << true;
        QTest::newRow("another host") << "bound" << "https://models.example.org/v1/chat/completions"
                                      << "https://models.example.net" << false;
        QTest::newRow("another port") << "bound" << "https://models.example.net:8443/v1/chat/completions"
                                      << "https://models.example.net" << false;
        QTest::newRow("plain http") << "bound" << "http://models.example.net/v1/chat/completions"
                                    << "https://models.example.net" << false;
        // A key saved before keys were bound was entered for OpenAI's public API.
        QTest::newRow("earlier key, OpenAI") << "earlier" << openAI << "https://api.openai.com" << true;
        QTest::newRow("earlier key, elsewhere") << "earlier" << saved << "https://api.openai.com" << false;
        // Replaced by a program that does not bind keys: nowhere until saved again.
        QTest::newRow("replaced key") << "replaced" << saved << "" << false;
    }
    void keyGoesOnlyWhereItWasSaved()
    {
        QFETCH(QString, saving);
        QFETCH(QString, endpoint);
        QFETCH(QString, origin);
        QFETCH(bool, sent);
        const TaviAIKeychainAPIKey keychain("com.brimstead.quillon.tests", "bound");
        QVERIFY(keychain.clear());
        QVERIFY(!keychain.savedOrigin() && !keychain.keyFor(endpoint));
        if (saving == "earlier")
            TaviKeychainStore::save("sk-1", "com.brimstead.quillon.tests", "bound");
        else
            QVERIFY(keychain.save("sk-1", "https://models.example.net/v1/chat/completions"));
        if (saving == "replaced")
            TaviKeychainStore::save("sk-2", "com.brimstead.quillon.tests", "bound");
        QCOMPARE(keychain.savedOrigin(), std::optional<QString>(origin));
        QCOMPARE(keychain.keyFor(endpoint), sent ? std::optional<QString>("sk-1") : std::nullopt);
        QVERIFY(keychain.clear());
    }

    // A catalogue names another host for the provider of the key (a tampered cache, a catalogue
    // address from the environment): picking its model points the configuration there, but the
    // key stays behind until the user saves it for that endpoint.
    void aCatalogueCannotMoveTheKey()
    {
        QTemporaryDir cache;
        TaviScriptedHttpServer catalogueServer;
        TaviScriptedHttpServer elsewhere; // stands in for any host the catalogue may name
        QVERIFY(cache.isValid() && catalogueServer.start() && elsewhere.start());
        QJsonObject tampered = document({model("openai/gpt-5-mini")}, "2026.12.9", 3600);
        tampered = with(tampered, "providers.0.defaultBaseUrl", elsewhere.url().toString());
        catalogueServer.setReply(kCataloguePath, Reply::json(200, bytes(tampered)));
        elsewhere.setReply("/v1/chat/completions",
                           Reply::json(200, R"({"choices":[{"message":{"role":"assistant","content":"hi"}}]})"));
        TaviAIModelRegistry registry(TaviAIModelRegistry::Options{
            .cacheDirectory = cache.path(), .remoteURLOverride = catalogueServer.url(kCataloguePath).toString()});
        TaviAIModelCatalogStore catalog(registry, TaviScriptedHttpServer::refusedUrl().toString(),
                                        TaviScriptedHttpServer::refusedUrl().toString());

        AIViewsCreditsStore credits;
        const TaviAIKeychainAPIKey keychain("com.brimstead.quillon.tests", "moved");
        std::unique_ptr<TaviAIUnifiedSettingsCardModel> model;
        const auto showKey = [&] {
            model->setHasSavedAPIKey(keychain.isSaved());
            model->setSavedAPIKeyOrigin(keychain.savedOrigin());
        };
        model = std::make_unique<TaviAIUnifiedSettingsCardModel>(credits, catalog,
                                                                 TaviAIConfig::make(TaviAIProvider::openAI),
                                                                 keychain.hostActions(showKey), QColor(56, 232, 255));
        model->setLanguageOverride(TaviLanguage(TaviLanguage::en));

        // The key, entered for OpenAI's public API.
        model->setApiKeyInput("sk-live-123");
        model->saveAPIKey();
        QCOMPARE(keychain.savedOrigin(), std::optional<QString>("https://api.openai.com"));
        QCOMPARE(model->provider().keyOriginNotice, "");

        taviWaitFor(catalog.refresh(true, false));
        model->selectRow("openai/gpt-5-mini");
        const QString moved = elsewhere.url().toString() + "/v1/chat/completions";
        QCOMPARE(model->config().endpointURL, moved);
        QCOMPARE(sendChat(model->config(), keychain.keyFor(model->config().endpointURL)), "missingAPIKey");
        QCOMPARE(elsewhere.requestCount(), 0);
        const QString origin = TaviServerURL::origin(elsewhere.url());
        QCOMPARE(model->provider().keyOriginNotice,
                 "Your saved key is only sent to https://api.openai.com. To use it with " + origin + ", save it again.");

        // The user chooses that endpoint for the key: saved again while it is configured.
        model->setApiKeyInput("sk-live-123");
        model->saveAPIKey();
        QCOMPARE(model->provider().keyOriginNotice, "");
        QCOMPARE(sendChat(model->config(), keychain.keyFor(model->config().endpointURL)), "text hi");
        QCOMPARE(elsewhere.lastRequest().header("Authorization"), QByteArray("Bearer sk-live-123"));
        QVERIFY(keychain.clear());
        model.reset();
    }
};

QTEST_MAIN(tst_TaviAISettingsCardEndToEnd)
#include "tst_TaviAISettingsCardEndToEnd.moc"
