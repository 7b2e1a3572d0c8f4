// The AI settings card model over fake stores and host actions: the refresh sequence when the
// card is shown, rows following the catalogue, the UI state across store updates, the language,
// and what Save, Clear, the provider tiles and the advanced fields write.
#include "AIViewsFakeStores.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/AI/TaviAIUnifiedSettingsCardModel.h"
#include "TaviKit/Design/TaviGlassTokens.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// What the host did with the key actions.
struct Host
{
    // Each key handed to the save action, in call order; keyActions compares it with the expected
    // list, which stays empty when only blanks were typed.
    QStringList saved;
    // Grows together with saved in the same call, so the two lists line up index for index.
    QStringList savedFor; // the endpoint of each saved key
    // Calls of the clear action; a failing clear still counts, which is why
    // clearAndTheOptionalActions expects 2 after one failure and one success.
    int clears = 0;
    int carrowen = 0;
    // What the save action returns; false makes the card show the could-not-be-saved message and
    // keep the typed text.
    bool saveResult = true;
    bool clearResult = true;
};

// One card model over fake credit and catalogue stores, with its host actions recorded into host.
struct Card
{
    AIViewsCreditsStore credits;
    // The catalogue fake writes into the credit fake's call log, so one list shows whether the
    // catalogue refresh came after "refreshIfStale done".
    AIViewsCatalogStore catalog{credits.calls};
    Host host;
    // Held by pointer so a test can destroy the model while a credit refresh is still held, and so
    // the destructor can drop it before releasing that refresh.
    std::unique_ptr<TaviAIUnifiedSettingsCardModel> model;

    // withClear and withCarrowen false leave those optional actions unset, as for the bare card;
    // the default config starts on the credits provider.
    explicit Card(bool withClear = true, bool withCarrowen = true,
                  TaviAIConfig config = {TaviAIProvider::brimsteadCredits, "https://api.brimstead.com/v1/ai/chat/completions",
                                         "brimstead-auto"})
    {
        // Set before the model is built, so the card's first rows already come from the sample
        // catalogue.
        catalog.setDocument(AIViewsSamples::catalogue());
        // The save action is always present; it records the key and its endpoint and answers with
        // host.saveResult.
        TaviAIUnifiedSettingsCardModel::HostActions actions{.saveAPIKey = [this](const QString &key,
                                                                                 const QString &endpointURL) {
            host.saved << key;
            host.savedFor << endpointURL;
            return host.saveResult;
        }};
        if (withClear)
            actions.clearAPIKey = [this] {
                ++host.clears;
                return host.clearResult;
            };
        if (withCarrowen)
            actions.connectCarrowen = [this] { ++host.carrowen; };
        model = std::make_unique<TaviAIUnifiedSettingsCardModel>(credits, catalog, config, actions,
                                                                 QColor(169, 139, 255));
        // English is fixed so the expected strings hold whatever the interface language is;
        // languageFollowsTheInterfaceUnlessOverridden clears this.
        model->setLanguageOverride(TaviLanguage(TaviLanguage::en));
    }
    // Teardown waits until every started "refreshIfStale 300" has its "done" entry; the wait's
    // result is discarded, so teardown goes on even if it times out.
    ~Card()
    {
        // Dropped first: with the model gone, the released refresh is not followed by a catalogue
        // refresh (removedDuringTheFirstStepSkipsTheSecond shows this).
        model.reset();
        // A held refresh ends (it resumes one event-loop turn after the release).
        credits.release();
        (void)QTest::qWaitFor([this] { return credits.calls.count("refreshIfStale done") == credits.calls.count("refreshIfStale 300"); });
    }
    // Lets one held credit refresh finish and fails the test if its "done" entry never arrives.
    void release()
    {
        // Counted before the release, because the entry is written only on a later event-loop
        // turn.
        const qsizetype done = credits.calls.count("refreshIfStale done");
        credits.release();
        QVERIFY(QTest::qWaitFor([this, done] { return credits.calls.count("refreshIfStale done") > done; }));
    }
    // filter matches substrings, so this picks up entries of any force and local values.
    QStringList catalogRefreshes() const { return credits.calls.filter("catalog refresh"); }
};

} // namespace

// Each slot builds its own Card, so no state carries between them apart from the global interface
// language.
class tst_TaviAISettingsCardModel : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;

