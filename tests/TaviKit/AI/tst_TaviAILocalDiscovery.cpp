// Local model discovery against two loopback model servers on ephemeral ports, one speaking
// Ollama's model list and one LM Studio's.
#include "AICatalogTestData.h"
#include "QuillonTestEnvironment.h"
#include "TaviScriptedHttpServer.h"
#include "TaviKit/AI/TaviAIModelRegistry.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace AICatalogTestData;
using Reply = TaviScriptedHttpServer::Reply;

namespace {

// A catalogue that knows "ollama/llama3.2" by id and "qwen2.5-coder" only as an alias of
// "ollama/qwen2.5-coder:7b", and one LM Studio model.
QByteArray localCatalogue()
{
    QJsonObject llama = with(localModel("ollama/llama3.2"), "displayName", "Llama 3.2 3B");
    llama["aliases"] = QJsonArray{};
    QJsonObject coder = with(localModel("ollama/qwen2.5-coder:7b"), "displayName", "Qwen2.5 Coder 7B");
    coder["aliases"] = QJsonArray{"qwen2.5-coder"};
    QJsonObject lm = with(localModel("lmstudio/qwen2.5-7b-instruct"), "displayName", "Qwen2.5 7B Instruct");
    return bytes(document({llama, coder, lm}));
}

QByteArray ollamaTags(const QJsonArray &models)
{
    return bytes(QJsonObject{{"models", models}});
}

QByteArray lmStudioModels(const QJsonArray &data)
{
    return bytes(QJsonObject{{"object", "list"}, {"data", data}});
}

struct Fixture
{
    QuillonTestEnvironment env;
    QTemporaryDir cache;
    TaviScriptedHttpServer ollama;
    TaviScriptedHttpServer lmStudio;
    std::unique_ptr<TaviAIModelRegistry> registry;

    bool start()
    {
        if (!ollama.start() || !lmStudio.start() || !cache.isValid())
            return false;
        QFile models(cache.filePath("models.json"));
        if (!models.open(QIODevice::WriteOnly) || models.write(localCatalogue()) < 0)
            return false;
        models.close();
        registry = std::make_unique<TaviAIModelRegistry>(TaviAIModelRegistry::Options{
            .cacheDirectory = cache.path(), .bundledCatalog = [] { return QString(); }});
        return true;
    }
    QString ollamaBase() const { return ollama.url().toString(); }
    QString lmStudioBase() const { return lmStudio.url("/v1").toString(); }

    QList<TaviAIDiscoveredLocalModel> discover(const QString &ollamaBase, const QString &lmStudioBase)
    {
        return taviWaitFor(registry->discoverLocalModels(ollamaBase, lmStudioBase));
    }
    QList<TaviAIDiscoveredLocalModel> discover() { return discover(ollamaBase(), lmStudioBase()); }
};

QStringList idsOf(const QList<TaviAIDiscoveredLocalModel> &models)
{
    QStringList ids;
    for (const TaviAIDiscoveredLocalModel &model : models)
        ids << model.id;
    return ids;
}

} // namespace

class TestTaviAILocalDiscovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesMatchTheCatalogue()
    {
        Fixture f;
        QVERIFY(f.start());
        f.ollama.setReply("/api/tags", Reply::json(200, ollamaTags({
            QJsonObject{{"name", "llama3.2"}, {"size", 2019393189}, {"digest", "a80c4f17acd5"}},
            QJsonObject{{"name", "qwen2.5-coder"}, {"size", 4683087332.0}},
            QJsonObject{{"name", "mistral"}},
        })));
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({
            QJsonObject{{"id", "qwen2.5-7b-instruct"}, {"object", "model"}},
            QJsonObject{{"id", "llama3.2"}},
            QJsonObject{{"id", "phi-4"}},
        })));
        const QList<TaviAIDiscoveredLocalModel> found = f.discover();
        QCOMPARE(idsOf(found), (QStringList{"ollama/llama3.2", "ollama/qwen2.5-coder", "ollama/mistral",
                                            "lmstudio/qwen2.5-7b-instruct", "lmstudio/llama3.2", "lmstudio/phi-4"}));

        const TaviAIModelCatalogDocument catalog = f.registry->loadCurrent().document;
        // Matched by the prefixed id.
        QCOMPARE(found[0].displayName, QStringLiteral("Llama 3.2 3B"));
        QCOMPARE(found[0].catalogMatch, catalog.model("ollama/llama3.2"));
        QCOMPARE(found[0].providerId, QStringLiteral("ollama"));
        QCOMPARE(found[0].apiModelId, QStringLiteral("llama3.2"));
        QCOMPARE(found[0].sizeBytes, std::optional<qint64>(2019393189));
        // Matched by the bare name (an alias), not the prefixed one.
        QCOMPARE(found[1].displayName, QStringLiteral("Qwen2.5 Coder 7B"));
        QCOMPARE(found[1].catalogMatch->id, QStringLiteral("ollama/qwen2.5-coder:7b"));
        QCOMPARE(found[1].sizeBytes, std::optional<qint64>(4683087332));
        // Unknown to the catalogue.
        QCOMPARE(found[2].displayName, QStringLiteral("mistral (Ollama)"));
        QVERIFY(!found[2].catalogMatch);
        QVERIFY(!found[2].sizeBytes);
        // LM Studio: the prefixed id, then the bare id; never a size.
        QCOMPARE(found[3].displayName, QStringLiteral("Qwen2.5 7B Instruct"));
        QCOMPARE(found[3].providerId, QStringLiteral("lmstudio"));
        QCOMPARE(found[4].displayName, QStringLiteral("Llama 3.2 3B")); // listed once per server
        QCOMPARE(found[4].catalogMatch, found[0].catalogMatch);
        QCOMPARE(found[5].displayName, QStringLiteral("phi-4 (LM Studio)"));
        for (qsizetype i = 3; i < found.size(); ++i)
            QVERIFY(!found[i].sizeBytes);
        QCOMPARE(f.ollama.lastRequest("/api/tags").method, QByteArray("GET"));
    }

    void baseURLsWithTrailingSlashes()
    {
        Fixture f;
        QVERIFY(f.start());
        f.ollama.setReply("/api/tags", Reply::json(200, ollamaTags({QJsonObject{{"name", "llama3.2"}}})));
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        const auto plain = f.discover();
        const auto slashed = f.discover(f.ollamaBase() + "/", f.lmStudioBase() + "//");
        QCOMPARE(slashed, plain);
        QCOMPARE(idsOf(plain), (QStringList{"ollama/llama3.2", "lmstudio/phi-4"}));
        QCOMPARE(f.ollama.requestCount("/api/tags"), 2);
        QCOMPARE(f.lmStudio.requestCount("/v1/models"), 2);
    }

    void oddSizesAndNames_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::newRow("no size") << QJsonObject{{"name", "a"}} << true << std::optional<qint64>();
        QTest::newRow("size as text") << QJsonObject{{"name", "a"}, {"size", "4 GB"}} << true << std::optional<qint64>();
        QTest::newRow("size null") << QJsonObject{{"name", "a"}, {"size", QJsonValue::Null}} << true
                                   << std::optional<qint64>();
        QTest::newRow("size beyond 64 bits") << QJsonObject{{"name", "a"}, {"size", 1e30}} << true
                                             << std::optional<qint64>();
        QTest::newRow("largest size") << QJsonObject{{"name", "a"}, {"size", QJsonValue(qint64(9223372036854775807))}}
                                      << true << std::optional<qint64>(9223372036854775807);
        QTest::newRow("fraction cut") << QJsonObject{{"name", "a"}, {"size", 2.75}} << true << std::optional<qint64>(2);
        QTest::newRow("negative size") << QJsonObject{{"name", "a"}, {"size", -5}} << true << std::optional<qint64>(-5);
        QTest::newRow("empty name") << QJsonObject{{"name", ""}, {"size", 1}} << false << std::optional<qint64>();
        QTest::newRow("name not text") << QJsonObject{{"name", 42}} << false << std::optional<qint64>();
        QTest::newRow("no name") << QJsonObject{{"model", "a"}} << false << std::optional<qint64>();
    }
    void oddSizesAndNames()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(bool, listed);
        QFETCH(std::optional<qint64>, size);
        Fixture f;
        QVERIFY(f.start());
        f.ollama.setReply("/api/tags", Reply::json(200, ollamaTags({entry, QJsonObject{{"name", "last"}}})));
        QJsonObject lmEntry = entry;
        if (lmEntry.contains("name"))
            lmEntry["id"] = lmEntry.take("name");
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({lmEntry})));
        const auto found = f.discover();
        if (!listed) {
            QCOMPARE(idsOf(found), QStringList{"ollama/last"});
            return;
        }
        QCOMPARE(idsOf(found), (QStringList{"ollama/a", "ollama/last", "lmstudio/a"}));
        QCOMPARE(found.first().sizeBytes, size);
        QVERIFY(!found.last().sizeBytes);
    }

    void unexpectedAnswersGiveNothing_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("garbage") << Reply::json(200, "<html>Ollama is running</html>");
        QTest::newRow("top-level array") << Reply::json(200, "[{\"name\":\"a\"}]");
        QTest::newRow("list not an array") << Reply::json(200, "{\"models\":{\"name\":\"a\"},\"data\":{\"id\":\"a\"}}");
        QTest::newRow("an entry not an object")
            << Reply::json(200, "{\"models\":[{\"name\":\"a\"},\"b\"],\"data\":[{\"id\":\"a\"},7]}");
        QTest::newRow("500 with a good body")
            << Reply::json(500, "{\"models\":[{\"name\":\"a\"}],\"data\":[{\"id\":\"a\"}]}");
        QTest::newRow("not HTTP") << Reply::notHttp();
    }
    void unexpectedAnswersGiveNothing()
    {
        QFETCH(Reply, reply);
        Fixture f;
        QVERIFY(f.start());
        f.ollama.setReply("/api/tags", reply);
        f.lmStudio.setReply("/v1/models", reply);
        QCOMPARE(f.discover(), QList<TaviAIDiscoveredLocalModel>());
        QVERIFY(f.ollama.requestCount("/api/tags") > 0);
        QVERIFY(f.lmStudio.requestCount("/v1/models") > 0);
    }

    void silentOllamaStillListsLMStudio()
    {
        Fixture f;
        QVERIFY(f.start());
        f.ollama.setReply("/api/tags", Reply::silence());
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        // The default bound: the Ollama request is given up after about 1.4 s.
        QCOMPARE(idsOf(f.discover()), QStringList{"lmstudio/phi-4"});
        QCOMPARE(f.ollama.requestCount("/api/tags"), 1);
    }

    void serversAreAskedOneAfterTheOther()
    {
        Fixture f;
        QVERIFY(f.start());
        Reply held = Reply::json(200, ollamaTags({QJsonObject{{"name", "llama3.2"}}}));
        held.held = true;
        f.ollama.setReply("/api/tags", held);
        f.lmStudio.setReply("/v1/models", Reply::json(200, lmStudioModels({QJsonObject{{"id", "phi-4"}}})));
        QSignalSpy ollamaAnswered(&f.ollama, &TaviScriptedHttpServer::replySent);
        bool askedAfterOllamaAnswered = false;
        connect(&f.lmStudio, &TaviScriptedHttpServer::requestReceived, this,
                [&] { askedAfterOllamaAnswered = ollamaAnswered.count() > 0; });
        QCoro::Task<QList<TaviAIDiscoveredLocalModel>> pending =
            f.registry->discoverLocalModels(f.ollamaBase(), f.lmStudioBase());
        QTRY_COMPARE(f.ollama.requestCount("/api/tags"), 1);
        f.ollama.release();
        QCOMPARE(idsOf(taviWaitFor(std::move(pending))), (QStringList{"ollama/llama3.2", "lmstudio/phi-4"}));
        QVERIFY(askedAfterOllamaAnswered);
    }

    void refusedOrInvalidServersGiveNothing()
    {
        Fixture f;
        QVERIFY(f.start());
        const QString refused = TaviScriptedHttpServer::refusedUrl().toString();
        QCOMPARE(f.discover(refused, refused + "/v1"), QList<TaviAIDiscoveredLocalModel>());
        QCOMPARE(f.discover("not a url", "::"), QList<TaviAIDiscoveredLocalModel>());
        QCOMPARE(f.ollama.requestCount() + f.lmStudio.requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTaviAILocalDiscovery)
#include "tst_TaviAILocalDiscovery.moc"
