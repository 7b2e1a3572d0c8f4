// Lookups, filters, derived values, equality and hashing of the catalogue's records.
#include "AICatalogTestData.h"
#include "TaviKit/AI/TaviAIDiscoveredLocalModel.h"
#include "TaviKit/AI/TaviAIModelCatalogDocument.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

using namespace AICatalogTestData;

namespace {

// Decodes a single model object directly, without wrapping it in a document.
TaviAIModelSpec decodeModel(const QJsonObject &object)
{
    return TaviAIModelSpec::fromJson(TaviAIJsonDecoder(object));
}

// Goes through the full path: wrapped in a document, encoded to bytes, then decoded. Lookups
// therefore run on what the decoder produced.
TaviAIModelCatalogDocument decodeDocument(const QJsonArray &models)
{
    return TaviAIModelCatalogDocument::decode(bytes(document(models)));
}

// "é" as one letter and as "e" with a combining acute accent.
const QString kComposed = QStringLiteral("caf\u00e9");
// The same visible word in two Unicode normalisation forms. The rows below expect the catalogue to
// treat them as one text.
const QString kDecomposed = QStringLiteral("cafe\u0301");

} // namespace

class TestTaviAICatalogQueries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void providerLookup()
    {
        const TaviAIModelCatalogDocument catalog = decodeDocument({model("openai/a")});
        // Provider lookup ignores letter case, but not a leading space. An empty id finds nothing.
        QCOMPARE(catalog.provider("OPENAI")->id, QStringLiteral("openai"));
        QCOMPARE(catalog.provider("Ollama")->id, QStringLiteral("ollama"));
        QVERIFY(!catalog.provider(" openai"));
        QVERIFY(!catalog.provider(""));
    }

    void modelLookup_data()
    {
        QTest::addColumn<QString>("query");
        // An empty expected name means the lookup must return no model.
        QTest::addColumn<QString>("found"); // display name; empty: nothing

        QTest::newRow("id") << "openai/gpt-4o-mini" << "Mini";
        QTest::newRow("upper-case id") << "OPENAI/GPT-4O-MINI" << "Mini";
        QTest::newRow("leading space, line break") << " \n openai/gpt-4o-mini\t" << "Mini";
        QTest::newRow("api model id") << "gpt-4o-mini" << "Mini";
        QTest::newRow("alias, upper case and spaces") << "  MINI-LATEST " << "Mini";
        // "shared" is an alias of the first model and also the id of a later one. Expecting "Mini"
        // means models are searched in order, and the first model matching by any key wins.
        QTest::newRow("earlier alias beats later id") << "shared" << "Mini";
        QTest::newRow("later model by id") << "openai/big" << "Big";
        QTest::newRow("only blanks") << " \n\t " << "";
        QTest::newRow("empty") << "" << "";
        // The stored id is "spaced " with a trailing space. Its apiModelId is changed and its
        // aliases are cleared, so only the id could match. Neither "spaced" nor "spaced " finds
        // it.
        QTest::newRow("id with a trailing space typed without") << "spaced" << "";
        QTest::newRow("id with a trailing space typed with it") << "spaced " << "";
        // The query is in decomposed form while the model's id is composed, yet the lookup still
        // finds "Cafe".
        QTest::newRow("decomposed letters") << kDecomposed << "Cafe";
        QTest::newRow("unknown") << "openai/gpt-5" << "";
    }
    void modelLookup()
    {
        QFETCH(QString, query);
        QFETCH(QString, found);
        // These become mini's only aliases. The models without cleared aliases keep the default
        // "<last part>-alias" from model().
        QJsonObject mini = with(model("openai/gpt-4o-mini"), "aliases", QJsonArray{"mini-latest", "shared"});
        mini["displayName"] = "Mini";
        QJsonObject big = with(model("openai/big"), "displayName", "Big");
        QJsonObject shared = with(model("shared"), "displayName", "Shared");
        QJsonObject spaced = with(with(model("spaced "), "apiModelId", "other"), "aliases", QJsonArray{});
        QJsonObject cafe = with(with(model(kComposed), "displayName", "Cafe"), "aliases", QJsonArray{});
        const TaviAIModelCatalogDocument catalog = decodeDocument({mini, big, shared, spaced, cafe});
        const std::optional<TaviAIModelSpec> model = catalog.model(query);
        QCOMPARE(model ? model->displayName : QString(), found);
    }

    void filters()
    {
        // Three models: local has recommendedFor ["Offline"]; vision has vision on and tool
        // calling off; plain belongs to provider "Other" and recommends nothing.
        QJsonObject local = localModel("ollama/llama3.2");
        local["recommendedFor"] = QJsonArray{"Offline"};
        QJsonObject vision = with(model("openai/vision"), "capabilities.vision", true);
        vision = with(vision, "capabilities.toolCalling", false);
        QJsonObject plain = with(model("other/plain", "Other"), "recommendedFor", QJsonArray{});
        const TaviAIModelCatalogDocument catalog = decodeDocument({local, vision, plain});
        const auto ids = [&](const TaviAIModelCatalogDocument::ModelFilter &filter) {
            QStringList out;
            for (const TaviAIModelSpec &model : catalog.modelsMatching(filter))
                out << model.id;
            return out;
        };
        const QStringList all{"ollama/llama3.2", "openai/vision", "other/plain"};
        // Empty strings in the filter count as no filter at all.
        QCOMPARE(ids({}), all);
        QCOMPARE(ids({.providerId = "", .deployment = "", .recommendedFor = ""}), all);
        QCOMPARE(ids({.providerId = "OPENAI"}), QStringList{"openai/vision"});
        // plain's provider is stored as "Other", so "other" matching it shows provider ids are
        // compared without regard to letter case.
        QCOMPARE(ids({.providerId = "other"}), QStringList{"other/plain"});
        QCOMPARE(ids({.deployment = "LOCAL"}), QStringList{"ollama/llama3.2"});
        QCOMPARE(ids({.recommendedFor = "Offline"}), QStringList{"ollama/llama3.2"});
        // recommendedFor is matched with letter case: "offline" finds nothing. "chat" finds only
        // vision, because local's list was replaced and plain's is empty.
        QCOMPARE(ids({.recommendedFor = "offline"}), QStringList{});
        QCOMPARE(ids({.recommendedFor = "chat"}), QStringList{"openai/vision"});
        // local and plain keep tool calling from the default capabilities; vision had it switched
        // off.
        QCOMPARE(ids({.requiringToolCalling = true}), (QStringList{"ollama/llama3.2", "other/plain"}));
        // Flags combine: no model has both tool calling and vision.
        QCOMPARE(ids({.requiringToolCalling = true, .requiringVision = true}), QStringList{});
        QCOMPARE(ids({.requiringVision = true}), QStringList{"openai/vision"});
    }

    void isLocal_data()
    {
        QTest::addColumn<QString>("deployment");
        QTest::addColumn<bool>("local");
        QTest::newRow("local") << "local" << true;
        QTest::newRow("upper case") << "LOCAL" << true;
        QTest::newRow("capital first") << "Local" << true;
        // Deployment is compared without letter case but is not trimmed. This holds for models and
        // providers alike.
        QTest::newRow("trailing space") << "local " << false;
        QTest::newRow("cloud") << "cloud" << false;
    }
    void isLocal()
    {
        QFETCH(QString, deployment);
        QFETCH(bool, local);
        QCOMPARE(decodeModel(with(model("a/b"), "deployment", deployment)).isLocal(), local);
        QCOMPARE(TaviAIProviderSpec::fromJson(TaviAIJsonDecoder(provider("p", deployment))).isLocal(), local);
    }

    void isFree_data()
    {
        QTest::addColumn<QJsonObject>("pricing");
        QTest::addColumn<bool>("free");
        const QJsonObject base{{"currency", "USD"}, {"freeTierAvailable", false}};
        // An absent price counts as zero, and -0 counts as zero. Any positive input or output
        // price makes the model not free, even with a free tier. The cached input price is not
        // considered.
        QTest::newRow("no prices") << base << true;
        QTest::newRow("input absent, output 0") << with(base, "outputPer1M", 0) << true;
        QTest::newRow("input -0, output 0") << with(with(base, "inputPer1M", -0.0), "outputPer1M", 0) << true;
        QTest::newRow("input 0, output 0.5") << with(with(base, "inputPer1M", 0), "outputPer1M", 0.5) << false;
        QTest::newRow("1 and 2 with a free tier")
            << with(with(with(base, "inputPer1M", 1), "outputPer1M", 2), "freeTierAvailable", true) << false;
        QTest::newRow("only a cached price") << with(base, "cachedInputPer1M", 3) << true;
    }
    void isFree()
    {
        QFETCH(QJsonObject, pricing);
        QFETCH(bool, free);
        QCOMPARE(TaviAIModelPricing::fromJson(TaviAIJsonDecoder(pricing)).isFree(), free);
    }

    void ramFit_data()
    {
        QTest::addColumn<QString>("deployment");
        QTest::addColumn<bool>("hasSpecs");
        QTest::addColumn<QJsonObject>("specs");
        QTest::addColumn<double>("host");
        QTest::addColumn<TaviAIRamFit>("fit");
        const QJsonObject none;
        const QJsonObject min16{{"minRamGb", 16}};
        const QJsonObject rec6{{"recommendedRamGb", 6}};
        // Cloud deployment, or a local model with no localSpecs, gives cloud. The boundaries these
        // rows pin: with empty specs, 12 is comfortable, 8 to 11.9 is tight and 7.9 exceeds. With
        // minRamGb 16, 24 is comfortable, 16 to 23.9 is tight and 15 exceeds. With
        // recommendedRamGb 6, 7 is comfortable and 5 exceeds.
        QTest::newRow("cloud model") << "cloud" << true << none << 64.0 << TaviAIRamFit(TaviAIRamFit::cloud);
        QTest::newRow("local without specs") << "Local" << false << none << 64.0 << TaviAIRamFit(TaviAIRamFit::cloud);
        QTest::newRow("empty specs at 12") << "local" << true << none << 12.0 << TaviAIRamFit(TaviAIRamFit::comfortable);
        QTest::newRow("empty specs at 8") << "local" << true << none << 8.0 << TaviAIRamFit(TaviAIRamFit::tight);
        QTest::newRow("empty specs at 11.9") << "local" << true << none << 11.9 << TaviAIRamFit(TaviAIRamFit::tight);
        QTest::newRow("empty specs at 7.9") << "local" << true << none << 7.9 << TaviAIRamFit(TaviAIRamFit::exceeds);
        QTest::newRow("min 16 at 16") << "local" << true << min16 << 16.0 << TaviAIRamFit(TaviAIRamFit::tight);
        QTest::newRow("min 16 at 23.9") << "local" << true << min16 << 23.9 << TaviAIRamFit(TaviAIRamFit::tight);
        QTest::newRow("min 16 at 24") << "local" << true << min16 << 24.0 << TaviAIRamFit(TaviAIRamFit::comfortable);
        QTest::newRow("min 16 at 15") << "local" << true << min16 << 15.0 << TaviAIRamFit(TaviAIRamFit::exceeds);
        QTest::newRow("rec 6 on 7") << "local" << true << rec6 << 7.0 << TaviAIRamFit(TaviAIRamFit::comfortable);
        QTest::newRow("rec 6 on 5") << "local" << true << rec6 << 5.0 << TaviAIRamFit(TaviAIRamFit::exceeds);
    }
    void ramFit()
    {
        QFETCH(QString, deployment);
        QFETCH(bool, hasSpecs);
        QFETCH(QJsonObject, specs);
        QFETCH(double, host);
        QFETCH(TaviAIRamFit, fit);
        QJsonObject object = with(model("ollama/m"), "deployment", deployment);
        if (hasSpecs)
            object["localSpecs"] = specs;
        // The fits are compared through their raw strings.
        QCOMPARE(decodeModel(object).ramFit(host).rawValue(), fit.rawValue());
    }

    void ramFitRawValues()
    {
        QCOMPARE(TaviAIRamFit::fromRaw("tight"), std::optional(TaviAIRamFit(TaviAIRamFit::tight)));
        // fromRaw accepts only the exact lower-case raw value.
        QVERIFY(!TaviAIRamFit::fromRaw("Tight"));
        QStringList raw;
        for (const TaviAIRamFit fit : TaviAIRamFit::allCases())
            raw << fit.rawValue();
        // allCases lists the fits in this fixed order.
        QCOMPARE(raw, (QStringList{"comfortable", "tight", "exceeds", "cloud"}));
    }

    void equalityAndHashing()
    {
        const TaviAIModelSpec base = decodeModel(model("openai/a"));

        // Canonically equivalent texts are one text; letter case is not.
        TaviAIModelSpec composed = base;
        composed.displayName = kComposed;
        composed.aliases = {kComposed};
        TaviAIModelSpec decomposed = base;
        decomposed.displayName = kDecomposed;
        decomposed.aliases = {kDecomposed};
        QCOMPARE(composed, decomposed);
        // Equal records must hash alike under the same seed, here 7.
        QCOMPARE(qHash(composed, 7), qHash(decomposed, 7));
        TaviAIModelSpec shouting = composed;
        shouting.displayName = kComposed.toUpper();
        QVERIFY(shouting != composed);

        // -0 equals 0 and hashes alike; NaN equals nothing, itself included.
        TaviAIModelSpec zero = base;
        zero.defaultTemperature = 0.0;
        TaviAIModelSpec negativeZero = base;
        negativeZero.defaultTemperature = -0.0;
        QCOMPARE(zero, negativeZero);
        QCOMPARE(qHash(zero), qHash(negativeZero));
        TaviAIModelSpec notANumber = base;
        notANumber.defaultTemperature = std::numeric_limits<double>::quiet_NaN();
        // A NaN temperature makes a record unequal even to itself.
        QVERIFY(!(notANumber == notANumber));

        // An absent price and a zero price are different values and hash apart.
        TaviAIModelPricing absent{.currency = "USD"};
        TaviAIModelPricing zeroPrice{.currency = "USD", .inputPer1M = 0.0};
        QVERIFY(absent != zeroPrice);
        QVERIFY(qHash(absent) != qHash(zeroPrice));

        // Identity is not equality.
        TaviAIModelSpec repriced = base;
        // base came from model(), which always has pricing, so dereferencing pricing is valid
        // here.
        repriced.pricing->inputPer1M = 99;
        QCOMPARE(repriced.id, base.id);
        QVERIFY(repriced != base);
        // The set drops the repeated base and keeps repriced, since it differs despite the same
        // id.
        QSet<TaviAIModelSpec> set{base, repriced, base};
        QCOMPARE(set.size(), 2);

        // Discovered models compare their catalogue match as a whole record.
        const TaviAIDiscoveredLocalModel plain{"ollama/a", "ollama", "a", "A", std::nullopt, base};
        TaviAIDiscoveredLocalModel other = plain;
        other.catalogMatch = repriced;
        QVERIFY(plain != other);
        other.catalogMatch = base;
        QCOMPARE(plain, other);
    }
};

QTEST_GUILESS_MAIN(TestTaviAICatalogQueries)
#include "tst_TaviAICatalogQueries.moc"
