// The AI settings card offscreen over its model, fake stores and host actions, clicked and typed
// into like a user would: what the configuration, the host and the stores got, and the texts of
// the catalogue, the model servers and the gateway shown as written. The card's main states are
// saved as screenshots in English and Turkish.
#include "AIViewsFakeStores.h"
#include "AIViewsHost.h"
#include "DesignViewsChecks.h"
#include "DesignViewsOutsideText.h"
#include "DesignViewsTestRun.h"
#include "QuillonQmlScene.h"
#include "TaviKit/Design/AI/TaviAIUnifiedSettingsCardModel.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace DesignViewsChecks;

namespace {

TaviCreditAccountProfile connectedProfile()
{
    return TaviCreditAccountProfile{
        .email = QStringLiteral("ada.lovelace@analytical-engines.example.org"),
        .availableMicros = 1248000000,
        .creditUnitMicros = 1000000,
        .portalUrl = QStringLiteral("https://account.brimstead.com"),
        .currentAppBudget = TaviAppBudgetStatus{.app = QStringLiteral("Quillon"),
                                                .dailyLimitCredits = 50,
                                                .monthlyLimitCredits = 1000,
                                                .spentTodayCredits = 12.5,
                                                .spentMonthCredits = 212.25},
    };
}

// An account whose e-mail is longer than the card, with a balance too large for a narrow one when
// `hugeBalance`.
TaviCreditAccountProfile longProfile(bool hugeBalance)
{
    TaviCreditAccountProfile profile = connectedProfile();
    profile.email = QStringLiteral("ada.lovelace.countess.of.lovelace@analytical-engines.example.org");
    if (hugeBalance)
        profile.availableMicros = 987654321990000;
    return profile;
}

// Whether `shown` is `whole`, or `whole` cut after a whole word with "…".
bool wholeOrCutAtWord(const QString &shown, const QString &whole)
{
    if (shown == whole)
        return true;
    if (!shown.endsWith(QChar(0x2026)))
        return false;
    const QString kept = shown.chopped(1);
    const QChar next = kept.size() < whole.size() ? whole.at(kept.size()) : QChar();
    return !kept.isEmpty() && whole.startsWith(kept) && !next.isLetterOrNumber();
}

// Room for the card with every section open; screenshots fit the window to the card.
constexpr QSize kRoomyWindow{592, 2400};

const QStringList kSections{"creditsSection", "quickPicksSection", "modelListSection", "providerSection",
                            "advancedSection"};

struct CardScene
{
    AIViewsCreditsStore credits;
    AIViewsCatalogStore catalog{credits.calls};
    QStringList savedKeys;
    int carrowen = 0;
    std::unique_ptr<TaviAIUnifiedSettingsCardModel> model;
    std::unique_ptr<QuillonQmlScene> scene;

    explicit CardScene(TaviLanguage language, TaviAIProvider provider = TaviAIProvider::brimsteadCredits,
                       int cardWidth = 560)
    {
        catalog.setDocument(AIViewsSamples::catalogue());
        catalog.setDiscovered(AIViewsSamples::runningModels());
        model = std::make_unique<TaviAIUnifiedSettingsCardModel>(
            credits, catalog, TaviAIConfig{provider, provider.defaultEndpoint(), provider.defaultModel()},
            TaviAIUnifiedSettingsCardModel::HostActions{
                .saveAPIKey =
                    [this](const QString &key, const QString &) {
                        savedKeys << key;
                        return true;
                    },
                .clearAPIKey = [] { return true; },
                .connectCarrowen = [this] { ++carrowen; },
            },
            QColor(169, 139, 255));
        model->setLanguageOverride(language);
        scene = std::make_unique<QuillonQmlScene>(aiSettingsHostDocument(cardWidth),
                                                  QVariantMap{{"cardModel", QVariant::fromValue(model.get())}},
                                                  kRoomyWindow, QuillonQmlScene::Fit::keepItemSize);
    }
    ~CardScene()
    {
        scene.reset(); // the view goes before what it shows
    }
    QuillonQmlScene &operator*() { return *scene; }
    QuillonQmlScene *operator->() { return scene.get(); }

