// The catalogue's records: strict decoding that names the failing key path, the JSON they
// write, the bilingual texts and the catalogue shipped among the kit's resources.
#include "AICatalogTestData.h"
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"
#include "TaviKit/AI/TaviAIModelRegistry.h"
#include "TaviKit/AI/TaviAIModelSyncMeta.h"
#include "TaviKit/AI/TaviAIRecordValues.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

using namespace AICatalogTestData;
using Kind = TaviAIDecodingErrorKind;

// Q_DECLARE_METATYPE lets the error kind be a QTest data column. The decoding tests change one
// member of a valid model from the test data helpers, by dotted path, inside a two-model document.
// They then check either the decoded record and its JSON round trip, or the error's kind and
// coding path, which must also appear in what(). failureOf turns a thrown TaviAIDecodingError into
// a value, so data rows can compare it. Further tests cover faults at the document level,
// malformed text, sync metadata decoding and its sorted output, pricing serialization, fallback
// between the Turkish and English sides of localized text, and the catalogue bundled with the kit.
Q_DECLARE_METATYPE(TaviAIDecodingErrorKind)

namespace {

// The error `document` fails with; nothing when it decodes.
std::optional<TaviAIDecodingError> failureOf(const QJsonObject &document)
{
    try {
        TaviAIModelCatalogDocument::decode(bytes(document));
    } catch (const TaviAIDecodingError &error) {
        return error;
    }
    return std::nullopt;
}

// QJsonObject equality ignores key order in the text, so comparing with this parse checks members
// and values only; invalid JSON parses to an empty object.
QJsonObject sortedKeysOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestTaviAIModelRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modelDecoding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value"); // undefined: the member is removed
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("failingPath");

        const QJsonValue removed(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        // A control row: setting status to "active" keeps the model valid. The kind and path
        // columns are read only when a row fails to decode.
        QTest::newRow("valid as built") << "status" << QJsonValue("active") << true << Kind{} << "";
        QTest::newRow("no audioOutput") << "capabilities.audioOutput" << removed << false << Kind::keyNotFound
                                        << "models[0].capabilities.audioOutput";
        QTest::newRow("capability given as 1") << "capabilities.vision" << QJsonValue(1) << false
                                               << Kind::typeMismatch << "models[0].capabilities.vision";
        QTest::newRow("null pricing") << "pricing" << null << true << Kind{} << "";
        QTest::newRow("no performance") << "performance" << removed << true << Kind{} << "";
        QTest::newRow("no aliases") << "aliases" << removed << false << Kind::keyNotFound << "models[0].aliases";
        // A required list that is present but null fails with valueNotFound, while an absent one
        // fails with keyNotFound, as the aliases row shows.
        QTest::newRow("null tags") << "tags" << null << false << Kind::valueNotFound << "models[0].tags";
        QTest::newRow("alias not text") << "aliases.0" << QJsonValue(7) << false << Kind::typeMismatch
                                        << "models[0].aliases[0]";
        QTest::newRow("contextWindow as text") << "contextWindow" << QJsonValue("128000") << false
                                               << Kind::typeMismatch << "models[0].contextWindow";
        // Integer members accept only whole numbers that fit in 64 bits: 2.5 is a fraction, and
        // 9.3e18 is above 2^63−1, about 9.22e18.
        QTest::newRow("2.5 as an integer") << "sortOrder" << QJsonValue(2.5) << false << Kind::typeMismatch
                                           << "models[0].sortOrder";
        QTest::newRow("integer beyond 64 bits") << "contextWindow" << QJsonValue(9.3e18) << false
                                                << Kind::typeMismatch << "models[0].contextWindow";
        QTest::newRow("score as fraction") << "performance.qualityScore" << QJsonValue(7.5) << false
                                           << Kind::typeMismatch << "models[0].performance.qualityScore";
        // A floating-point member accepts a JSON integer; the value is checked below as 1.0.
        QTest::newRow("temperature as integer") << "defaultTemperature" << QJsonValue(1) << true << Kind{} << "";
        // An empty localSpecs object decodes to default specs, so its members are optional; a
        // present member of the wrong type still fails, as the next row shows.
        QTest::newRow("localSpecs {}") << "localSpecs" << QJsonValue(QJsonObject()) << true << Kind{} << "";
        QTest::newRow("minRamGb as text") << "localSpecs" << QJsonValue(QJsonObject{{"minRamGb", "8"}}) << false
                                          << Kind::typeMismatch << "models[0].localSpecs.minRamGb";
        QTest::newRow("pricing without currency") << "pricing.currency" << removed << false << Kind::keyNotFound
                                                  << "models[0].pricing.currency";
        QTest::newRow("summary side missing") << "summary.tr" << removed << false << Kind::keyNotFound
                                              << "models[0].summary.tr";
        // releaseDate is kept as the given text; a year and month with no day is accepted.
        QTest::newRow("release as year and month") << "releaseDate" << QJsonValue("2024-07") << true << Kind{} << "";
        // Unknown keys are ignored at the top of a model and inside nested objects alike.
        QTest::newRow("unknown key") << "futureField" << QJsonValue("x") << true << Kind{} << "";
        QTest::newRow("unknown nested key") << "capabilities.telepathy" << QJsonValue(true) << true << Kind{} << "";
        QTest::newRow("modalities not an object") << "modalities" << QJsonValue(QJsonArray{}) << false
                                                  << Kind::typeMismatch << "models[0].modalities";
    }
    void modelDecoding()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QFETCH(Kind, kind);
        QFETCH(QString, failingPath);

