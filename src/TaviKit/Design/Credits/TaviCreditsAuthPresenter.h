#pragma once

#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Design/Credits/TaviCreditsAuthUIState.h"
#include "TaviKit/Design/Credits/TaviCreditsAuthView.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The credits sign-in block over the credits store: every sign-in is a call on the store, and
// what the block shows follows the store's published state and the block's own disclosures.
// Pages open in the default browser (QDesktopServices), only when https or http to this machine;
// the device code is copied to the clipboard.
//
// Its language is the embedding view's, handed down. A connection-code save still running when
// the block is gone finishes in the store and touches nothing here.
class TaviCreditsAuthPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the credits presenters")
    Q_PROPERTY(TaviCreditsAuthView view READ view NOTIFY viewChanged)

public:
    TaviCreditsAuthPresenter(TaviCreditsAccountStoreInterface &store, TaviLanguage language, QColor accentColor,
                             QObject *parent = nullptr);

    const TaviCreditsAuthView &view() const { return m_view; }
    const TaviCreditsAuthUIState &state() const { return m_state; }
    void setLanguage(TaviLanguage language);
    void setAccentColor(const QColor &color);
    // Back to a new block's state: every disclosure closed, no code typed, nothing copied.
    void reset();

    Q_INVOKABLE void toggleReconnectOptions();
    Q_INVOKABLE void toggleOtherOptions();
    Q_INVOKABLE void toggleManualToken();
    Q_INVOKABLE void setManualTokenInput(const QString &text);

    Q_INVOKABLE void startBrowserSignIn();
    Q_INVOKABLE void startDeviceSignIn();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void openConnectPage();
    Q_INVOKABLE void copyDeviceCode();
    Q_INVOKABLE void openVerificationPage();
    // Hands the typed code, as typed, to the store; returns at once. On success the field is
    // emptied and the block folds to its signed-in form; on failure nothing changes here.
    Q_INVOKABLE void saveManualToken();

Q_SIGNALS:
    void viewChanged();

private:
    void render();
    QCoro::Task<> runSave(QString token);

    QPointer<TaviCreditsAccountStoreInterface> m_store;
    TaviLanguage m_language;
    QColor m_accentColor;
    TaviCreditsAuthUIState m_state;
    TaviCreditsAuthView m_view;
};