    // The window fitted to the card, then a screenshot.
    void shoot(const QString &shot)
    {
        QVERIFY(scene->settle());
        scene->window().resize(scene->root()->size().toSize());
        QVERIFY(scene->settle());
        scene->saveScreenshot(shot);
        scene->window().resize(kRoomyWindow);
        QVERIFY(scene->settle());
    }
    // No control without a name for screen readers, and every placeholder shown whole.
    void checkNamesAndPlaceholders() const
    {
        QCOMPARE(scene->unnamedControls().join(u'\n'), QString());
        QCOMPARE(cutPlaceholders(*scene).join(u'\n'), QString());
    }
    // The five sections stand in their order, one under the other.
    void checkSectionOrder() const
    {
        qreal bottom = -1;
        for (const QString &name : kSections) {
            QQuickItem *section = scene->find(name);
            QVERIFY2(section && section->isVisible(), qPrintable(name));
            QVERIFY2(section->y() > bottom, qPrintable(name));
            bottom = section->y() + section->height();
        }
    }
};

// Puts a text from outside (the catalogue, a model server, the gateway) into the card's stores.
using CardOutsideTextPut = void (*)(CardScene &scene, const QString &text);

} // namespace

Q_DECLARE_METATYPE(CardOutsideTextPut)

class tst_TaviAISettingsCardQml : public QObject
{
    Q_OBJECT

    DesignViewsTestRun m_run;
    DesignViewsOutsideText m_outside;

private Q_SLOTS:
    void collapsedAndExpanded_data() { DesignViewsTestRun::addLanguageRowsWithArabic(); }
    void collapsedAndExpanded()
    {
        QFETCH(TaviLanguage, language);
        CardScene scene(language);
        scene.credits.connect(connectedProfile());
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        // Shown: the account when stale, then the catalogue with local discovery.
        QCOMPARE(scene.credits.calls.mid(0, 3),
                 (QStringList{"refreshIfStale 300", "refreshIfStale done", "catalog refresh force=0 local=1"}));
        scene.checkSectionOrder();
        QVERIFY(!scene->shown("modelListSectionContent") && !scene->shown("providerSectionContent")
                && !scene->shown("advancedSectionContent"));
        scene.checkNamesAndPlaceholders();
        scene.shoot("card-collapsed" + DesignViewsTestRun::suffix(language));

        for (const char *section : {"modelListSection", "providerSection", "advancedSection"})
            QVERIFY(scene->click(QString::fromLatin1(section) + QStringLiteral("Header")));
        QVERIFY(scene.model->showAllModels() && scene.model->showOwnKeySection()
                && scene.model->showAdvancedSettings());
        QVERIFY(scene->shown("modelRow0") && scene->shown("creditsHint") && scene->shown("catalogLine"));
        scene.checkSectionOrder();
        scene.checkNamesAndPlaceholders();
        // Every control of the open card is a Tab stop that shows the focus ring.
        const TabRound round = tabRound(*scene);
        QCOMPARE(round.withoutRing.join(u'\n'), QString());
        for (const char *name : {"quickPickTile0", "modelSearchField", "categoryChip_local", "modelRow0",
                                 "providerTile_openAI", "endpointField"})
            QVERIFY2(round.stops.contains(scene->find(QString::fromLatin1(name))), name);
        focusStart(*scene);
        scene.shoot("card-expanded" + DesignViewsTestRun::suffix(language));

        // Signed out, own key chosen: still the same order.
        scene.credits.setIsSignedIn(false);
        scene.credits.setProfile(std::nullopt);
        QVERIFY(scene->click("providerTile_openAI"));
        QVERIFY(scene->shown("ownKeyBlock") && scene->shown("creditsPitch") && scene->shown("notConnectedBadge"));
        scene.checkSectionOrder();
        scene.checkNamesAndPlaceholders();
        scene.shoot("card-own-key" + DesignViewsTestRun::suffix(language));

        // A key saved for another origin than the configured endpoint's: the block says so.
        QVERIFY(!scene->shown("apiKeyOriginNotice"));
        scene.model->setHasSavedAPIKey(true);
        scene.model->setSavedAPIKeyOrigin(QStringLiteral("https://models.example.net"));
        QVERIFY(scene->settle());
        QVERIFY(scene->shown("apiKeyOriginNotice"));
        scene.shoot("card-own-key-elsewhere" + DesignViewsTestRun::suffix(language));
    }

