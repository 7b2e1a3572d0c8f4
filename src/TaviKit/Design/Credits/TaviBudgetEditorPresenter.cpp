/*
 * Drives the app budget editor. It keeps the editable state, rebuilds the view from that state and
 * the store on every change, and emits viewChanged only when the view really differs. Save and
 * Clear run as coroutines that await the store. A QPointer guards against the presenter being
 * deleted while a request is pending, and another guards against the store going away.
 */
#include "TaviKit/Design/Credits/TaviBudgetEditorPresenter.h"

#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"
#include "TaviKit/Localization/TaviText.h"

TaviBudgetEditorPresenter::TaviBudgetEditorPresenter(TaviCreditsAccountStoreInterface &store, TaviLanguage language,
                                                     QObject *parent)
    : QObject(parent), m_store(&store), m_language(language)
{
    using Store = TaviCreditsAccountStoreInterface;
    // Store changes re-render the view, so the spinner, the enabled buttons and the Clear button
    // follow the store even while no one is typing.
    connect(&store, &Store::accountChanged, this, &TaviBudgetEditorPresenter::render);
    connect(&store, &Store::isSavingBudgetChanged, this, &TaviBudgetEditorPresenter::render);
    render();
}

void TaviBudgetEditorPresenter::setLanguage(TaviLanguage language)
{
    m_language = language;
    render();
}

void TaviBudgetEditorPresenter::reset()
{
    m_state = {};
    render();
}

void TaviBudgetEditorPresenter::toggleExpanded()
{
    // The fields are refilled only when the panel opens; closing it keeps whatever was typed.
    if (!m_state.isExpanded) {
        m_state.hydrate(m_store ? m_store->currentAppBudget() : std::nullopt);
        m_state.savedNotice.reset();
    }
    m_state.isExpanded = !m_state.isExpanded;
    render();
}

void TaviBudgetEditorPresenter::setDailyLimitText(const QString &text)
{
    m_state.dailyLimitText = text;
    render();
}

void TaviBudgetEditorPresenter::setMonthlyLimitText(const QString &text)
{
    m_state.monthlyLimitText = text;
    render();
}

void TaviBudgetEditorPresenter::saveCaps()
{
    m_state.validationError.reset();
    m_state.savedNotice.reset();
    const TaviCreditsUIFormatter::LimitInput daily = TaviCreditsUIFormatter::parseLimitInput(m_state.dailyLimitText);
    const TaviCreditsUIFormatter::LimitInput monthly = TaviCreditsUIFormatter::parseLimitInput(m_state.monthlyLimitText);
    if (!daily.valid || !monthly.valid) {
        using TaviCreditsUIFormatter::Refusal;
        // "1,000" and "12.500" are numbers, only their separator is unclear: say how to write them.
        const bool onlyGrouping = daily.refusal != Refusal::notANumber && monthly.refusal != Refusal::notANumber;
        // For example, "1,000" in one field and a blank in the other gives the grouping hint.
        // "abc" in either field gives the general message.
        m_state.validationError =
            onlyGrouping
                ? taviText(QStringLiteral("Use a space to group thousands: 1 000"),
                           QStringLiteral("Binlikleri ayırmak için boşluk kullanın: 1 000"), m_language)
                : taviText(QStringLiteral("Enter valid non-negative numbers (or leave blank for unlimited)."),
                           QStringLiteral("Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın)."),
                           m_language);
        render();
        return;
    }
    // Rendering before the request removes the old message while the save is running.
    render();
    if (m_store)
        runSave({.dailyLimitCredits = daily.value, .monthlyLimitCredits = monthly.value});
}

void TaviBudgetEditorPresenter::clearCaps()
{
    if (m_store)
        runClear();
}

QCoro::Task<> TaviBudgetEditorPresenter::runSave(TaviCreditsAccountStoreInterface::BudgetChange change)
{
    // The presenter may be deleted during the await; self becomes null, and nothing is touched
    // after resuming.
    QPointer<TaviBudgetEditorPresenter> self(this);
    const bool saved = co_await m_store->saveAppBudget(change);
    if (!self || !saved)
        co_return;
    m_state.savedNotice =
        taviText(QStringLiteral("App limits updated."), QStringLiteral("Uygulama limitleri güncellendi."), m_language);
    render();
}

QCoro::Task<> TaviBudgetEditorPresenter::runClear()
{
    QPointer<TaviBudgetEditorPresenter> self(this);
    const bool removed = co_await m_store->deleteAppBudget(std::nullopt);
    if (!self || !removed)
        co_return;
    // The fields are emptied only after the store confirms the removal; a failure leaves them as
    // typed.
    m_state.dailyLimitText.clear();
    m_state.monthlyLimitText.clear();
    m_state.validationError.reset();
    m_state.savedNotice = taviText(QStringLiteral("Caps removed."), QStringLiteral("Limitler kaldırıldı."), m_language);
    render();
}

void TaviBudgetEditorPresenter::render()
{
    TaviBudgetEditorView view = TaviBudgetEditorView::present(
        {.state = m_state,
         .budget = m_store ? m_store->currentAppBudget() : std::nullopt,
         .isSavingBudget = m_store && m_store->isSavingBudget()},
        m_language);
    // Skipping an equal view avoids a viewChanged for every keystroke that changes nothing
    // visible.
    if (view == m_view)
        return;
    m_view = std::move(view);
    Q_EMIT viewChanged();
}
