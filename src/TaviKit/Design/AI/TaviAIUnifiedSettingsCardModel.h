#pragma once

#include "TaviKit/AI/TaviAIConfig.h"
#include "TaviKit/AI/TaviAIModelCatalogStoreInterface.h"
#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Design/AI/TaviAIAdvancedSectionView.h"
#include "TaviKit/Design/AI/TaviAICreditsSectionView.h"
#include "TaviKit/Design/AI/TaviAIModelFilterCategory.h"
#include "TaviKit/Design/AI/TaviAIModelListView.h"
#include "TaviKit/Design/AI/TaviAIProviderSectionView.h"
#include "TaviKit/Design/AI/TaviAIQuickPicksView.h"
#include "TaviKit/Design/AI/TaviUnifiedModelRowItem.h"
#include "TaviKit/Design/Credits/TaviBudgetEditorPresenter.h"
#include "TaviKit/Design/Credits/TaviCreditsAuthPresenter.h"
#include "TaviKit/Design/Credits/TaviLanguageAwareUIState.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

// The AI settings card: how AI requests are served (the maker's credits account, a model of the
// catalogue, or a provider and key of the user's own) and which model is used. Five sections in
// a fixed order: credits and budget, quick picks, all models, provider and own key, advanced.
//
// The card keeps its UI state here, outside any view: the search text, the chosen category, the
// typed key, the key message and the four expansion flags survive every store update and
// re-render. It never stores a key: Save hands the trimmed key to the host, Clear asks the host,
// and whether a key is saved comes from the host.
//
// The host owns the configuration: it sets `config` (which re-renders and reports nothing back),
// and every change the card makes replaces the whole value and emits configEdited().
//
// Each time the card is shown (appeared()) it asks the credits store to refresh when its data is
// older than 300 seconds and then, once that finished, the catalogue store to refresh with local
// discovery; disappeared() drops a sequence still running before its next step.
class TaviAIUnifiedSettingsCardModel : public TaviLanguageAwareUIState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY viewChanged)
    Q_PROPERTY(TaviAICreditsSectionView credits READ credits NOTIFY viewChanged)
    Q_PROPERTY(TaviAIQuickPicksView quickPicks READ quickPicks NOTIFY viewChanged)
    Q_PROPERTY(TaviAIModelListView modelList READ modelList NOTIFY viewChanged)
    Q_PROPERTY(TaviAIProviderSectionView provider READ provider NOTIFY viewChanged)
    Q_PROPERTY(TaviAIAdvancedSectionView advanced READ advanced NOTIFY viewChanged)
    Q_PROPERTY(TaviBudgetEditorPresenter *editor READ editor CONSTANT)
    Q_PROPERTY(TaviCreditsAuthPresenter *auth READ auth CONSTANT)