    // In a host that lays the card out right to left (LayoutMirroring, as an Arabic, Persian or
    // Hebrew host does) every text stands where mirroring puts it, the leading ones at the right
    // edge, and no two run into each other: open, connected with a budget, with the own key; then
    // signed out.
    void mirroredByTheHost_data() { DesignViewsTestRun::addLanguageRowsWithArabic(); }
    void mirroredByTheHost()
    {
        QFETCH(TaviLanguage, language);
        CardScene scene(language);
        scene.credits.connect(connectedProfile());
        scene.model->setHasSavedAPIKey(true);
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        for (const char *section : {"modelListSection", "providerSection", "advancedSection"})
            QVERIFY(scene->click(QString::fromLatin1(section) + QStringLiteral("Header")));
        QVERIFY(scene->click("budgetEditorToggle"));
        QVERIFY(scene->click("editorHeader"));
        QVERIFY(scene->click("providerTile_openAI"));
        QVERIFY(scene->shown("creditsRefreshButton") && scene->shown("dailyLine") && scene->shown("modelRow0")
                && scene->shown("clearKeyButton") && scene->shown("dailyField"));
        QQuickItem *card = scene->find("aiSettingsCard");

        const auto checkMirrored = [&](const QString &shot) {
            QVERIFY(mirrorLayout(*scene, false));
            QCOMPARE(overlappingTexts(card).join(u'\n'), QString());
            const TextPlaces leftToRight = textPlaces(card);
            QVERIFY(mirrorLayout(*scene, true));
            QCOMPARE(overlappingTexts(card).join(u'\n'), QString());
            QCOMPARE(unmirroredTexts(leftToRight, card).join(u'\n'), QString());
            scene.checkSectionOrder();
            scene.shoot(shot + DesignViewsTestRun::suffix(language));
        };
        checkMirrored(QStringLiteral("card-mirrored"));
        if (QTest::currentTestFailed())
            return;

        scene.credits.setIsSignedIn(false);
        scene.credits.setProfile(std::nullopt);
        QVERIFY(scene->settle());
        QVERIFY(scene->shown("notConnectedBadge") && scene->shown("creditsAuthBlock"));
        checkMirrored(QStringLiteral("card-mirrored-signed-out"));
    }

