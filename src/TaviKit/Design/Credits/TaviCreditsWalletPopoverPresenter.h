#pragma once

#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Design/Credits/TaviBudgetEditorPresenter.h"
#include "TaviKit/Design/Credits/TaviCreditsAuthPresenter.h"
#include "TaviKit/Design/Credits/TaviCreditsWalletView.h"
#include "TaviKit/Design/Credits/TaviLanguageAwareUIState.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The credits wallet over the credits store: the balance, the app's budget summary and editor,
// the account's buttons and the sign-in block, all following the store. Each time its view is
// shown (appeared()) the store refreshes when its data is older than five minutes, and the
// editor and the sign-in block start anew; the editor also starts anew each time an account
// becomes connected, and the sign-in block each time it moves between the two groups.
//
// Refresh and Sign Out start the store's operation and return at once; failures show as the
// store's `lastError` at the bottom.
class TaviCreditsWalletPopoverPresenter : public TaviLanguageAwareUIState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")
    Q_PROPERTY(TaviCreditsWalletView view READ view NOTIFY viewChanged)
    Q_PROPERTY(TaviBudgetEditorPresenter *editor READ editor CONSTANT)
    Q_PROPERTY(TaviCreditsAuthPresenter *auth READ auth CONSTANT)

public:
    // Seconds after which a shown view asks the store for fresh data.
    static constexpr double staleAfterSeconds = 300;

    TaviCreditsWalletPopoverPresenter(TaviCreditsAccountStoreInterface &store, QColor accentColor,
                                      QObject *parent = nullptr);

    const TaviCreditsWalletView &view() const { return m_view; }
    TaviBudgetEditorPresenter *editor() const { return m_editor; }
    TaviCreditsAuthPresenter *auth() const { return m_auth; }
    void setAccentColor(const QColor &color);

    // The view is shown: fresh sub-blocks, and a refresh when the data is stale.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void openTopUpPage();
    Q_INVOKABLE void openBudgetsPage();

Q_SIGNALS:
    void viewChanged();

protected:
    void languageChanged() override;

private:
    void render();

    QPointer<TaviCreditsAccountStoreInterface> m_store;
    TaviBudgetEditorPresenter *m_editor;
    TaviCreditsAuthPresenter *m_auth;
    TaviCreditsWalletView m_view;
};
