/*
 * Holds the AI settings card's state: the configuration, section toggles, search and category,
 * typed key and last key result, and rows built from the model catalogue. Store signals and every
 * setter funnel into render. render rebuilds five section views and emits viewChanged only when
 * one of them differs. User edits pass through editConfig, which also emits configEdited.
 * setConfig, used when the host pushes a value, does not. appeared starts a refresh coroutine that
 * disappeared cancels by bumping m_generation.
 */
#include "TaviKit/Design/AI/TaviAIUnifiedSettingsCardModel.h"

#include "TaviKit/Design/AI/TaviAIModelSelection.h"
#include "TaviKit/Design/AI/TaviUnifiedCatalogBuilder.h"

// The two presenters are parented to this object. The initial rebuildRows and render give a
// complete view before any store signal arrives.
TaviAIUnifiedSettingsCardModel::TaviAIUnifiedSettingsCardModel(TaviCreditsAccountStoreInterface &creditsStore,
                                                               TaviAIModelCatalogStoreInterface &catalogStore,
                                                               TaviAIConfig config, HostActions actions,
                                                               QColor accentColor, QObject *parent)
    : TaviLanguageAwareUIState(parent), m_creditsStore(&creditsStore), m_catalogStore(&catalogStore),
      m_config(std::move(config)), m_actions(std::move(actions)), m_accentColor(accentColor),
      m_editor(new TaviBudgetEditorPresenter(creditsStore, resolvedLanguage(), this)),
      m_auth(new TaviCreditsAuthPresenter(creditsStore, resolvedLanguage(), accentColor, this))
{
    using Credits = TaviCreditsAccountStoreInterface;
    // Credit changes only affect the rendered sections, so they call render directly without
    // rebuilding rows.
    for (auto changed : {&Credits::isSignedInChanged, &Credits::profileChanged, &Credits::isRefreshingChanged,
                         &Credits::lastErrorChanged, &Credits::accountChanged})
        connect(&creditsStore, changed, this, &TaviAIUnifiedSettingsCardModel::render);
    // Rows are derived from the document and from discovered local models. They must be rebuilt
    // before render, or render would present stale m_rows.
    connect(&catalogStore, &TaviAIModelCatalogStoreInterface::documentChanged, this, [this] {
        rebuildRows();
        render();
    });
    connect(&catalogStore, &TaviAIModelCatalogStoreInterface::discoveredLocalModelsChanged, this, [this] {
        rebuildRows();
        render();
    });
    connect(&catalogStore, &TaviAIModelCatalogStoreInterface::isSyncingChanged, this,
            &TaviAIUnifiedSettingsCardModel::render);
    rebuildRows();
    render();
}

TaviAIUnifiedSettingsCardModel::~TaviAIUnifiedSettingsCardModel() = default;

void TaviAIUnifiedSettingsCardModel::setConfig(const TaviAIConfig &config)
{
    // An equal config returns without signals. No configEdited is sent, so a value pushed by the
    // host is not echoed back as a user edit.
    if (config == m_config)
        return;
    m_config = config;
    Q_EMIT configChanged();
    render();
}

void TaviAIUnifiedSettingsCardModel::editConfig(const TaviAIConfig &config)
{
    // No equality check here. selectRow and selectProvider therefore emit configEdited even when
    // they re-pick the current value.
    m_config = config;
    Q_EMIT configChanged();
    Q_EMIT configEdited(m_config);
    render();
}

void TaviAIUnifiedSettingsCardModel::setHasSavedAPIKey(bool saved)
{
    if (saved == m_hasSavedAPIKey)
        return;
    m_hasSavedAPIKey = saved;
    render();
}

void TaviAIUnifiedSettingsCardModel::setSavedAPIKeyOrigin(const std::optional<QString> &origin)
{
    if (origin == m_savedAPIKeyOrigin)
        return;
    m_savedAPIKeyOrigin = origin;
    render();
}

void TaviAIUnifiedSettingsCardModel::setAccentColor(const QColor &color)
{
    if (color == m_accentColor)
        return;
    m_accentColor = color;
    // The auth presenter gets the accent as well, since it draws with it independently.
    m_auth->setAccentColor(color);
    render();
}

// MARK: - Appearance

void TaviAIUnifiedSettingsCardModel::appeared()
{
    // The coroutine is started and not awaited. It carries the generation current at this moment.
    runAppearance(m_generation);
}

void TaviAIUnifiedSettingsCardModel::disappeared()
{
    // A refresh still pending from an earlier appearance sees a different generation after its
    // first await and stops.
    ++m_generation;
}