    void everyControlReachesTheModel()
    {
        CardScene scene(TaviLanguage::en);
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QSignalSpy edited(scene.model.get(), &TaviAIUnifiedSettingsCardModel::configEdited);
        const auto lastConfig = [&edited] { return edited.last().at(0).value<TaviAIConfig>(); };

        // A quick pick.
        QVERIFY(scene->click("quickPickTile1"));
        QCOMPARE(lastConfig().model, "openai/gpt-5-mini");
        QCOMPARE(scene->find("activeModelText")->property("text").toString(), "Active: GPT-5 mini");

        // The list: a chip, a search, a row.
        QVERIFY(scene->click("modelListSectionHeader"));
        QVERIFY(scene->click("categoryChip_local"));
        QCOMPARE(scene.model->selectedCategory(), TaviAIModelFilterCategory::local);
        QVERIFY(scene->type("modelSearchField", "qwen"));
        QCOMPARE(scene.model->searchQuery(), "qwen");
        QCOMPARE(scene.model->modelList().rows.size(), 1);
        QVERIFY(scene->click("modelRow0"));
        QCOMPARE(lastConfig(), (TaviAIConfig{TaviAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "qwen3:8b"}));
        QVERIFY(scene->shown("selectedMark"));
        QVERIFY(scene->type("modelSearchField", "nothing like it"));
        QVERIFY(scene->shown("noModelsText") && !scene->shown("modelListScroll"));
        QVERIFY(scene->click("clearSearchButton"));
        QCOMPARE(scene.model->searchQuery(), "");
        QCOMPARE(scene->find<QQuickItem>("modelSearchField")->property("text").toString(), "");

        // The provider and the key.
        QVERIFY(scene->click("providerSectionHeader"));
        QVERIFY(scene->click("providerTile_openAI"));
        QCOMPARE(lastConfig().provider, TaviAIProvider::openAI);
        QCOMPARE(scene.model->selectedCategory(), TaviAIModelFilterCategory::cloud);
        QVERIFY(!scene->find("saveKeyButton")->isEnabled());
        QVERIFY(scene->type("apiKeyField", "  sk-test 1 "));
        QVERIFY(scene->find("saveKeyButton")->isEnabled());
        QVERIFY(scene->click("saveKeyButton"));
        QCOMPARE(scene.savedKeys, QStringList{"sk-test 1"});
        QVERIFY(scene->shown("apiKeyFeedback"));
        QCOMPARE(scene->find("apiKeyField")->property("text").toString(), "");
        scene.model->setHasSavedAPIKey(true);
        QVERIFY(scene->settle());
        QVERIFY(scene->shown("savedKeyBadge") && scene->shown("clearKeyButton"));
        QVERIFY(scene->click("connectCarrowenButton"));
        QCOMPARE(scene.carrowen, 1);
        scene.shoot("card-key-saved-en");

        // Advanced: the fields as typed, the catalogue refresh.
        QVERIFY(scene->click("advancedSectionHeader"));
        QVERIFY(scene->type("endpointField", "http://127.0.0.1:8080/v1/chat/completions"));
        QCOMPARE(lastConfig().endpointURL, "http://127.0.0.1:8080/v1/chat/completions");
        QCOMPARE(lastConfig().provider, TaviAIProvider::openAI);
        QVERIFY(scene->type("modelField", ""));
        QCOMPARE(lastConfig().model, "");
        QCOMPARE(scene->find("modelField")->property("placeholderText").toString(), "gpt-4o-mini");
        QVERIFY(scene->click("updateModelListButton"));
        QCOMPARE(scene.credits.calls.last(), "catalog refresh force=1 local=1");
        scene.catalog.setSyncing(true);
        QVERIFY(scene->settle());
        QVERIFY(scene->shown("updateSpinner") && !scene->find("updateModelListButton")->isEnabled());
        scene.shoot("card-syncing-en");
        scene.catalog.setSyncing(false);

        // The credits section's buttons.
        scene.credits.connect(connectedProfile());
        QVERIFY(scene->settle());
        QVERIFY(scene->click("budgetEditorToggle"));
        QVERIFY(scene->shown("creditsBudgetEditor"));
        QVERIFY(scene->click("creditsTopUpButton"));
        QVERIFY(scene->click("creditsSpendingButton"));
        QVERIFY(scene->click("creditsRefreshButton"));
        QVERIFY(scene->click("creditsSignOutButton"));
        QCOMPARE(scene.credits.calls.mid(scene.credits.calls.size() - 4),
                 (QStringList{"openTopUpPage en", "openBudgetsPage en", "refresh", "signOut"}));
    }

