/*
 * Keeps the header pill's view in step with the store and owns the wallet popover presenter,
 * created as its child with the same store and accent colour. Store signals and language changes
 * re-render through render(), which emits viewChanged only on a real change. Popover visibility is
 * plain state with its own signal.
 */
#include "TaviKit/Design/Credits/TaviCreditsHeaderPillPresenter.h"

TaviCreditsHeaderPillPresenter::TaviCreditsHeaderPillPresenter(TaviCreditsAccountStoreInterface &store,
                                                               QColor accentColor, QObject *parent)
    : TaviLanguageAwareUIState(parent), m_store(&store),
      m_popover(new TaviCreditsWalletPopoverPresenter(store, accentColor, this))
{
    using Store = TaviCreditsAccountStoreInterface;
    // Re-renders on sign-in, profile and account changes.
    for (auto changed : {&Store::isSignedInChanged, &Store::profileChanged, &Store::accountChanged})
        connect(&store, changed, this, &TaviCreditsHeaderPillPresenter::render);
    render();
}

void TaviCreditsHeaderPillPresenter::setPopoverPresented(bool presented)
{
    // Returning early on an equal value means that writing the same value from QML emits no
    // signal.
    if (presented == m_isPopoverPresented)
        return;
    m_isPopoverPresented = presented;
    Q_EMIT popoverPresentedChanged();
}

void TaviCreditsHeaderPillPresenter::togglePopover()
{
    setPopoverPresented(!m_isPopoverPresented);
}

void TaviCreditsHeaderPillPresenter::appeared()
{
    // Uses the popover's threshold, so the pill and the popover share one idea of stale data.
    if (m_store)
        m_store->refreshIfStale(TaviCreditsWalletPopoverPresenter::staleAfterSeconds);
}

void TaviCreditsHeaderPillPresenter::languageChanged()
{
    // The popover shows the pill's language: its override, or the current one like the pill.
    m_popover->setLanguageOverride(languageOverride());
    render();
}

void TaviCreditsHeaderPillPresenter::render()
{
    // Once the store is gone, the last view is kept as it was.
    if (!m_store)
        return;
    TaviCreditsHeaderPillView view = TaviCreditsHeaderPillView::present(*m_store, resolvedLanguage());
    if (view == m_view)
        return;
    m_view = std::move(view);
    Q_EMIT viewChanged();
}