public:
    // Seconds after which a shown card asks the credits store for fresh data.
    static constexpr double staleAfterSeconds = 300;

    struct HostActions {
        // Saves the trimmed, non-empty key for the endpoint configured now, the one the user
        // entered it for (see TaviAIKeychainAPIKey); true when it was kept.
        std::function<bool(const QString &key, const QString &endpointURL)> saveAPIKey;
        // Deletes the saved key; true when it is gone. Absent: no Clear button.
        std::function<bool()> clearAPIKey{};
        // Connects the sibling AI app. Absent: no button.
        std::function<void()> connectCarrowen{};
    };

    TaviAIUnifiedSettingsCardModel(TaviCreditsAccountStoreInterface &creditsStore,
                                   TaviAIModelCatalogStoreInterface &catalogStore, TaviAIConfig config,
                                   HostActions actions, QColor accentColor, QObject *parent = nullptr);
    ~TaviAIUnifiedSettingsCardModel() override;

    // The host's side of the configuration.
    const TaviAIConfig &config() const { return m_config; }
    void setConfig(const TaviAIConfig &config);
    bool hasSavedAPIKey() const { return m_hasSavedAPIKey; }
    void setHasSavedAPIKey(bool saved);
    // The origin the host's saved key may go to (TaviAIKeychainAPIKey::savedOrigin()); empty:
    // nowhere until it is saved again. While it differs from the configured endpoint's origin the
    // own-key block says so. None (the default): the host does not say, and nothing is shown.
    const std::optional<QString> &savedAPIKeyOrigin() const { return m_savedAPIKeyOrigin; }
    void setSavedAPIKeyOrigin(const std::optional<QString> &origin);
    QColor accentColor() const { return m_accentColor; }
    void setAccentColor(const QColor &color);

    // The UI state.
    const QString &searchQuery() const { return m_searchQuery; }
    TaviAIModelFilterCategory selectedCategory() const { return m_selectedCategory; }
    const QString &apiKeyInput() const { return m_apiKeyInput; }
    bool showBudgetEditor() const { return m_showBudgetEditor; }
    bool showAllModels() const { return m_showAllModels; }
    bool showOwnKeySection() const { return m_showOwnKeySection; }
    bool showAdvancedSettings() const { return m_showAdvancedSettings; }

    // The unified model rows of the last render, handed alike to the three sections that list them.
    const QList<TaviUnifiedModelRowItem> &rows() const { return m_rows; }

    const TaviAICreditsSectionView &credits() const { return m_credits; }
    const TaviAIQuickPicksView &quickPicks() const { return m_quickPicks; }
    const TaviAIModelListView &modelList() const { return m_modelList; }
    const TaviAIProviderSectionView &provider() const { return m_provider; }
    const TaviAIAdvancedSectionView &advanced() const { return m_advanced; }
    TaviBudgetEditorPresenter *editor() const { return m_editor; }
    TaviCreditsAuthPresenter *auth() const { return m_auth; }

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();

    Q_INVOKABLE void toggleBudgetEditor();
    Q_INVOKABLE void toggleAllModels();
    Q_INVOKABLE void toggleOwnKeySection();
    Q_INVOKABLE void toggleAdvancedSettings();

    // Credits section.
    Q_INVOKABLE void refreshCredits();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void openTopUpPage();
    Q_INVOKABLE void openBudgetsPage();

    // Quick picks and the model list: the first row with this id.
    Q_INVOKABLE void selectRow(const QString &rowId);
    Q_INVOKABLE void setSearchQuery(const QString &query);
    // A category's raw value; an unknown one changes nothing.
    Q_INVOKABLE void selectCategory(const QString &category);

    // Provider and own key. A provider's raw value; an unknown one changes nothing.
    Q_INVOKABLE void selectProvider(const QString &provider);
    Q_INVOKABLE void setApiKeyInput(const QString &text);
    Q_INVOKABLE void saveAPIKey();
    Q_INVOKABLE void clearAPIKey();
    Q_INVOKABLE void connectCarrowen();

    // Advanced: written into the configuration as typed, unchecked.
    Q_INVOKABLE void setEndpointURL(const QString &text);
    Q_INVOKABLE void setModel(const QString &text);
    Q_INVOKABLE void updateModelList();

Q_SIGNALS:
    void viewChanged();
    // Every change of the configuration, the host's and the card's.
    void configChanged();
    // A change the card made, for the host to keep.
    void configEdited(const TaviAIConfig &config);

protected:
    void languageChanged() override;

private:
    void editConfig(const TaviAIConfig &config);
    void rebuildRows();
    void render();
    QCoro::Task<> runAppearance(quint64 generation);

    QPointer<TaviCreditsAccountStoreInterface> m_creditsStore;
    QPointer<TaviAIModelCatalogStoreInterface> m_catalogStore;
    TaviAIConfig m_config;
    HostActions m_actions;
    QColor m_accentColor;
    bool m_hasSavedAPIKey = false;
    std::optional<QString> m_savedAPIKeyOrigin;

    QString m_searchQuery;
    TaviAIModelFilterCategory m_selectedCategory = TaviAIModelFilterCategory::all;
    QString m_apiKeyInput;
    TaviAIProviderSectionView::Feedback m_apiKeyFeedback = TaviAIProviderSectionView::Feedback::none;
    bool m_showBudgetEditor = false;
    bool m_showAllModels = false;
    bool m_showOwnKeySection = false;
    bool m_showAdvancedSettings = false;

    quint64 m_generation = 0;
    QList<TaviUnifiedModelRowItem> m_rows;
    TaviBudgetEditorPresenter *m_editor;
    TaviCreditsAuthPresenter *m_auth;
    TaviAICreditsSectionView m_credits;
    TaviAIQuickPicksView m_quickPicks;
    TaviAIModelListView m_modelList;
    TaviAIProviderSectionView m_provider;
    TaviAIAdvancedSectionView m_advanced;
};