    // What the catalogue, the local model servers and the gateway send is shown as written, also
    // when it looks like markup: nothing of it is drawn as markup, and no image it names is fetched.
    void outsideTextShownAsWritten_data()
    {
        QTest::addColumn<CardOutsideTextPut>("put");
        QTest::addColumn<QString>("shownBy"); // the item that shows it; empty: the tooltip shown
        QTest::newRow("model-name") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            TaviAIModelCatalogDocument document = AIViewsSamples::catalogue();
            document.models[0].displayName = text;
            scene.catalog.setDocument(document);
        }) << "modelListSection";
        QTest::newRow("quick-pick-model") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            TaviAIModelCatalogDocument document = AIViewsSamples::catalogue();
            document.models[0].displayName = text;
            scene.catalog.setDocument(document);
        }) << "quickPicksSection";
        QTest::newRow("vendor") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            TaviAIModelCatalogDocument document = AIViewsSamples::catalogue();
            document.models[1].vendor = text;
            scene.catalog.setDocument(document);
        }) << "modelListSection";
        QTest::newRow("summary") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            TaviAIModelCatalogDocument document = AIViewsSamples::catalogue();
            document.models[1].summary.en = text;
            scene.catalog.setDocument(document);
        }) << "modelListSection";
        QTest::newRow("catalogue-version") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            TaviAIModelCatalogDocument document = AIViewsSamples::catalogue();
            document.catalogVersion = text;
            scene.catalog.setDocument(document);
        }) << "catalogLine";
        QTest::newRow("local-model") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            QList<TaviAIDiscoveredLocalModel> models = AIViewsSamples::runningModels();
            models << TaviAIDiscoveredLocalModel{.id = QStringLiteral("ollama/mystery:1b"),
                                                 .providerId = QStringLiteral("ollama"),
                                                 .apiModelId = QStringLiteral("mystery:1b"),
                                                 .displayName = text,
                                                 .sizeBytes = 1000000000};
            scene.catalog.setDiscovered(models);
        }) << "modelListSection";
        QTest::newRow("active-model") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            scene.model->setConfig(TaviAIConfig{TaviAIProvider::openAI, TaviAIProvider(TaviAIProvider::openAI).defaultEndpoint(), text});
        }) << "activeModelText";
        QTest::newRow("email") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            TaviCreditAccountProfile profile = connectedProfile();
            profile.email = text;
            scene.credits.connect(profile);
        }) << "creditsEmailText";
        QTest::newRow("error") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            scene.credits.setLastError(text);
        }) << "creditsErrorRow";
        QTest::newRow("warning") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            TaviCreditAccountProfile profile = connectedProfile();
            profile.budgetWarnings = {{.kind = QStringLiteral("near_limit"), .severity = QStringLiteral("warning"),
                                       .message = text}};
            scene.credits.connect(profile);
        }) << "creditsBudgetSummary";
        // A long address, cut in the card: the whole of it in the tooltip.
        QTest::newRow("email-tooltip") << CardOutsideTextPut([](CardScene &scene, const QString &text) {
            TaviCreditAccountProfile profile = connectedProfile();
            profile.email = QStringLiteral("ada.lovelace.countess.of.lovelace.and.of.much.else@analytical-engines.example.org")
                            + text;
            scene.credits.connect(profile);
        }) << "";
    }
    void outsideTextShownAsWritten()
    {
        QFETCH(CardOutsideTextPut, put);
        QFETCH(QString, shownBy);
        QVERIFY(m_outside.listening());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString written = m_outside.markup(tag);
        CardScene scene(TaviLanguage::en);
        put(scene, written);
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene->click("modelListSectionHeader"));
        QVERIFY(scene->click("advancedSectionHeader"));
        if (shownBy.isEmpty()) {
            QQuickItem *email = scene->find(QStringLiteral("creditsEmailText"));
            QVERIFY(email->property("truncated").toBool());
            QTest::mouseMove(&scene->window(), QPoint(2, 2)); // a move onto it from elsewhere
            QTest::mouseMove(&scene->window(), email->mapToScene(QPointF(email->width() / 2, email->height() / 2)).toPoint());
        }
        QTRY_VERIFY(DesignViewsOutsideText::shows(*scene, written, shownBy));
        QCOMPARE(m_outside.fetched(*scene).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(*scene, written, shownBy), QString());
        scene.shoot(QStringLiteral("outside-text-") + tag);
    }

    // At the usual width and in a narrow column: every part stays inside its card, a long e-mail
    // is cut (whole in its tooltip) and a large balance shrunk, the account's buttons wrap, names
    // are cut after a whole word with their badges kept, placeholders fit and the list shows
    // that it scrolls.
    void narrowCard_data()
    {
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<int>("width");
        for (const int width : {560, 380}) {
            for (const TaviLanguage language : {TaviLanguage::en, TaviLanguage::tr, TaviLanguage::ar})
                QTest::newRow(qPrintable(language.rawValue() + QStringLiteral(" ") + QString::number(width)))
                    << language << width;
        }
    }
    void narrowCard()
    {
        QFETCH(TaviLanguage, language);
        QFETCH(int, width);
        CardScene scene(language, TaviAIProvider::brimsteadCredits, width);
        const TaviCreditAccountProfile profile = longProfile(width < 500);
        scene.credits.connect(profile);
        scene.model->setHasSavedAPIKey(true);
        QVERIFY2(scene->ready(), qPrintable(scene->error()));
        QVERIFY(scene->click("modelListSectionHeader"));
        QVERIFY(scene->settle());

        // The credits section: the buttons and the balance inside the card, the title clear of
        // Refresh, the e-mail cut with the whole address as its tooltip.
        QQuickItem *credits = scene->find("creditsSection");
        for (const char *name : {"creditsTopUpButton", "creditsSpendingButton", "creditsSignOutButton",
                                 "creditsRefreshButton", "balanceText", "dollarText", "creditsEmailText"})
            QVERIFY2(within(scene->find(QString::fromLatin1(name)), credits), name);
        QQuickItem *title = scene->find("creditsTitle");
        QQuickItem *refresh = scene->find("creditsRefreshButton");
        QVERIFY(title->mapToScene({title->width(), 0}).x() <= refresh->mapToScene({0, 0}).x());
        QQuickItem *email = scene->find("creditsEmailText");
        if (width < 500)
            QVERIFY(email->property("truncated").toBool());
        QCOMPARE(QQmlProperty::read(email, "ToolTip.text", qmlContext(email)).toString(), profile.email);

        // The quick picks: the active model and the tiles' names cut at a word, badges kept.
        const TaviAIQuickPicksView picks = scene.model->quickPicks();
        QVERIFY(within(scene->find("activeModelCapsule"), scene->find("quickPicksSection")));
        QVERIFY(wholeOrCutAtWord(scene->find("activeModelText")->property("text").toString(), picks.activeText));
        for (int i = 0; i < picks.tiles.size(); ++i) {
            QQuickItem *tile = scene->find("quickPickTile" + QString::number(i));
            QQuickItem *badge = tile->findChild<QQuickItem *>("quickPickBadge");
            QVERIFY(badge->isVisible() && within(badge, tile));
            QVERIFY(wholeOrCutAtWord(tile->findChild<QQuickItem *>("quickPickTitle")->property("text").toString(),
                                     picks.tiles.at(i).title));
            QVERIFY(wholeOrCutAtWord(tile->findChild<QQuickItem *>("quickPickModelName")->property("text").toString(),
                                     picks.tiles.at(i).modelName));
        }

        // The list: names cut at a word with their badges inside the row, and a scroll bar.
        const TaviAIModelListView list = scene.model->modelList();
        for (int i = 0; i < list.rows.size(); ++i) {
            QQuickItem *row = scene->find("modelRow" + QString::number(i));
            QVERIFY(wholeOrCutAtWord(row->findChild<QQuickItem *>("modelName")->property("text").toString(),
                                     list.rows.at(i).name));
            QVERIFY(within(row->findChild<QQuickItem *>("modelBadges"), row));
        }
        QVERIFY(scene->find("modelListScroll")->findChild<QQuickItem *>("verticalScrollBar")->isVisible());
        scene.checkNamesAndPlaceholders();
        scene.shoot(QStringLiteral("card-width-%1-%2").arg(width).arg(language.rawValue()));

        // The own key, saved: its field's placeholder fits beside or above the buttons.
        QVERIFY(scene->click(scene->findAccessible(QAccessible::Button, scene.model->provider().title),
                             QStringLiteral("the provider section's header")));
        QVERIFY(scene->click("providerTile_openAI"));
        QVERIFY(scene->shown("apiKeyField") && scene->shown("clearKeyButton"));
        scene.checkNamesAndPlaceholders();
        scene.shoot(QStringLiteral("card-width-%1-own-key-%2").arg(width).arg(language.rawValue()));
    }
};

QTEST_MAIN(tst_TaviAISettingsCardQml)
#include "tst_TaviAISettingsCardQml.moc"
