#pragma once

#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Design/Credits/TaviBudgetEditorUIState.h"
#include "TaviKit/Design/Credits/TaviBudgetEditorView.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The budget editor of the current app over the credits store: opening it reads the stored
// caps, Save sends both fields (blank or 0 for no cap) and Clear removes the app's budget. The
// request, the refresh after it and a failure's text (`lastError`) belong to the store; the
// editor shows "App limits updated." or "Caps removed." when the store took the change.
//
// Its language is the embedding view's, handed down. A request still running when the editor is
// gone finishes in the store and touches nothing here.
class TaviBudgetEditorPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the credits presenters")
    Q_PROPERTY(TaviBudgetEditorView view READ view NOTIFY viewChanged)

public:
    TaviBudgetEditorPresenter(TaviCreditsAccountStoreInterface &store, TaviLanguage language,
                              QObject *parent = nullptr);

    const TaviBudgetEditorView &view() const { return m_view; }
    const TaviBudgetEditorUIState &state() const { return m_state; }
    TaviLanguage language() const { return m_language; }
    void setLanguage(TaviLanguage language);
    // Back to a new editor's state: closed, empty, no message.
    void reset();

    // The header: opening re-reads the stored caps (dropping unsaved typing) and the notice.
    Q_INVOKABLE void toggleExpanded();
    Q_INVOKABLE void setDailyLimitText(const QString &text);
    Q_INVOKABLE void setMonthlyLimitText(const QString &text);
    // Checks both fields, then asks the store to save them; returns at once.
    Q_INVOKABLE void saveCaps();
    // Asks the store to remove the app's budget; returns at once.
    Q_INVOKABLE void clearCaps();

Q_SIGNALS:
    void viewChanged();

private:
    void render();
    QCoro::Task<> runSave(TaviCreditsAccountStoreInterface::BudgetChange change);
    QCoro::Task<> runClear();

    QPointer<TaviCreditsAccountStoreInterface> m_store;
    TaviLanguage m_language;
    TaviBudgetEditorUIState m_state;
    TaviBudgetEditorView m_view;
};
