#pragma once

#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Design/Credits/TaviCreditsHeaderPillView.h"
#include "TaviKit/Design/Credits/TaviCreditsWalletPopoverPresenter.h"
#include "TaviKit/Design/Credits/TaviLanguageAwareUIState.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The credits pill over the credits store, for a header or title bar: its look follows the
// store, a click opens the wallet popover below it (in the pill's language), and each time the
// pill is shown (appeared()) the store refreshes when its data is older than five minutes.
class TaviCreditsHeaderPillPresenter : public TaviLanguageAwareUIState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")
    Q_PROPERTY(TaviCreditsHeaderPillView view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool isPopoverPresented READ isPopoverPresented WRITE setPopoverPresented NOTIFY popoverPresentedChanged)
    Q_PROPERTY(TaviCreditsWalletPopoverPresenter *popover READ popover CONSTANT)

public:
    // `accentColor` tints the device code of the popover's sign-in block.
    TaviCreditsHeaderPillPresenter(TaviCreditsAccountStoreInterface &store, QColor accentColor,
                                   QObject *parent = nullptr);

    const TaviCreditsHeaderPillView &view() const { return m_view; }
    bool isPopoverPresented() const { return m_isPopoverPresented; }
    void setPopoverPresented(bool presented);
    TaviCreditsWalletPopoverPresenter *popover() const { return m_popover; }

    Q_INVOKABLE void togglePopover();
    Q_INVOKABLE void appeared();

Q_SIGNALS:
    void viewChanged();
    void popoverPresentedChanged();

protected:
    void languageChanged() override;

private:
    void render();

    QPointer<TaviCreditsAccountStoreInterface> m_store;
    bool m_isPopoverPresented = false;
    TaviCreditsWalletPopoverPresenter *m_popover;
    TaviCreditsHeaderPillView m_view;
};
