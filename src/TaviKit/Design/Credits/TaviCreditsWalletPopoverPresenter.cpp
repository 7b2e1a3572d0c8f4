/*
 * Keeps a TaviCreditsWalletView in step with the credits store and passes the popover's actions to
 * the store. Every store signal and every language change runs render(), which builds a whole new
 * view and emits viewChanged only when it differs from the last one. The editor and auth
 * sub-presenters are children of this object and are reset when the popover appears or the
 * connected state flips. Store calls go through a QPointer, so they do nothing once the store is
 * gone.
 */
#include "TaviKit/Design/Credits/TaviCreditsWalletPopoverPresenter.h"

TaviCreditsWalletPopoverPresenter::TaviCreditsWalletPopoverPresenter(TaviCreditsAccountStoreInterface &store,
                                                                     QColor accentColor, QObject *parent)
    : TaviLanguageAwareUIState(parent), m_store(&store),
      m_editor(new TaviBudgetEditorPresenter(store, resolvedLanguage(), this)),
      m_auth(new TaviCreditsAuthPresenter(store, resolvedLanguage(), accentColor, this))
{
    using Store = TaviCreditsAccountStoreInterface;
    // All five signals lead to the same full re-render. The equality test in render() keeps
    // repeated signals from reaching QML.
    for (auto changed : {&Store::isSignedInChanged, &Store::profileChanged, &Store::isRefreshingChanged,
                         &Store::lastErrorChanged, &Store::accountChanged})
        connect(&store, changed, this, &TaviCreditsWalletPopoverPresenter::render);
    // m_view starts default-built with connected false. So a store that is already connected
    // counts as a group change here, and both sub-presenters are reset once.
    render();
}

void TaviCreditsWalletPopoverPresenter::setAccentColor(const QColor &color)
{
    m_auth->setAccentColor(color);
}

void TaviCreditsWalletPopoverPresenter::appeared()
{
    m_editor->reset();
    m_auth->reset();
    if (m_store)
        m_store->refreshIfStale(staleAfterSeconds);
}

void TaviCreditsWalletPopoverPresenter::refresh()
{
    // Nothing is started while a refresh runs, so a second click during a refresh starts nothing
    // new.
    if (m_store && !m_store->isRefreshing())
        m_store->refresh();
}

void TaviCreditsWalletPopoverPresenter::signOut()
{
    if (m_store)
        m_store->signOut();
}

void TaviCreditsWalletPopoverPresenter::openTopUpPage()
{
    if (m_store)
        m_store->openTopUpPage(resolvedLanguage());
}

void TaviCreditsWalletPopoverPresenter::openBudgetsPage()
{
    if (m_store)
        m_store->openBudgetsPage(resolvedLanguage());
}

void TaviCreditsWalletPopoverPresenter::languageChanged()
{
    m_editor->setLanguage(resolvedLanguage());
    m_auth->setLanguage(resolvedLanguage());
    render();
}

void TaviCreditsWalletPopoverPresenter::render()
{
    if (!m_store)
        return;
    TaviCreditsWalletView view = TaviCreditsWalletView::present(*m_store, resolvedLanguage());
    // This is compared against the previous view before that view is replaced below.
    const bool groupChanged = view.connected != m_view.connected;
    if (groupChanged) {
        // The other group's blocks are new ones.
        m_editor->reset();
        m_auth->reset();
    }
    // Signals that change nothing shown end here, with no viewChanged.
    if (view == m_view)
        return;
    m_view = std::move(view);
    Q_EMIT viewChanged();
}