private Q_SLOTS:
    // Showing the card starts the stale-credit refresh with 300 and, only after that finishes, a
    // catalogue refresh with force=0 local=1.
    void showingRefreshesCreditsThenCatalogue()
    {
        Card card;
        // Keeps the fake's refresh pending, so the state between the two steps can be checked.
        card.credits.holdRefreshIfStale = true;
        card.model->appeared();
        // While the credit refresh is held, nothing else has started.
        QCOMPARE(card.credits.calls, QStringList{"refreshIfStale 300"});
        card.release();
        QCOMPARE(card.credits.calls,
                 (QStringList{"refreshIfStale 300", "refreshIfStale done", "catalog refresh force=0 local=1"}));
        // Shown again: the same sequence, the catalogue only after the account.
        card.credits.calls.clear();
        // Shown a second time, the same two steps in the same order.
        card.model->appeared();
        QCOMPARE(card.credits.calls, QStringList{"refreshIfStale 300"});
        card.release();
        QCOMPARE(card.credits.calls,
                 (QStringList{"refreshIfStale 300", "refreshIfStale done", "catalog refresh force=0 local=1"}));
    }

    // Hiding or destroying the card while the credit refresh is held means no catalogue refresh
    // once it finishes.
    void removedDuringTheFirstStepSkipsTheSecond()
    {
        Card card;
        card.credits.holdRefreshIfStale = true;
        card.model->appeared();
        card.model->disappeared();
        card.release();
        QCOMPARE(card.credits.calls, (QStringList{"refreshIfStale 300", "refreshIfStale done"}));
        // A card gone altogether is no different.
        card.model->appeared();
        // The model is destroyed with a refresh still held; release then finishes only the fake's
        // side, and the whole log holds no catalogue refresh.
        card.model.reset();
        card.release();
        QCOMPARE(card.catalogRefreshes(), QStringList{});
    }

    // One store update has to reach the model list, the advanced catalogue line and the quick-pick
    // badge alike.
    void catalogueChangesReachTheThreeSections()
    {
        Card card;
        card.model->toggleAllModels();
        const qsizetype before = card.model->rows().size();
        QCOMPARE(before, 8); // three managed, five catalogue models
        QCOMPARE(card.model->modelList().title, "Browse & search all models (8 models)");
        QVERIFY(card.model->advanced().catalogLine.startsWith("2026.12.1 · 8 models · 0 local installed"));
        QCOMPARE(card.model->quickPicks().tiles.last().badge, "Offline");

        QSignalSpy changed(card.model.get(), &TaviAIUnifiedSettingsCardModel::viewChanged);
        // The discovered running model matches a catalogue entry, so the row count stays 8 while
        // the installed count goes from 0 to 1.
        card.catalog.setDiscovered(AIViewsSamples::runningModels());
        QVERIFY(!changed.isEmpty());
        QCOMPARE(card.model->rows().size(), 8); // the running model is the catalogue's
        QCOMPARE(card.model->advanced().catalogLine, "2026.12.1 · 8 models · 1 local installed");
        QCOMPARE(card.model->quickPicks().tiles.last().badge, "Ready on this PC");
        QCOMPARE(card.model->modelList().rows.at(3).name, "Llama 3.2"); // installed: before the cloud models

        // Dropping the last model and raising the version must show in the title, the rows and the
        // catalogue line together: 8 becomes 7.
        TaviAIModelCatalogDocument smaller = AIViewsSamples::catalogue();
        smaller.models.removeLast();
        smaller.catalogVersion = "2026.12.2";
        card.catalog.setDocument(smaller);
        QCOMPARE(card.model->modelList().title, "Browse & search all models (7 models)");
        QCOMPARE(card.model->modelList().rows.size(), 7);
        QCOMPARE(card.model->advanced().catalogLine, "2026.12.2 · 7 models · 1 local installed");
    }

    // Section toggles, the search, the category and the typed key are card state that store
    // updates must not reset.
    void uiStateSurvivesStoreUpdates()
    {
        Card card;
        card.model->toggleAllModels();
        card.model->toggleOwnKeySection();
        card.model->toggleAdvancedSettings();
        card.model->toggleBudgetEditor();
        card.model->setSearchQuery("gem");
        card.model->selectCategory("vision");
        card.model->setApiKeyInput("sk-typed");
        // Each of these four calls pushes an update from a store before the checks below run.
        card.catalog.setDocument(AIViewsSamples::catalogue());
        card.catalog.setDiscovered(AIViewsSamples::runningModels());
        card.credits.setIsSignedIn(true);
        card.credits.setLastError(QString("offline"));
        QVERIFY(card.model->showAllModels() && card.model->showOwnKeySection() && card.model->showAdvancedSettings()
                && card.model->showBudgetEditor());
        QCOMPARE(card.model->searchQuery(), "gem");
        QCOMPARE(card.model->selectedCategory(), TaviAIModelFilterCategory::vision);
        QCOMPARE(card.model->apiKeyInput(), "sk-typed");
        // "gem" together with the vision category leaves one row.
        QCOMPARE(card.model->modelList().rows.size(), 1);
        QCOMPARE(card.model->modelList().rows.first().name, "Gemini 2.5 Flash");
        // An unknown category changes nothing.
        card.model->selectCategory("Vision");
        QCOMPARE(card.model->selectedCategory(), TaviAIModelFilterCategory::vision);
        // A blank query filters nothing but shows the clear button.
        card.model->setSearchQuery("  ");
        // With a blank query and the "all" category, all 8 rows show.
        card.model->selectCategory("all");
        QVERIFY(card.model->modelList().showClearSearch);
        QCOMPARE(card.model->modelList().rows.size(), 8);
        // A query with no match empties the list, but the title still counts every model.
        card.model->setSearchQuery("nothing like it");
        QVERIFY(card.model->modelList().rows.isEmpty());
        QCOMPARE(card.model->modelList().title, "Browse & search all models (8 models)");
    }

    void languageFollowsTheInterfaceUnlessOverridden()
    {
        // Starts from English so the checks don't depend on the language an earlier test left.
        TaviLanguage::setCurrent(TaviLanguage::en);
        Card card;
        // Removes Card's fixed English, so this card follows the current interface language.
        card.model->setLanguageOverride(std::nullopt);
        QCOMPARE(card.model->quickPicks().title, "2. Quick Model Selection");
        TaviLanguage::setCurrent(TaviLanguage::tr);
        // The switch reaches the card only after events are processed, so the check polls.
        QTRY_COMPARE(card.model->quickPicks().title, "2. Hızlı Model Seçimi");
        QCOMPARE(card.model->rows().first().displayName, "Brimstead Auto (Akıllı Maliyet Yönlendirici)");

        // A card with its own language keeps its texts when the interface language changes.
        Card fixed;
        fixed.model->setLanguageOverride(TaviLanguage(TaviLanguage::tr));
        QSignalSpy revisions(fixed.model.get(), &TaviLanguageAwareUIState::languageRevisionChanged);
        TaviLanguage::setCurrent(TaviLanguage::en);
        // The card still receives the language change (its revision signal fires), yet its texts
        // stay in the chosen language.
        QVERIFY(revisions.wait());
        QCOMPARE(fixed.model->quickPicks().title, "2. Hızlı Model Seçimi");
        QCOMPARE(fixed.model->provider().title, "Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)");
        QTRY_COMPARE(card.model->quickPicks().title, "2. Quick Model Selection");
    }

    // Picking a row emits configEdited once with the new configuration; unknown ids and the host's
    // own setConfig emit nothing.
    void pickingRowsWritesTheConfiguration()
    {
        Card card;
        QSignalSpy edited(card.model.get(), &TaviAIUnifiedSettingsCardModel::configEdited);
        card.model->selectRow("openai/gpt-5-mini");
        QCOMPARE(edited.size(), 1);
        // Under the gateway a cloud row stays on it and sends its catalogue id.
        QCOMPARE(edited.last().at(0).value<TaviAIConfig>(),
                 (TaviAIConfig{TaviAIProvider::brimsteadCredits,
                               TaviAIProvider(TaviAIProvider::brimsteadCredits).defaultEndpoint(), "openai/gpt-5-mini"}));
        QCOMPARE(card.model->quickPicks().activeText, "Active: GPT-5 mini");
        QVERIFY(card.model->quickPicks().tiles.at(1).selected);
        // A local row switches the provider to local Ollama, with the model's tag as the model and
        // the local endpoint.
        card.model->selectRow("ollama/qwen3:8b");
        QCOMPARE(card.model->config(),
                 (TaviAIConfig{TaviAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "qwen3:8b"}));
        // An unknown id emits nothing, so the count stays at the two picks.
        card.model->selectRow("no such row");
        QCOMPARE(edited.size(), 2);
        // The host's own change re-renders and is not reported back.
        card.model->setConfig({TaviAIProvider::openAI, "https://x.example/v1/chat/completions", "gpt-4o-mini"});
        QCOMPARE(edited.size(), 2);
        QCOMPARE(card.model->advanced().endpointText, "https://x.example/v1/chat/completions");
    }

    // Columns: the typed text, what the host's save returns, the keys the host receives, the input
    // left afterwards and the message shown.
    void keyActions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hostSaves");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("inputAfter");
        QTest::addColumn<QString>("feedback");
        // Outer spaces and the newline are trimmed while the inner space stays; a successful save
        // empties the input.
        QTest::newRow("saved trimmed") << "  k k \n" << true << QStringList{"k k"} << "" << "API key saved.";
        // The host still receives the trimmed key, but on failure the input keeps the untrimmed
        // text so it can be saved again.
        QTest::newRow("host fails") << " sk-1 " << false << QStringList{"sk-1"} << " sk-1 "
                                    << "API key could not be saved.";
        // Only blanks: saving is disabled, the host is not called and no message appears.
        QTest::newRow("blanks only") << " \n " << true << QStringList{} << " \n " << "";
    }
    void keyActions()
    {
        QFETCH(QString, typed);
        QFETCH(bool, hostSaves);
        QFETCH(QStringList, saved);
        QFETCH(QString, inputAfter);
        QFETCH(QString, feedback);
        Card card;
        card.host.saveResult = hostSaves;
        // With OpenAI selected, the key is saved for OpenAI's default endpoint.
        card.model->selectProvider("openAI");
        card.model->setApiKeyInput(typed);
        // Save is enabled exactly when the trimmed input is not empty, which the data shows as a
        // non-empty expected list.
        QCOMPARE(card.model->provider().saveEnabled, !saved.isEmpty());
        card.model->saveAPIKey();
        QCOMPARE(card.host.saved, saved);
        // Saved for the endpoint it was entered for.
        QCOMPARE(card.host.savedFor,
                 saved.isEmpty() ? QStringList() : QStringList{TaviAIProvider(TaviAIProvider::openAI).defaultEndpoint()});
        QCOMPARE(card.model->apiKeyInput(), inputAfter);
        QCOMPARE(card.model->provider().feedback, feedback);
        // In the blanks-only row the host would succeed, so the colour is still the success colour
        // even with no message.
        QCOMPARE(card.model->provider().feedbackColor,
                 hostSaves ? TaviGlassTokens::success() : TaviGlassTokens::danger());
    }

    // The saved key goes only to the origin it was saved for; while the configuration points
    // elsewhere, the own-key block says so.
    void keyOriginNotice_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("savedOrigin"); // "<unknown>": the host does not say
        QTest::addColumn<QString>("notice");
        const QString other = "https://models.example.net/v1/chat/completions";
        // Host case and the default port 443 don't make another origin, and the path is ignored,
        // so there is no notice.
        QTest::newRow("same origin") << "https://API.openai.com:443/v1/other" << "https://api.openai.com" << "";
        QTest::newRow("another host")
            << other << "https://api.openai.com"
            << "Your saved key is only sent to https://api.openai.com. To use it with https://models.example.net, save it again.";
        // An explicit non-default port is another origin and is named in the notice with that
        // port.
        QTest::newRow("another port") << "https://api.openai.com:8443/v1" << "https://api.openai.com"
                                      << "Your saved key is only sent to https://api.openai.com. To use it with "
                                         "https://api.openai.com:8443, save it again.";
        // An empty saved origin means the key is bound to no endpoint, which gives the other
        // wording.
        QTest::newRow("bound nowhere") << other << ""
                                       << "Your saved key is not sent to https://models.example.net until you save it again.";
        // When the host never calls setSavedAPIKeyOrigin, the card cannot tell, so it shows no
        // notice.
        QTest::newRow("host does not say") << other << "<unknown>" << "";
        QTest::newRow("endpoint not a URL") << "not a url" << "https://api.openai.com" << "";
    }
    // The notice depends on the configured endpoint, the saved origin and whether a key is saved;
    // clearing the saved flag always blanks it.
    void keyOriginNotice()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, savedOrigin);
        QFETCH(QString, notice);
        Card card(true, true, {TaviAIProvider::openAI, endpoint, "gpt-5"});
        card.model->setHasSavedAPIKey(true);
        if (savedOrigin != "<unknown>")
            card.model->setSavedAPIKeyOrigin(savedOrigin);
        QCOMPARE(card.model->provider().keyOriginNotice, notice);
        card.model->setHasSavedAPIKey(false);
        QCOMPARE(card.model->provider().keyOriginNotice, "");
    }

    void clearAndTheOptionalActions()
    {
        Card card;
        card.model->selectProvider("openAI");
        // The clear button needs a saved key, and the clear action must be set (see the bare card
        // below).
        QVERIFY(!card.model->provider().showClear); // no key saved
        QCOMPARE(card.model->provider().keyPlaceholder, "sk-…");
        card.model->setHasSavedAPIKey(true);
        QVERIFY(card.model->provider().showClear && card.model->provider().showSavedBadge);
        QCOMPARE(card.model->provider().keyPlaceholder, "Saved in the system keyring — enter a new key to replace…");
        card.host.clearResult = false;
        card.model->setApiKeyInput("typed");
        // The host refuses, so the failure message shows and the typed text stays.
        card.model->clearAPIKey();
        QCOMPARE(card.model->provider().feedback, "API key could not be removed.");
        QCOMPARE(card.model->apiKeyInput(), "typed");
        card.host.clearResult = true;
        // After a successful clear the input empties; the host saw both clears.
        card.model->clearAPIKey();
        QCOMPARE(card.host.clears, 2);
        QCOMPARE(card.model->provider().feedback, "API key removed.");
        QCOMPARE(card.model->apiKeyInput(), "");
        card.model->connectCarrowen();
        QCOMPARE(card.host.carrowen, 1);
        // The connect button shows because the card was given a connect action.
        QVERIFY(card.model->provider().showCarrowen);

        // Without the optional actions both buttons stay hidden, even with a saved key.
        Card bare(false, false);
        bare.model->selectProvider("openAI");
        bare.model->setHasSavedAPIKey(true);
        QVERIFY(!bare.model->provider().showClear && !bare.model->provider().showCarrowen);
        // Both methods can still be called with their actions unset.
        bare.model->clearAPIKey();
        bare.model->connectCarrowen(); // nothing to call
    }

    // The tiles decide which blocks show, what the filter is and what re-picking the current tile
    // resets.
    void providerTilesAndTheirBlocks()
    {
        Card card;
        QVERIFY(card.model->provider().showCreditsHint);
        QCOMPARE(card.model->provider().hintSymbol, "info.circle");
        // Signing in switches the hint's symbol and text.
        card.credits.setIsSignedIn(true);
        QCOMPARE(card.model->provider().hintSymbol, "checkmark.seal.fill");
        QCOMPARE(card.model->provider().hintText, "Connected automatically with your Brimstead account.");

        // Typing an endpoint or model edits the configuration but keeps the credits tile selected.
        card.model->setEndpointURL("http://typed.example/chat");
        card.model->setModel("typed-model");
        QCOMPARE(card.model->config().provider, TaviAIProvider::brimsteadCredits); // typing keeps the tile
        card.model->selectProvider("openAI");
        card.model->setApiKeyInput("sk-x");
        // The save leaves a message, which re-picking the tile below must clear.
        card.model->saveAPIKey();
        QCOMPARE(card.model->provider().feedback, "API key saved.");
        // Choosing the selected tile again: defaults again, no message, the filter again.
        card.model->selectCategory("all");
        QSignalSpy edited(card.model.get(), &TaviAIUnifiedSettingsCardModel::configEdited);
        // Re-picking the current tile emits one edit back to its default endpoint and default
        // model.
        card.model->selectProvider("openAI");
        QCOMPARE(edited.size(), 1);
        QCOMPARE(card.model->config(), (TaviAIConfig{TaviAIProvider::openAI,
                                                     TaviAIProvider(TaviAIProvider::openAI).defaultEndpoint(),
                                                     "gpt-4o-mini"}));
        QCOMPARE(card.model->provider().feedback, "");
        QCOMPARE(card.model->selectedCategory(), TaviAIModelFilterCategory::cloud);

        // Local Ollama hides the key block and the credits hint; the filter becomes local while
        // nothing is discovered.
        card.model->selectProvider("ollamaLocal");
        QVERIFY(!card.model->provider().showKeyBlock && !card.model->provider().showCreditsHint);
        QCOMPARE(card.model->selectedCategory(), TaviAIModelFilterCategory::local);
        card.catalog.setDiscovered(AIViewsSamples::runningModels());
        // Once a running model is discovered, picking the same tile filters to installed models
        // instead.
        card.model->selectProvider("ollamaLocal");
        QCOMPARE(card.model->selectedCategory(), TaviAIModelFilterCategory::installed);
        // An unknown provider id leaves the configuration unchanged.
        card.model->selectProvider("nonsense");
        QCOMPARE(card.model->config().provider, TaviAIProvider::ollamaLocal);
    }

    void advancedFields()
    {
        Card card;
        QSignalSpy edited(card.model.get(), &TaviAIUnifiedSettingsCardModel::configEdited);
        // An empty endpoint is kept empty and emitted; the provider's default shows only as the
        // placeholder.
        card.model->setEndpointURL("");
        QCOMPARE(edited.size(), 1);
        QCOMPARE(card.model->config().endpointURL, "");
        QCOMPARE(card.model->advanced().endpointPlaceholder,
                 TaviAIProvider(TaviAIProvider::brimsteadCredits).defaultEndpoint());
        // The model is not trimmed the way the API key is, and the earlier empty endpoint is
        // carried along unchanged.
        card.model->setModel("  spaced  ");
        QCOMPARE(edited.last().at(0).value<TaviAIConfig>().model, "  spaced  ");
        QCOMPARE(edited.last().at(0).value<TaviAIConfig>().endpointURL, "");
        // Picking the local tile fills in the local endpoint, with llama3.2 as the model
        // placeholder.
        card.model->selectProvider("ollamaLocal");
        QCOMPARE(card.model->advanced().endpointText, "http://127.0.0.1:11434/api/chat");
        QCOMPARE(card.model->advanced().modelPlaceholder, "llama3.2");

        // The catalogue line's words never change with the number.
        const TaviAIConfig config = card.model->config();
        // present builds the section from plain values alone; with a row count of 1, English still
        // reads "1 models" while Turkish reads "1 model".
        const auto line = [&config](TaviLanguage language) {
            return TaviAIAdvancedSectionView::present({.config = config,
                                                       .catalogVersion = "v1",
                                                       .rowCount = 1,
                                                       .localModelCount = 0,
                                                       .language = language})
                .catalogLine;
        };
        QCOMPARE(line(TaviLanguage::en), "v1 · 1 models · 0 local installed");
        QCOMPARE(line(TaviLanguage::tr), "v1 · 1 model · 0 yerel yüklü");

        // While the catalogue reports syncing, updateModelList starts nothing.
        card.catalog.setSyncing(true);
        QVERIFY(card.model->advanced().syncing);
        card.model->updateModelList(); // a refresh runs already
        QCOMPARE(card.catalogRefreshes(), QStringList{});
        card.catalog.setSyncing(false);
        // With syncing over, a forced refresh that includes local models starts (force=1, where
        // appeared uses force=0).
        card.model->updateModelList();
        QCOMPARE(card.catalogRefreshes(), QStringList{"catalog refresh force=1 local=1"});
    }

    // The credits section follows sign-in and the account profile, and passes its buttons through
    // to the credit store.
    void creditsSection()
    {
        Card card;
        QVERIFY(!card.model->credits().signedIn && !card.model->credits().connected);
        QCOMPARE(card.model->credits().dotColor, TaviGlassTokens::textMuted());
        // Signed in, no profile yet: the refresh button and the pitch.
        card.credits.setIsSignedIn(true);
        QVERIFY(card.model->credits().signedIn && !card.model->credits().connected);
        // 12500000 micros over a 1000000-micro credit unit is 12.5 credits, shown as "12.5 cr";
        // the dollar line for the same amount reads "≈ $12.50".
        card.credits.connect(TaviCreditAccountProfile{.email = "", .availableMicros = 12500000,
                                                      .creditUnitMicros = 1000000, .portalUrl = ""});
        QVERIFY(card.model->credits().connected);
        QCOMPARE(card.model->credits().balanceText, "12.5 cr");
        QCOMPARE(card.model->credits().dollarText, "≈ $12.50");
        // An empty email gives an empty email line, and the summary stays hidden.
        QCOMPARE(card.model->credits().emailText, "");
        QVERIFY(!card.model->credits().showSummary);
        card.model->refreshCredits();
        card.model->openTopUpPage();
        card.model->openBudgetsPage();
        card.model->signOut();
        // Each button reaches the store once and in order; the page openers pass the card's
        // language, en.
        QCOMPARE(card.credits.calls, (QStringList{"refresh", "openTopUpPage en", "openBudgetsPage en", "signOut"}));
        // An empty error string counts as no error, so the error line is hidden.
        card.credits.setLastError(QString());
        QVERIFY(!card.model->credits().showError);
    }
};

QTEST_MAIN(tst_TaviAISettingsCardModel)
#include "tst_TaviAISettingsCardModel.moc"