        // The changed model is put first, so every failing path names models[0]; the second,
        // untouched model must also decode.
        const QJsonObject changed = with(model("openai/gpt-4o-mini"), path, value);
        const QJsonObject doc = document(QJsonArray{changed, model("openai/gpt-4o")});
        const std::optional<TaviAIDecodingError> failure = failureOf(doc);
        if (!decodes) {
            QVERIFY(failure);
            QCOMPARE(failure->kind(), kind);
            QCOMPARE(failure->codingPath(), failingPath);
            QVERIFY(QByteArray(failure->what()).contains(failingPath.toUtf8()));
            return;
        }
        QVERIFY2(!failure, failure ? failure->what() : "");
        const TaviAIModelCatalogDocument decoded = TaviAIModelCatalogDocument::decode(bytes(doc));
        QCOMPARE(decoded.models.size(), 2);
        const TaviAIModelSpec &first = decoded.models.first();
        if (path == "pricing")
            QVERIFY(!first.pricing);
        if (path == "defaultTemperature")
            QCOMPARE(first.defaultTemperature, 1.0);
        if (path == "localSpecs") {
            QVERIFY(first.localSpecs);
            QCOMPARE(*first.localSpecs, TaviAILocalModelSpecs{});
        }
        if (path == "releaseDate")
            QCOMPARE(first.releaseDate, std::optional<QString>("2024-07"));
        // What decodes writes itself back and decodes to the same record.
        const TaviAIModelSpec again = TaviAIModelSpec::fromJson(TaviAIJsonDecoder(first.toJsonObject()));
        QCOMPARE(again, first);
        QVERIFY(!first.toJsonObject().contains("futureField"));
    }

    void documentFaults_data()
    {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QString>("failingPath");
        const QJsonObject base = document(QJsonArray{model("openai/gpt-4o-mini")});
        // Each row starts from a fresh copy of base's providers, so an earlier row's change does
        // not carry over; index 1 relies on document() building at least two providers.
        QJsonArray providers = base["providers"].toArray();
        providers[1] = with(providers[1].toObject(), "requiresApiKey", "yes");
        QTest::newRow("requiresApiKey as text") << with(base, "providers", providers) << "providers[1].requiresApiKey";
        providers = base["providers"].toArray();
        providers[0] = with(providers[0].toObject(), "docsUrl", QJsonValue::Null);
        QTest::newRow("null docsUrl") << with(base, "providers", providers) << "providers[0].docsUrl";
        QTest::newRow("ttl as text") << with(base, "ttlSeconds", "3600") << "ttlSeconds";
        QTest::newRow("models missing") << with(base, "models", QJsonValue::Undefined) << "models";
        // A non-object entry is reported at its own index, models[1], after the valid first model.
        QTest::newRow("model not an object") << with(base, "models", QJsonArray{model("a/b"), 3}) << "models[1]";
    }
    void documentFaults()
    {
        QFETCH(QJsonObject, doc);
        QFETCH(QString, failingPath);
        const std::optional<TaviAIDecodingError> failure = failureOf(doc);
        QVERIFY(failure);
        QCOMPARE(failure->codingPath(), failingPath);
    }

    void documentShapes()
    {
        // Not JSON, or not an object at the top.
        for (const QByteArray &text : {QByteArray("{\"schemaVersion\":"), QByteArray("[]"), QByteArray()}) {
            try {
                TaviAIModelCatalogDocument::decode(text);
                // Reached only if decode returns instead of throwing.
                QFAIL("decoded");
            } catch (const TaviAIDecodingError &error) {
                QCOMPARE(error.kind(), Kind::dataCorrupted);
                QCOMPARE(error.codingPath(), QString());
            }
        }
        // Empty lists decode; two models with one id decode, and the first is found.
        const TaviAIModelCatalogDocument empty =
            TaviAIModelCatalogDocument::decode(bytes(with(document({}), "providers", QJsonArray{})));
        QVERIFY(empty.models.isEmpty() && empty.providers.isEmpty());
        QJsonObject second = model("openai/twin");
        second["displayName"] = "Second twin";
        const TaviAIModelCatalogDocument twins =
            TaviAIModelCatalogDocument::decode(bytes(document({model("openai/twin"), second})));
        QCOMPARE(twins.models.size(), 2);
        // With duplicate ids, lookup returns the first model, whose name comes from the helper and
        // not "Second twin".
        QCOMPARE(twins.model("openai/twin")->displayName, QStringLiteral("Model openai/twin"));
    }

    void syncMetaDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        const QJsonObject meta{{"sourceUrl", "https://brimstead.com/api/v1/ai/models.json"}, {"origin", "remote"}};
        QTest::newRow("localCache") << bytes(with(meta, "origin", "localCache")) << true;
        // Origin values are matched by exact case: "localcache" is rejected at the path "origin",
        // and fromRaw below rejects "LocalCache" too.
        QTest::newRow("localcache") << bytes(with(meta, "origin", "localcache")) << false;
        QTest::newRow("origin missing") << bytes(with(meta, "origin", QJsonValue::Undefined)) << false;
        QTest::newRow("sourceUrl missing") << bytes(with(meta, "sourceUrl", QJsonValue::Undefined)) << false;
        QTest::newRow("etag null") << bytes(with(meta, "etag", QJsonValue::Null)) << true;
        QTest::newRow("etag a number") << bytes(with(meta, "etag", 5)) << false;
    }
    void syncMetaDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        try {
            const TaviAIModelSyncMeta meta = TaviAIModelSyncMeta::decode(json);
            QVERIFY(decodes);
            // Every row that decodes has no etag, including the row with etag given as null.
            QVERIFY(!meta.etag);
        } catch (const TaviAIDecodingError &error) {
            QVERIFY2(!decodes, error.what());
            if (json.contains("localcache"))
                QCOMPARE(error.codingPath(), QStringLiteral("origin"));
        }
        // These fromRaw checks do not depend on the row and run for each one.
        QCOMPARE(TaviAICatalogOrigin::fromRaw("localCache"), std::optional(TaviAICatalogOrigin(TaviAICatalogOrigin::localCache)));
        QVERIFY(!TaviAICatalogOrigin::fromRaw("LocalCache"));
    }

    void syncMetaWritesPresentKeysSorted()
    {
        const TaviAIModelSyncMeta meta{.sourceUrl = "https://brimstead.com/api/v1/ai/models.json",
                                       .catalogVersion = "2025.1",
                                       .origin = TaviAICatalogOrigin::bundled};
        // The expected text shows the written form: sorted keys, four-space indent, a trailing
        // newline, and optional members such as etag omitted when unset.
        QCOMPARE(*meta.toJson(), QByteArray("{\n"
                                           "    \"catalogVersion\": \"2025.1\",\n"
                                           "    \"origin\": \"bundled\",\n"
                                           "    \"sourceUrl\": \"https://brimstead.com/api/v1/ai/models.json\"\n"
                                           "}\n"));
        TaviAIModelSyncMeta full = meta;
        full.etag = "\"e1\"";
        full.lastSyncedAt = "2025-01-01T00:00:00Z";
        full.lastCheckedAt = "2025-01-02T00:00:00Z";
        const QByteArray text = *full.toJson();
        const QList<QByteArray> keys = {"catalogVersion", "etag", "lastCheckedAt", "lastSyncedAt", "origin", "sourceUrl"};
        // Each key must appear after the one before it, which proves alphabetical order; starting
        // at -1 also fails a key that is missing, since indexOf then returns -1.
        qsizetype previous = -1;
        for (const QByteArray &key : keys) {
            const qsizetype at = text.indexOf("\"" + key + "\"");
            QVERIFY2(at > previous, key.constData());
            previous = at;
        }
        // The written text decodes back to the same metadata, all six members included.
        QCOMPARE(TaviAIModelSyncMeta::decode(text), full);
    }

    void pricingWritesOnlyItsMembers()
    {
        const TaviAIModelPricing pricing{.currency = "USD", .inputPer1M = 0.5, .freeTierAvailable = true};
        const QJsonObject object = pricing.toJsonObject();
        // QJsonObject::keys is sorted; only currency, inputPer1M and freeTierAvailable were set,
        // so unset prices are not written.
        QCOMPARE(object.keys(), (QStringList{"currency", "freeTierAvailable", "inputPer1M"}));
        QCOMPARE(object, sortedKeysOf(R"({"currency":"USD","inputPer1M":0.5,"freeTierAvailable":true})"));
        // A number JSON cannot carry makes the text unwritable rather than "null".
        const TaviAIModelPricing broken{.currency = "USD", .inputPer1M = std::numeric_limits<double>::quiet_NaN()};
        // serialize returns an empty optional for the NaN and a value for the valid pricing.
        QVERIFY(!TaviAIRecordValues::serialize(broken.toJsonObject()));
        QVERIFY(TaviAIRecordValues::serialize(pricing.toJsonObject()));
    }

    void localizedResolution_data()
    {
        QTest::addColumn<QString>("tr");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("turkish");
        QTest::addColumn<QString>("others");
        // Columns give the input sides and the expected result. Turkish uses the tr side unless it
        // is empty, then en; every other language uses en unless it is empty, then tr. A single
        // space counts as text.
        QTest::newRow("both") << "Merhaba" << "Hello" << "Merhaba" << "Hello";
        QTest::newRow("empty Turkish") << "" << "Hello" << "Hello" << "Hello";
        QTest::newRow("empty English") << "Merhaba" << "" << "Merhaba" << "Merhaba";
        QTest::newRow("both empty") << "" << "" << "" << "";
        QTest::newRow("spaces are text") << " " << "Hello" << " " << "Hello";
    }
    void localizedResolution()
    {
        QFETCH(QString, tr);
        QFETCH(QString, en);
        QFETCH(QString, turkish);
        QFETCH(QString, others);
        const TaviAILocalizedText text{tr, en};
        QCOMPARE(text.resolved(TaviLanguage::tr), turkish);
        QCOMPARE(text.resolved(TaviLanguage::en), others);
        QCOMPARE(text.resolved(TaviLanguage::de), others);
        // Empty text maps to an empty list, so lists follow the same fallback as text; ja, like
        // de, resolves to the non-Turkish side.
        const auto listOf = [](const QString &s) { return s.isEmpty() ? QStringList() : QStringList{s, s}; };
        const TaviAILocalizedList list{listOf(tr), listOf(en)};
        QCOMPARE(list.resolved(TaviLanguage::tr), listOf(turkish));
        QCOMPARE(list.resolved(TaviLanguage::ja), listOf(others));
    }

    void shippedCatalogueDecodes()
    {
        // The bundled path must be non-empty and must open as a file.
        const QString path = TaviAIModelRegistry::defaultBundledCatalogPath();
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TaviAIModelCatalogDocument shipped = TaviAIModelCatalogDocument::decode(file.readAll());
        QVERIFY(!shipped.models.isEmpty());
        QCOMPARE(shipped.source, TaviAIModelRegistry::defaultCatalogURL());
        // Each provider named here must be listed in the bundled catalogue.
        for (const char *id : {"ollama", "lmstudio", "openai", "brimstead"})
            QVERIFY2(shipped.provider(id), id);
        bool cloud = false;
        bool local = false;
        // Every model must name a listed provider, and every local model must carry localSpecs;
        // the catalogue needs at least one cloud model and one local model.
        for (const TaviAIModelSpec &model : shipped.models) {
            QVERIFY2(shipped.provider(model.providerId), qPrintable(model.id));
            cloud |= !model.isLocal();
            if (model.isLocal()) {
                local = true;
                QVERIFY2(model.localSpecs, qPrintable(model.id));
            }
        }
        QVERIFY(cloud && local);
        // The chat providers' default models are in it.
        QVERIFY(shipped.model("llama3.2"));
        QVERIFY(shipped.model("gpt-4o-mini"));
        QVERIFY(shipped.model("brimstead-auto"));
        // The fallback the registry loads must equal this direct decode of the bundled file.
        QCOMPARE(TaviAIModelRegistry::loadBundledFallback(), shipped);
    }
};

QTEST_GUILESS_MAIN(TestTaviAIModelRecords)
#include "tst_TaviAIModelRecords.moc"