QCoro::Task<> TaviAIUnifiedSettingsCardModel::runAppearance(quint64 generation)
{
    // The QPointers detect destruction during a co_await. If the card appears at generation 3 and
    // disappears, making it 4, the returning credits refresh finds 4 ≠ 3 and skips the catalogue
    // refresh.
    const QPointer<TaviAIUnifiedSettingsCardModel> self(this);
    QPointer<TaviCreditsAccountStoreInterface> credits = m_creditsStore;
    if (credits)
        co_await credits->refreshIfStale(staleAfterSeconds);
    if (!self || self->m_generation != generation)
        co_return;
    // After resuming, members are reached through `self`, which was just checked to be alive.
    QPointer<TaviAIModelCatalogStoreInterface> catalog = self->m_catalogStore;
    if (catalog)
        co_await catalog->refresh(false, true);
}

// MARK: - Sections

void TaviAIUnifiedSettingsCardModel::toggleBudgetEditor()
{
    // Only opening the editor resets it. Closing it keeps its presenter's state.
    m_showBudgetEditor = !m_showBudgetEditor;
    if (m_showBudgetEditor)
        m_editor->reset(); // a shown editor starts anew
    render();
}

void TaviAIUnifiedSettingsCardModel::toggleAllModels()
{
    m_showAllModels = !m_showAllModels;
    render();
}

void TaviAIUnifiedSettingsCardModel::toggleOwnKeySection()
{
    m_showOwnKeySection = !m_showOwnKeySection;
    render();
}

void TaviAIUnifiedSettingsCardModel::toggleAdvancedSettings()
{
    m_showAdvancedSettings = !m_showAdvancedSettings;
    render();
}

void TaviAIUnifiedSettingsCardModel::refreshCredits()
{
    // Not started while a refresh is already running, so taps do not stack requests.
    if (m_creditsStore && !m_creditsStore->isRefreshing())
        m_creditsStore->refresh();
}

void TaviAIUnifiedSettingsCardModel::signOut()
{
    if (m_creditsStore)
        m_creditsStore->signOut();
}

void TaviAIUnifiedSettingsCardModel::openTopUpPage()
{
    if (m_creditsStore)
        m_creditsStore->openTopUpPage(resolvedLanguage());
}

void TaviAIUnifiedSettingsCardModel::openBudgetsPage()
{
    if (m_creditsStore)
        m_creditsStore->openBudgetsPage(resolvedLanguage());
}

// The id match is exact and case-sensitive against the current rows. An unknown id changes
// nothing.
void TaviAIUnifiedSettingsCardModel::selectRow(const QString &rowId)
{
    if (!m_catalogStore)
        return;
    for (const TaviUnifiedModelRowItem &row : std::as_const(m_rows)) {
        if (row.id == rowId) {
            editConfig(TaviAIModelSelection::applyModelSelection(row, m_config, m_catalogStore->document()));
            return;
        }
    }
}

void TaviAIUnifiedSettingsCardModel::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    render();
}

void TaviAIUnifiedSettingsCardModel::selectCategory(const QString &category)
{
    // An unrecognised raw string is ignored, and the view stays as it was.
    const std::optional<TaviAIModelFilterCategory> chosen = TaviAIModelFilterCategory::fromRaw(category);
    if (!chosen)
        return;
    m_selectedCategory = *chosen;
    render();
}

void TaviAIUnifiedSettingsCardModel::selectProvider(const QString &provider)
{
    const std::optional<TaviAIProvider> chosen = TaviAIProvider::fromRaw(provider);
    if (!chosen || !m_catalogStore)
        return;
    const TaviAIModelSelection::ProviderChoice choice =
        TaviAIModelSelection::selectProvider(*chosen, m_catalogStore->discoveredLocalModels().size());
    // Feedback and category are set before editConfig, so its single render shows the new provider
    // with both.
    m_apiKeyFeedback = TaviAIProviderSectionView::Feedback::none;
    m_selectedCategory = choice.category;
    editConfig(choice.config);
}

void TaviAIUnifiedSettingsCardModel::setApiKeyInput(const QString &text)
{
    if (text == m_apiKeyInput)
        return;
    m_apiKeyInput = text;
    render();
}

// Empty or whitespace-only input, or no host save action, does nothing and gives no feedback. The
// key is saved together with the current endpoint.
void TaviAIUnifiedSettingsCardModel::saveAPIKey()
{
    const std::optional<QString> key = TaviAIModelSelection::keyToSave(m_apiKeyInput);
    if (!key || !m_actions.saveAPIKey)
        return;
    const QPointer<TaviAIUnifiedSettingsCardModel> self(this);
    const bool saved = m_actions.saveAPIKey(*key, m_config.endpointURL);
    // The host callback runs synchronously and might destroy the card, so members are not touched
    // unless `self` survived.
    if (!self)
        return;
    // Only a successful save clears the input. A failure keeps the typed key so it can be retried.
    if (saved) {
        m_apiKeyInput.clear();
        m_apiKeyFeedback = TaviAIProviderSectionView::Feedback::saved;
    } else {
        m_apiKeyFeedback = TaviAIProviderSectionView::Feedback::saveFailed;
    }
    render();
}

