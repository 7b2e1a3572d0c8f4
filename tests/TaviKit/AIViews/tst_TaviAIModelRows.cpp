// The AI settings' pure rules: the unified model rows built from the managed models, the running
// models and the catalogue; the filter; the price tier and memory chips; the quick picks; and
// what picking a row, a provider or saving a key writes.
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/AI/TaviAIModelRowView.h"
#include "TaviKit/Design/AI/TaviAIModelSelection.h"
#include "TaviKit/Design/AI/TaviAIQuickPicksView.h"
#include "TaviKit/Design/AI/TaviUnifiedCatalogBuilder.h"
#include "TaviKit/Design/TaviGlassTokens.h"

#include <QTest>

#include <limits>

using Row = TaviUnifiedModelRowItem;
using Category = TaviAIModelFilterCategory;
using QuickPick = TaviAIModelSelection::QuickPick;
using OptionalString = std::optional<QString>;
using OptionalDouble = std::optional<double>;
// QTest data columns need these types registered as metatypes; without it the columns holding
// optional strings, optional doubles and whole rows would not compile.
Q_DECLARE_METATYPE(OptionalString)
Q_DECLARE_METATYPE(OptionalDouble)
Q_DECLARE_METATYPE(Row)

namespace {

// Every build call passes this fixed host memory in gigabytes, so RAM fit does not depend on the
// machine running the test: a model needing at least 12 and recommending 24 lands in the tight
// band.
constexpr double kHostRam = 16;
const TaviLanguage kEn = TaviLanguage::en;
const TaviLanguage kTr = TaviLanguage::tr;

// Builds a catalogue entry whose derived fields come from its arguments: family is "family-" plus
// the API id and the summary is "Summary " (English) or "Özet " (Turkish) plus the API id, so
// tests can search and check them. The context window is 64000 unless changed.
TaviAIModelSpec model(const QString &id, const QString &providerId, const QString &apiModelId,
                      const QString &displayName, qint64 sortOrder = 0, const QString &deployment = "cloud")
{
    TaviAIModelSpec spec;
    spec.id = id;
    spec.providerId = providerId;
    spec.apiModelId = apiModelId;
    spec.displayName = displayName;
    spec.family = "family-" + apiModelId;
    spec.vendor = "Vendor " + providerId;
    // The default deployment is lowercase "cloud"; local entries pass other spellings.
    spec.deployment = deployment;
    spec.contextWindow = 64000;
    spec.sortOrder = sortOrder;
    spec.summary = {.tr = "Özet " + apiModelId, .en = "Summary " + apiModelId};
    return spec;
}

// Local entries always sit under the "ollama" provider with deployment "LOCAL" in capitals, which
// the builder still treats as local, as the local category and installed tests show.
TaviAIModelSpec localModel(const QString &id, const QString &apiModelId, const QString &displayName,
                           qint64 sortOrder, const TaviAILocalModelSpecs &specs)
{
    TaviAIModelSpec spec = model(id, "ollama", apiModelId, displayName, sortOrder, "LOCAL");
    spec.localSpecs = specs;
    return spec;
}

// The id is provider/apiModelId and the display name is "apiModelId (provider)", so a running
// phi-4 under lmstudio shows as "phi-4 (lmstudio)" in the quick picks. Size and catalogue match
// are optional.
TaviAIDiscoveredLocalModel discovered(const QString &providerId, const QString &apiModelId,
                                      std::optional<qint64> size = std::nullopt,
                                      std::optional<TaviAIModelSpec> match = std::nullopt)
{
    return {providerId + "/" + apiModelId, providerId, apiModelId, apiModelId + " (" + providerId + ")", size, match};
}

TaviAIModelCatalogDocument documentOf(const QList<TaviAIModelSpec> &models,
                                      const QList<TaviAIProviderSpec> &providers = {})
{
    TaviAIModelCatalogDocument document;
    // The version string is only filler for the document; no test reads it.
    document.catalogVersion = "2026.1";
    document.models = models;
    document.providers = providers;
    return document;
}

// Wraps the builder with the fixed host memory and English unless a test asks for Turkish.
QList<Row> build(const TaviAIModelCatalogDocument &document, const QList<TaviAIDiscoveredLocalModel> &local = {},
                 TaviLanguage language = kEn)
{
    return TaviUnifiedCatalogBuilder::buildRows(document, local, language, kHostRam);
}

// Returns a pointer into the given list, or null when no row has that id; the pointer stays valid
// only while that list lives and is not changed.
const Row *find(const QList<Row> &rows, const QString &id)
{
    for (const Row &row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Collects row ids in output order, so comparing these lists checks both which rows exist and how
// they sort.
QStringList ids(const QList<Row> &rows)
{
    QStringList list;
    for (const Row &row : rows)
        list << row.id;
    return list;
}

// The chat path is kept apart from the base so the selection tests can check how they are joined,
// with and without a trailing slash on the base.
TaviAIProviderSpec providerSpec(const QString &id, const QString &format, const QString &base, const QString &path)
{
    TaviAIProviderSpec spec;
    spec.id = id;
    spec.apiFormat = format;
    spec.defaultBaseUrl = base;
    spec.chatPath = path;
    return spec;
}

// A bare row with only id, names, provider, the managed and local flags and an optional Ollama tag
// set; every other field stays at its default, so each test sets just what it exercises.
Row row(bool managed, bool local, const QString &providerId, const QString &apiModelId,
        OptionalString ollamaTag = std::nullopt)
{
    return Row{.id = providerId + "/" + apiModelId,
               .apiModelId = apiModelId,
               .displayName = apiModelId,
               .providerId = providerId,
               .isBrimsteadManaged = managed,
               .isLocal = local,
               .ollamaTag = ollamaTag};
}

// Prices are per million tokens in USD; either side may be missing, which the price tier treats
// differently from zero.
TaviAIModelPricing price(OptionalDouble input, OptionalDouble output)
{
    return TaviAIModelPricing{.currency = "USD", .inputPer1M = input, .outputPer1M = output};
}

// Expected endpoints come from the provider types themselves, so the tests do not repeat URL
// literals.
QString openAIEndpoint()
{
    return TaviAIProvider(TaviAIProvider::openAI).defaultEndpoint();
}

QString gateway()
{
    return TaviAIProvider(TaviAIProvider::brimsteadCredits).defaultEndpoint();
}

} // namespace

// Each slot is an independent test; the environment member lives as long as the test object.
class tst_TaviAIModelRows : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;

private Q_SLOTS:
    // With an empty catalogue the builder still yields three managed rows, in a fixed order with
    // fixed names and context windows (200000, 200000, 128000), no pricing, tool support and a
    // cloud RAM fit; only the first is the auto router, and the third lacks reasoning.
    void emptyCatalogueGivesTheThreeManagedModels()
    {
        const QList<Row> rows = build(documentOf({}));
        QCOMPARE(ids(rows), (QStringList{"brimstead/brimstead-auto", "brimstead/brimstead-agent-pro",
                                         "brimstead/brimstead-doc-fast"}));
        QCOMPARE(rows[0].displayName, "Brimstead Auto (Smart Cost Router)");
        QCOMPARE(rows[1].displayName, "Brimstead Agent Pro");
        QCOMPARE((QList<qint64>{rows[0].contextWindow, rows[1].contextWindow, rows[2].contextWindow}),
                 (QList<qint64>{200000, 200000, 128000}));
        for (const Row &r : rows) {
            QVERIFY(!r.pricing);
            QVERIFY(r.supportsTools && r.isBrimsteadManaged && !r.isLocal);
            QCOMPARE(r.ramFit, TaviAIRamFit::cloud);
        }
        QVERIFY(rows[0].isManagedAutoRouter && !rows[1].isManagedAutoRouter);
        QVERIFY(rows[0].supportsReasoning && rows[1].supportsReasoning && !rows[2].supportsReasoning);
        // The router name is localised: the Turkish build gives a Turkish label.
        QCOMPARE(build(documentOf({}), {}, kTr)[0].displayName, "Brimstead Auto (Akıllı Maliyet Yönlendirici)");
    }

    // Catalogue entries are matched to managed rows by provider and API id or alias regardless of
    // letter case; the catalogue's context window, pricing and capabilities then override the
    // built-in ones, but the display name is not taken from the catalogue.
    void catalogueDataShowsInTheManagedRows()
    {
        // The router and Agent Pro under "Brimstead" in other letter cases, both priced.
        TaviAIModelSpec router = model("brimstead/auto", "Brimstead", "BRIMSTEAD-AUTO", "Router again");
        // The alias is lowercase while the API id is in capitals, so the match does not rest on
        // exact case.
        router.aliases = {"brimstead-auto"};
        router.pricing = price(1, 2);
        router.contextWindow = 1000000;
        TaviAIModelSpec pro = model("brimstead/pro", "BRIMSTEAD", "brimstead-agent-pro", "Pro again");
        pro.pricing = price(3, 15);
        pro.contextWindow = 400000;
        pro.capabilities.vision = false;
        pro.capabilities.reasoning = true;
        pro.capabilities.toolCalling = false;
        const QList<Row> rows = build(documentOf({router, pro}));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].contextWindow, 1000000);
        QVERIFY(!rows[0].pricing); // the router never shows a price
        QCOMPARE(rows[1].pricing, pro.pricing);
        QCOMPARE(rows[1].contextWindow, 400000);
        QVERIFY(!rows[1].supportsVision && rows[1].supportsReasoning && !rows[1].supportsTools);
        // The catalogue's "Router again" name does not replace the fixed router name.
        QCOMPARE(rows[0].displayName, "Brimstead Auto (Smart Cost Router)");
    }

    // Running models without a catalogue entry get rows after the managed ones, with a priority of
    // 10 plus their position in the discovered list. Duplicates that differ only in case are
    // dropped, and a model matched to an entry missing from the document is dropped too.
    void runningModelsWithoutCatalogueEntry()
    {
        TaviAIModelSpec orphanMatch = model("ollama/unlisted", "ollama", "unlisted", "Unlisted", 0, "local");
        const QList<Row> rows = build(documentOf({}), {
                                                          discovered("ollama", "llama3.2", 2000000000),
                                                          discovered("OLLAMA", "LLAMA3.2"), // the same model again
                                                          discovered("lmstudio", "phi-4", 900000000),
                                                          discovered("ollama", "unlisted", 5, orphanMatch),
                                                      });
        // mid(3) skips the three managed rows that always come first.
        QCOMPARE(ids(rows).mid(3), (QStringList{"ollama/llama3.2", "lmstudio/phi-4"}));
        const Row &ollama = rows[3];
        // First in the discovered list, so position 0 gives priority 10.
        QCOMPARE(ollama.sortPriority, 10);
        QCOMPARE(ollama.vendor, "Ollama");
        QCOMPARE(ollama.ollamaTag, OptionalString("llama3.2"));
        QCOMPARE(ollama.localSizeBytes, std::optional<qint64>(2000000000));
        QVERIFY(ollama.isLocal && ollama.isInstalledLocally && ollama.supportsTools && !ollama.supportsVision);
        // No memory requirement is known, so the model counts as a comfortable fit.
        QCOMPARE(ollama.ramFit, TaviAIRamFit::comfortable);
        QCOMPARE(ollama.summaryText, "Installed locally on this computer (ollama). 100% offline.");
        QCOMPARE(ollama.tags, (QStringList{"local", "installed", "ollama"}));
        const Row &lmStudio = rows[4];
        QCOMPARE(lmStudio.sortPriority, 12); // the skipped duplicate still counts
        QCOMPARE(lmStudio.vendor, "LM Studio");
        QCOMPARE(lmStudio.ollamaTag, OptionalString());
        // A model matched to a catalogue entry that the document does not hold shows nowhere.
        QVERIFY(!find(rows, "ollama/unlisted"));
    }

    // Catalogue rows get priority from their sort order plus a band: 20 for installed local
    // models, 100 for cloud models and 200 for local models not installed. So gemma installed with
    // order 3 gives 23, gpt-5 with order 7 gives 107, and mistral not installed with order 6 gives
    // 206.
    void catalogueModelsAndTheirBands()
    {
        const TaviAILocalModelSpecs qwenSpecs{.minRamGb = 20, .ollamaTag = "qwen3:8b"};
        const TaviAIModelSpec byMatch = localModel("ollama/gemma3", "gemma3:12b", "Gemma", 3, {.minRamGb = 8});
        const QList<TaviAIModelSpec> models{
            model("openai/gpt-5", "openai", "gpt-5", "GPT-5", 7),
            byMatch,
            localModel("ollama/llama3.2", "llama3.2", "Llama", 4, {.minRamGb = 4}),
            localModel("ollama/qwen3", "qwen-tagged", "Qwen", 5, qwenSpecs),
            localModel("ollama/mistral", "mistral", "Mistral", 6, {.minRamGb = 12, .recommendedRamGb = 24}),
        };
        // Each running model names a catalogue entry; only the first by that entry's id.
        const TaviAIModelSpec elsewhere = model("library/other", "library", "other", "Other");
        // Three ways to link a running model to an entry are covered: gemma through its match,
        // which is this entry; llama through provider and API id with other case, though its match
        // names another entry; qwen through the entry's Ollama tag.
        const QList<Row> rows = build(documentOf(models), {
                                                              discovered("ollama", "gemma-local", 111, byMatch),
                                                              discovered("ollama", "LLAMA3.2", 222, elsewhere),
                                                              discovered("ollama", "qwen3:8b", 333, elsewhere),
                                                          });
        // Installed by catalogue id, by provider:API key (any case), by Ollama tag.
        for (const auto &[id, priority, size] :
             {std::tuple{"ollama/gemma3", 23, 111}, {"ollama/llama3.2", 24, 222}, {"ollama/qwen3", 25, 333}}) {
            const Row *r = find(rows, id);
            QVERIFY2(r, id);
            QVERIFY(r->isInstalledLocally && r->isLocal);
            QCOMPARE(r->sortPriority, priority);
            QCOMPARE(r->localSizeBytes, std::optional<qint64>(size));
        }
        // The catalogue stands for its matched models: no row of their own.
        QVERIFY(!find(rows, "ollama/LLAMA3.2") && !find(rows, "ollama/qwen3:8b"));
        const Row *mistral = find(rows, "ollama/mistral");
        // Not running, so it falls in the 200 band and sorts last.
        QCOMPARE(mistral->sortPriority, 206);
        QVERIFY(!mistral->isInstalledLocally && mistral->matches(Category::local, {}));
        QCOMPARE(mistral->ramFit, TaviAIRamFit::tight); // 16 GB between 12 and 24
        // A cloud entry with sort order 7 lands in the 100 band.
        QCOMPARE(find(rows, "openai/gpt-5")->sortPriority, 107);
        // The family from the model helper comes first among a cloud row's tags.
        QCOMPARE(find(rows, "openai/gpt-5")->tags.first(), "family-gpt-5");
        QCOMPARE(find(rows, "ollama/qwen3")->ollamaTag, OptionalString("qwen3:8b"));
        QCOMPARE(find(rows, "openai/gpt-5")->summaryText, "Summary gpt-5");
        // Row 3 is the first catalogue row after the three managed ones; in Turkish its summary
        // starts with the Turkish word.
        QCOMPARE(build(documentOf(models), {}, kTr)[3].summaryText.left(4), "Özet");
        QCOMPARE(ids(rows).last(), "ollama/mistral");
    }

    // Rows of equal priority sort by display name without regard to case, and a stable sort keeps
    // building order for names equal but for case; sort order -1 gives 99, so "Zulu" still comes
    // first.
    void equalPrioritiesSortByNameIgnoringCase()
    {
        const QList<Row> rows = build(documentOf({
            model("x/beta", "x", "beta", "Beta"),
            model("x/alpha", "x", "alpha", "alpha"),
            model("x/alpha-again", "y", "alpha", "Alpha"), // equal name: building order stays
            model("x/first", "x", "first", "Zulu", -1),
        }));
        QCOMPARE(ids(rows).mid(3), (QStringList{"x/first", "x/alpha", "x/alpha-again", "x/beta"}));
    }

    // Sort order plus band must not overflow: max plus 100 stays at max, and min plus 100 is min +
    // 100, so the extreme entries sort first and last around the managed rows and the order-0
    // entry at 100.
    void hugeSortOrdersSaturate()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        const QList<Row> rows = build(documentOf({
            model("x/last", "x", "last", "Last", max),
            model("x/first", "x", "first", "First", min),
            model("x/middle", "x", "middle", "Middle", 0),
        }));
        QCOMPARE(ids(rows), (QStringList{"x/first", "brimstead/brimstead-auto", "brimstead/brimstead-agent-pro",
                                         "brimstead/brimstead-doc-fast", "x/middle", "x/last"}));
        QCOMPARE(rows.last().sortPriority, max);
        QCOMPARE(rows.first().sortPriority, min + 100);
    }

    // Reads the real machine's memory, so only a positive value is checked.
    void hostMemoryIsRead() { QVERIFY(TaviUnifiedCatalogBuilder::hostRamGB() > 0); }

    // Filter cases over two managed-free local rows, one cloud row and the three managed rows. A
    // query of only blanks acts as no query; text matches tags, vendor and summary without regard
    // to case; and category rules decide, for example, that cloud includes managed rows and
    // installed includes only running models.
    void matches_data()
    {
        QTest::addColumn<Category>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        const QStringList managed{"brimstead/brimstead-auto", "brimstead/brimstead-agent-pro",
                                  "brimstead/brimstead-doc-fast"};
        // Expected order is the build order: managed rows, then llama (installed, band 20), gpt-5
        // (band 100), mistral (band 200).
        QTest::newRow("all, blanks only") << Category(Category::all) << " \n\t " << managed + QStringList{"ollama/llama3.2", "openai/gpt-5", "ollama/mistral"};
        // "router" is matched through a tag of the auto router, in any case.
        QTest::newRow("router in capitals, by tag") << Category(Category::all) << "ROUTER"
                                                    << QStringList{"brimstead/brimstead-auto"};
        QTest::newRow("cloud admits managed") << Category(Category::cloud) << "" << managed + QStringList{"openai/gpt-5"};
        QTest::newRow("installed: running only") << Category(Category::installed) << ""
                                                 << QStringList{"ollama/llama3.2"};
        QTest::newRow("local") << Category(Category::local) << "" << QStringList{"ollama/llama3.2", "ollama/mistral"};
        QTest::newRow("brimstead with query") << Category(Category::brimstead) << " fast " << QStringList{"brimstead/brimstead-doc-fast"};
        // The vendor from the model helper is "Vendor openai", so this query matches it
        // case-insensitively.
        QTest::newRow("vendor") << Category(Category::all) << "vendor OPENAI" << QStringList{"openai/gpt-5"};
        QTest::newRow("summary") << Category(Category::all) << "summary mistral" << QStringList{"ollama/mistral"};
        // Only the first two managed rows support reasoning; the catalogue entries here set no
        // reasoning.
        QTest::newRow("reasoning") << Category(Category::reasoning) << "" << QStringList{"brimstead/brimstead-auto", "brimstead/brimstead-agent-pro"};
        // The vision category with a matching query still admits nothing, since no row here
        // supports vision.
        QTest::newRow("vision") << Category(Category::vision) << "gpt" << QStringList{};
    }
    // Llama is both in the catalogue and running, so it counts as installed; mistral is only in
    // the catalogue.
    void matches()
    {
        QFETCH(Category, category);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<Row> rows = build(
            documentOf({model("openai/gpt-5", "openai", "gpt-5", "GPT-5", 1),
                        localModel("ollama/llama3.2", "llama3.2", "Llama", 2, {}),
                        localModel("ollama/mistral", "mistral", "Mistral", 3, {})}),
            {discovered("ollama", "llama3.2")});
        QStringList passed;
        for (const Row &r : rows) {
            if (r.matches(category, query))
                passed << r.id;
        }
        QCOMPARE(passed, ids);
    }

    // Raw values list the categories in a fixed order; parsing is exact, so a capitalised or empty
    // string gives no category.
    void categories()
    {
        QStringList raws;
        for (const Category c : Category::allCases())
            raws << c.rawValue();
        QCOMPARE(raws, (QStringList{"all", "brimstead", "cloud", "local", "installed", "reasoning", "vision"}));
        QCOMPARE(Category::fromRaw("installed"), std::optional<Category>(Category::installed));
        QVERIFY(!Category::fromRaw("Installed") && !Category::fromRaw(""));
        QCOMPARE(Category(Category::reasoning).title(kTr), "Akıl Yürütme");
        QCOMPARE(Category(Category::brimstead).title(kTr), "Brimstead");
        QCOMPARE(Category(Category::all).title(kEn), "All");
    }

    // Tiers are checked in order: a local row is free whatever its price, the router is "Smart ·
    // Economical", a missing pricing block means credits or API, and missing or zero prices on
    // both sides mean free. Otherwise a missing or zero input price with a priced output is very
    // economical, and the input price decides the rest: up to 0.35 very economical, up to 4
    // economical or standard, above 4 premium.
    void priceTier_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("tier");
        const auto cloud = [](std::optional<TaviAIModelPricing> pricing) {
            Row r = row(false, false, "openai", "m");
            r.pricing = pricing;
            return r;
        };
        // Both local and router rows carry a real price, so the checks prove the price is ignored
        // for them.
        Row local = cloud(price(10, 10));
        local.isLocal = true;
        Row router = cloud(price(10, 10));
        router.isManagedAutoRouter = true;
        QTest::newRow("local, priced") << local << "Free · Local";
        QTest::newRow("router") << router << "Smart · Economical";
        QTest::newRow("no pricing") << cloud(std::nullopt) << "Credits / API";
        QTest::newRow("both missing") << cloud(price(std::nullopt, std::nullopt)) << "Free";
        QTest::newRow("input missing, output 0") << cloud(price(std::nullopt, 0)) << "Free";
        QTest::newRow("both 0") << cloud(price(0, 0)) << "Free";
        QTest::newRow("input missing, output priced") << cloud(price(std::nullopt, 2)) << "Very Economical";
        QTest::newRow("input 0, output priced") << cloud(price(0, 2)) << "Very Economical";
        QTest::newRow("0.35") << cloud(price(0.35, 1)) << "Very Economical";
        QTest::newRow("0.36") << cloud(price(0.36, 1)) << "Economical";
        // 1.25 is still economical and 4 is still standard; only 4.01 moves up to premium.
        QTest::newRow("1.25") << cloud(price(1.25, 1)) << "Economical";
        QTest::newRow("4") << cloud(price(4, 1)) << "Standard";
        QTest::newRow("4.01") << cloud(price(4.01, 1)) << "Premium";
    }
    void priceTier()
    {
        QFETCH(Row, row);
        QFETCH(QString, tier);
        QCOMPARE(TaviAIModelRowView::priceTier(row, kEn), tier);
    }

    // Memory text rounds half away from zero to a whole number of gigabytes, and gives nothing for
    // a missing, zero, non-finite value or one too large to fit a 64-bit integer, as the 1e300 and
    // 2^63 rows show.
    void ramText_data()
    {
        QTest::addColumn<OptionalDouble>("minRamGb");
        QTest::addColumn<OptionalString>("text");
        QTest::newRow("7.5 rounds up") << OptionalDouble(7.5) << OptionalString("8+ GB RAM");
        QTest::newRow("2.5 away from zero") << OptionalDouble(2.5) << OptionalString("3+ GB RAM");
        QTest::newRow("7.4") << OptionalDouble(7.4) << OptionalString("7+ GB RAM");
        QTest::newRow("missing") << OptionalDouble() << OptionalString();
        QTest::newRow("0") << OptionalDouble(0) << OptionalString();
        QTest::newRow("too large to round") << OptionalDouble(1e300) << OptionalString();
        QTest::newRow("2^63") << OptionalDouble(9223372036854775808.0) << OptionalString();
        QTest::newRow("not a number") << OptionalDouble(std::numeric_limits<double>::quiet_NaN()) << OptionalString();
    }
    void ramText()
    {
        QFETCH(OptionalDouble, minRamGb);
        QFETCH(OptionalString, text);
        QCOMPARE(TaviAIModelRowView::ramText(minRamGb), text);
    }

    // A row view's chips come in order: price tier, then memory, then capability; the memory chip
    // shows the RAM need, or the installed size when no need is set.
    void rowChips()
    {
        const QColor accent(169, 139, 255);
        Row tight = row(false, true, "ollama", "mistral");
        tight.minRamGb = 7.5;
        tight.ramFit = TaviAIRamFit::tight;
        tight.supportsVision = true;
        TaviAIModelRowView view = TaviAIModelRowView::present(tight, true, kEn, accent);
        // Three chips: tier, memory and a vision chip; the tight fit tints the memory chip with
        // the warning colour.
        QCOMPARE(view.chips.size(), 3);
        QCOMPARE(view.chips[0].text, "Free · Local");
        QCOMPARE(view.chips[0].tint, TaviGlassTokens::success());
        QCOMPARE(view.chips[1].text, "8+ GB RAM");
        QCOMPARE(view.chips[1].tint, TaviGlassTokens::warning());
        QCOMPARE(view.chips[2].text, "Vision");
        QVERIFY(view.selected);

        Row sized = row(false, true, "lmstudio", "phi-4");
        sized.minRamGb = 0;
        // 3 × 2^30 / 2 bytes is 1.5 GiB, shown as "1.5 GB"; an installed size is tinted with the
        // success colour.
        sized.localSizeBytes = 3 * 1073741824LL / 2;
        sized.isInstalledLocally = true;
        sized.supportsReasoning = true;
        view = TaviAIModelRowView::present(sized, false, kTr, accent);
        QCOMPARE(view.chips[1].text, "1.5 GB");
        QCOMPARE(view.chips[1].tint, TaviGlassTokens::success());
        QCOMPARE(view.chips[2].text, "Derin Düşünme");
        // The reasoning chip takes the accent colour passed in.
        QCOMPARE(view.chips[2].tint, accent);
        // Installed rows get one badge saying the model is ready on this PC, here in Turkish.
        QCOMPARE(view.badges.size(), 1);
        QCOMPARE(view.badges[0].text, "Bu PC'de Hazır");

        Row bare = row(false, false, "x", "y");
        bare.minRamGb = 0;
        bare.supportsVision = bare.supportsReasoning = true;
        view = TaviAIModelRowView::present(bare, false, kEn, accent);
        // A cloud row with zero RAM need and no size gets no memory chip, and vision plus
        // reasoning share one chip.
        QCOMPARE(view.chips.size(), 2); // no memory chip
        QCOMPARE(view.chips[1].text, "Vision & Deep Thinking");
    }

    // Each case picks a row under some current provider and checks the new provider, endpoint and
    // model. The typed endpoint and model in the starting config never survive. Provider ids match
    // without regard to case, and OpenAI-compatible endpoints are built from a provider spec's
    // base and chat path.
    void applyModelSelection_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<TaviAIProvider>("current");
        QTest::addColumn<QList<TaviAIProviderSpec>>("providers");
        QTest::addColumn<TaviAIProvider>("provider");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("model");
        const TaviAIProvider credits = TaviAIProvider::brimsteadCredits;
        const TaviAIProvider ollama = TaviAIProvider::ollamaLocal;
        const TaviAIProvider openAI = TaviAIProvider::openAI;
        const QList<TaviAIProviderSpec> none;
        // The endpoint used for LM Studio when no usable spec is given.
        const QString localDefault = "http://127.0.0.1:1234/v1/chat/completions";
        const QString ollamaChat = "http://127.0.0.1:11434/api/chat";
        const auto lmStudio = [](const QString &base) {
            return QList<TaviAIProviderSpec>{providerSpec("lmstudio", "openai-compatible", base, "/chat/completions")};
        };
        const auto cloudSpec = [](const QString &format, const QString &base) {
            return QList<TaviAIProviderSpec>{providerSpec("Google", format, base, "/v1beta/openai/chat/completions")};
        };
        const Row google = row(false, false, "google", "gemini-2.5-flash");

        // Managed rows always go to the credits gateway with their bare API id, whatever the
        // current provider.
        QTest::newRow("managed") << row(true, false, "brimstead", "brimstead-doc-fast") << ollama << none << credits
                                 << gateway() << "brimstead-doc-fast";
        // Ollama rows use the Ollama chat URL and prefer the tag over the API id.
        QTest::newRow("ollama with its tag") << row(false, true, "OLLAMA", "qwen3", "qwen3:8b") << credits << none
                                             << ollama << ollamaChat << "qwen3:8b";
        QTest::newRow("ollama without a tag") << row(false, true, "ollama", "llama3.2") << openAI << none << ollama
                                              << ollamaChat << "llama3.2";
        // LM Studio runs under the OpenAI provider with an OpenAI-compatible endpoint.
        QTest::newRow("LM Studio without a spec") << row(false, true, "lmstudio", "phi-4") << credits << none << openAI
                                                  << localDefault << "phi-4";
        // The base's trailing slash and the chat path's leading slash join into one.
        QTest::newRow("LM Studio base ending in /")
            << row(false, true, "lmstudio", "phi-4") << credits << lmStudio("http://localhost:5555/v1/") << openAI
            << "http://localhost:5555/v1/chat/completions" << "phi-4";
        // A spec whose base is not on this machine, by address or by https host, gives the default
        // local endpoint.
        QTest::newRow("mended: LM Studio on another machine")
            << row(false, true, "lmstudio", "phi-4") << credits << lmStudio("http://192.168.1.20:1234/v1") << openAI
            << localDefault << "phi-4";
        QTest::newRow("mended: LM Studio over https elsewhere")
            << row(false, true, "lmstudio", "phi-4") << credits << lmStudio("https://models.example.com/v1") << openAI
            << localDefault << "phi-4";
        // When the current provider is the credits gateway, a cloud row stays on the gateway and
        // the model becomes provider/apiModelId.
        QTest::newRow("cloud under the gateway keeps it") << google << credits << cloudSpec("openai-compatible", "https://g.example/") << credits
                                                          << gateway() << "google/gemini-2.5-flash";
        // The spec's id "Google" matches the row's "google" without regard to case, and its base
        // and chat path form the endpoint.
        QTest::newRow("cloud, openai-compatible spec")
            << google << ollama << cloudSpec("openai-compatible", "https://g.example/") << openAI
            << "https://g.example/v1beta/openai/chat/completions" << "gemini-2.5-flash";
        // Only openai-compatible specs are used; any other format, a missing spec or a plain-http
        // base on a remote host falls back to the OpenAI default endpoint.
        QTest::newRow("cloud, other format") << google << openAI << cloudSpec("gemini", "https://g.example") << openAI
                                             << openAIEndpoint() << "gemini-2.5-flash";
        QTest::newRow("cloud, no spec") << google << ollama << none << openAI << openAIEndpoint() << "gemini-2.5-flash";
        QTest::newRow("mended: cloud spec in clear text")
            << google << ollama << cloudSpec("openai-compatible", "http://g.example") << openAI << openAIEndpoint()
            << "gemini-2.5-flash";
        // Plain http is accepted for a loopback host.
        QTest::newRow("cloud spec on loopback http")
            << google << ollama << cloudSpec("openai-compatible", "http://127.0.0.1:8080") << openAI
            << "http://127.0.0.1:8080/v1beta/openai/chat/completions" << "gemini-2.5-flash";
    }
    void applyModelSelection()
    {
        QFETCH(Row, row);
        QFETCH(TaviAIProvider, current);
        QFETCH(QList<TaviAIProviderSpec>, providers);
        QFETCH(TaviAIProvider, provider);
        QFETCH(QString, endpoint);
        QFETCH(QString, model);
        // The starting endpoint and model are typed values the selection must replace.
        const TaviAIConfig before{current, "http://typed.example/chat", "typed"};
        // The providers list is wrapped in an otherwise empty document; the catalogue's models do
        // not matter here.
        const TaviAIConfig after = TaviAIModelSelection::applyModelSelection(row, before, documentOf({}, providers));
        QCOMPARE(after.provider, provider);
        QCOMPARE(after.endpointURL, endpoint);
        QCOMPARE(after.model, model);
    }

    // Selection matching trims blanks and ignores case, and accepts a row id, an API id or an
    // Ollama tag. The active label is the matching row's name, the stored text unchanged when
    // nothing matches, and the short router name when the model is empty.
    void selectionAndActiveLabel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("label");
        QTest::newRow("router id in capitals with blanks")
            << "  BRIMSTEAD-AUTO \n" << QStringList{"brimstead/brimstead-auto"} << "Brimstead Auto (Smart Cost Router)";
        QTest::newRow("row id") << "brimstead/brimstead-doc-fast" << QStringList{"brimstead/brimstead-doc-fast"}
                                << "Brimstead Doc Fast";
        QTest::newRow("ollama tag") << "qwen3:8b" << QStringList{"ollama/qwen3"} << "Qwen";
        QTest::newRow("ollama API id") << "Qwen-Tagged" << QStringList{"ollama/qwen3"} << "Qwen";
        // The unknown model is shown with its blanks, as stored.
        QTest::newRow("unknown, as stored") << " my-model " << QStringList{} << " my-model ";
        QTest::newRow("empty") << "" << QStringList{} << "Brimstead Auto";
    }
    void selectionAndActiveLabel()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, selected);
        QFETCH(QString, label);
        const QList<Row> rows = build(
            documentOf({localModel("ollama/qwen3", "qwen-tagged", "Qwen", 1, {.ollamaTag = "qwen3:8b"})}));
        QStringList marked;
        for (const Row &r : rows) {
            if (TaviAIModelSelection::isRowSelected(r, model))
                marked << r.id;
        }
        QCOMPARE(marked, selected);
        QCOMPARE(TaviAIModelSelection::activeLabel(rows, model), label);
    }

    // Each tile is written as "title: model name: badge". The auto tile is always first and marked
    // selected; the next tiles are filled only when a fitting model exists, so later tiles move up
    // when one is missing.
    void quickPicks_data()
    {
        QTest::addColumn<QList<TaviAIModelSpec>>("models");
        QTest::addColumn<QList<TaviAIDiscoveredLocalModel>>("local");
        QTest::addColumn<QStringList>("tiles"); // title: model name: badge
        const QList<TaviAIDiscoveredLocalModel> nothing;
        const TaviAIModelSpec mini = model("openai/gpt-5-mini", "openai", "gpt-5-mini", "GPT-5 mini");
        const TaviAIModelSpec sonnet = model("anthropic/claude-sonnet-4-5", "anthropic", "claude-sonnet-4-5", "Sonnet");
        const TaviAIModelSpec gpt5 = model("openai/gpt-5", "openai", "gpt-5", "GPT-5");
        const TaviAIModelSpec llama = localModel("ollama/llama3.2", "llama3.2", "Llama 3.2", 1, {});
        QTest::newRow("managed only") << QList<TaviAIModelSpec>{} << nothing
                                      << QStringList{"Auto: Brimstead Auto (Smart Cost Router): ✓ Selected"};
        // With both sonnet and GPT-5 present, the "Most Capable" tile shows sonnet; a local
        // catalogue model not running is badged "Offline".
        QTest::newRow("all four, fallback not running")
            << QList{sonnet, gpt5, mini, llama} << nothing
            << QStringList{"Auto: Brimstead Auto (Smart Cost Router): ✓ Selected", "Fast & Economical: GPT-5 mini: Everyday",
                           "Most Capable: Sonnet: Detailed", "Free (Local): Llama 3.2: Offline"};
        // A running model with no catalogue entry can fill the free tile, badged as ready on this
        // PC.
        QTest::newRow("no fast pick: the next ones move up, a running model is free")
            << QList{gpt5} << QList{discovered("lmstudio", "phi-4")}
            << QStringList{"Auto: Brimstead Auto (Smart Cost Router): ✓ Selected", "Most Capable: GPT-5: Detailed",
                           "Free (Local): phi-4 (lmstudio): Ready on this PC"};
    }
    void quickPicks()
    {
        QFETCH(QList<TaviAIModelSpec>, models);
        QFETCH(QList<TaviAIDiscoveredLocalModel>, local);
        QFETCH(QStringList, tiles);
        // The stored model "brimstead-auto" selects the router, so its tile carries the selected
        // badge and the active text names it.
        const TaviAIQuickPicksView view =
            TaviAIQuickPicksView::present(build(documentOf(models), local), "brimstead-auto", kEn, Qt::magenta);
        QStringList shown;
        for (const TaviAIQuickPickTileView &tile : view.tiles)
            shown << tile.title + ": " + tile.modelName + ": " + tile.badge;
        QCOMPARE(shown, tiles);
        QCOMPARE(view.activeText, "Active: Brimstead Auto (Smart Cost Router)");
        QCOMPARE(view.tiles.first().badgeTint, TaviGlassTokens::success());
    }

    // Picking a provider sets its default endpoint and a default model, and chooses the filter
    // category; for Ollama it shows installed models when at least one was found and all local
    // models otherwise.
    void selectProvider_data()
    {
        QTest::addColumn<TaviAIProvider>("provider");
        QTest::addColumn<int>("discovered");
        QTest::addColumn<QString>("model");
        QTest::addColumn<Category>("category");
        QTest::newRow("credits") << TaviAIProvider(TaviAIProvider::brimsteadCredits) << 0 << "brimstead-auto"
                                 << Category(Category::brimstead);
        // The discovered count has no effect on a provider that uses its own key.
        QTest::newRow("own key") << TaviAIProvider(TaviAIProvider::openAI) << 3 << "gpt-4o-mini"
                                 << Category(Category::cloud);
        QTest::newRow("ollama, nothing found") << TaviAIProvider(TaviAIProvider::ollamaLocal) << 0 << "llama3.2"
                                               << Category(Category::local);
        QTest::newRow("ollama, one found") << TaviAIProvider(TaviAIProvider::ollamaLocal) << 1 << "llama3.2"
                                           << Category(Category::installed);
    }
    void selectProvider()
    {
        QFETCH(TaviAIProvider, provider);
        QFETCH(int, discovered);
        QFETCH(QString, model);
        QFETCH(Category, category);
        const TaviAIModelSelection::ProviderChoice choice = TaviAIModelSelection::selectProvider(provider, discovered);
        QCOMPARE(choice.config, (TaviAIConfig{provider, provider.defaultEndpoint(), model}));
        QCOMPARE(choice.category, category);
    }

    // A typed key is trimmed at both ends with inner spaces kept; a key that is empty after
    // trimming gives no key to save.
    void keyToSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<OptionalString>("saved");
        QTest::newRow("trimmed, inner space kept") << "  k k \n" << OptionalString("k k");
        QTest::newRow("blanks and line breaks") << " \n \t" << OptionalString();
        QTest::newRow("empty") << "" << OptionalString();
    }
    void keyToSave()
    {
        QFETCH(QString, typed);
        QFETCH(OptionalString, saved);
        QCOMPARE(TaviAIModelSelection::keyToSave(typed), saved);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(tst_TaviAIModelRows)
#include "tst_TaviAIModelRows.moc"