void TaviAIUnifiedSettingsCardModel::clearAPIKey()
{
    // The same guard applies as for saving. A removal clears any typed text too.
    if (!m_actions.clearAPIKey)
        return;
    const QPointer<TaviAIUnifiedSettingsCardModel> self(this);
    const bool removed = m_actions.clearAPIKey();
    if (!self)
        return;
    if (removed) {
        m_apiKeyInput.clear();
        m_apiKeyFeedback = TaviAIProviderSectionView::Feedback::removed;
    } else {
        m_apiKeyFeedback = TaviAIProviderSectionView::Feedback::removeFailed;
    }
    render();
}

void TaviAIUnifiedSettingsCardModel::connectCarrowen()
{
    if (m_actions.connectCarrowen)
        m_actions.connectCarrowen();
}

void TaviAIUnifiedSettingsCardModel::setEndpointURL(const QString &text)
{
    // The edit goes through a copy so editConfig emits the whole new config. Unchanged text is
    // skipped to avoid spurious edits.
    if (text == m_config.endpointURL)
        return;
    TaviAIConfig config = m_config;
    config.endpointURL = text;
    editConfig(config);
}

void TaviAIUnifiedSettingsCardModel::setModel(const QString &text)
{
    if (text == m_config.model)
        return;
    TaviAIConfig config = m_config;
    config.model = text;
    editConfig(config);
}

void TaviAIUnifiedSettingsCardModel::updateModelList()
{
    // Skipped while a sync is running. Otherwise the refresh passes true for both arguments.
    if (m_catalogStore && !m_catalogStore->isSyncing())
        m_catalogStore->refresh(true, true);
}

// MARK: - Rendering

void TaviAIUnifiedSettingsCardModel::languageChanged()
{
    // The presenters and the row builder all take the language, so rows are rebuilt before
    // rendering.
    m_editor->setLanguage(resolvedLanguage());
    m_auth->setLanguage(resolvedLanguage());
    rebuildRows();
    render();
}

void TaviAIUnifiedSettingsCardModel::rebuildRows()
{
    if (m_catalogStore)
        m_rows = TaviUnifiedCatalogBuilder::buildRows(m_catalogStore->document(),
                                                      m_catalogStore->discoveredLocalModels(), resolvedLanguage());
}

void TaviAIUnifiedSettingsCardModel::render()
{
    // Without both stores nothing is rendered, and the last published views remain.
    if (!m_creditsStore || !m_catalogStore)
        return;
    const TaviLanguage language = resolvedLanguage();
    TaviAICreditsSectionView credits = TaviAICreditsSectionView::present(*m_creditsStore, m_showBudgetEditor, language);
    // Compared with the previously published credits view, so the auth presenter resets only when
    // the connected state flips.
    if (credits.connected != m_credits.connected)
        m_auth->reset(); // the other group's sign-in block is a new one
    TaviAIQuickPicksView quickPicks = TaviAIQuickPicksView::present(m_rows, m_config.model, language, m_accentColor);
    TaviAIModelListView modelList = TaviAIModelListView::present({
        .rows = m_rows,
        .searchQuery = m_searchQuery,
        .category = m_selectedCategory,
        .expanded = m_showAllModels,
        .configuredModel = m_config.model,
        .language = language,
        .accent = m_accentColor,
    });
    TaviAIProviderSectionView provider = TaviAIProviderSectionView::present({
        .provider = m_config.provider,
        .expanded = m_showOwnKeySection,
        .hasSavedAPIKey = m_hasSavedAPIKey,
        .savedKeyOrigin = m_savedAPIKeyOrigin,
        .endpointURL = m_config.endpointURL,
        .canClear = static_cast<bool>(m_actions.clearAPIKey),
        .canConnectCarrowen = static_cast<bool>(m_actions.connectCarrowen),
        .isSignedIn = m_creditsStore->isSignedIn(),
        .keyInput = m_apiKeyInput,
        .feedback = m_apiKeyFeedback,
        .language = language,
        .accent = m_accentColor,
    });
    TaviAIAdvancedSectionView advanced = TaviAIAdvancedSectionView::present({
        .config = m_config,
        .expanded = m_showAdvancedSettings,
        .catalogVersion = m_catalogStore->document().catalogVersion,
        .rowCount = m_rows.size(),
        .localModelCount = m_catalogStore->discoveredLocalModels().size(),
        .syncing = m_catalogStore->isSyncing(),
        .language = language,
    });
    // When all five views equal the published ones, viewChanged is not emitted. The moves happen
    // only after the comparison, which still needs the new values.
    if (credits == m_credits && quickPicks == m_quickPicks && modelList == m_modelList && provider == m_provider
        && advanced == m_advanced)
        return;
    m_credits = std::move(credits);
    m_quickPicks = std::move(quickPicks);
    m_modelList = std::move(modelList);
    m_provider = std::move(provider);
    m_advanced = std::move(advanced);
    Q_EMIT viewChanged();
}
