#pragma once

#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Design/Credits/TaviBudgetSummaryView.h"
#include "TaviKit/Design/Credits/TaviCreditsNotice.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QString>
#include <QtQml/qqml.h>

// The credits section of the AI settings: the health dot and title with a refresh button
// (signed in) or a "Not connected" badge; connected, the balance with its dollar value, the
// e-mail, the Top Up, Spending and Sign Out buttons, the app's budget summary and the toggle of
// the budget editor; not connected (also signed in without a profile yet), a pitch and the
// sign-in block; and the store's last error.
struct TaviAICreditsSectionView
{
    Q_GADGET
    QML_VALUE_TYPE(aiCreditsSectionView)
    Q_PROPERTY(QColor dotColor MEMBER dotColor)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool signedIn MEMBER signedIn)
    Q_PROPERTY(QString refreshText MEMBER refreshText)
    Q_PROPERTY(bool refreshing MEMBER refreshing)
    Q_PROPERTY(QString notConnectedText MEMBER notConnectedText)
    Q_PROPERTY(bool connected MEMBER connected)
    Q_PROPERTY(QString balanceText MEMBER balanceText)
    Q_PROPERTY(QString dollarText MEMBER dollarText)
    Q_PROPERTY(QString emailText MEMBER emailText)
    Q_PROPERTY(QString topUpText MEMBER topUpText)
    Q_PROPERTY(QString spendingText MEMBER spendingText)
    Q_PROPERTY(QString signOutText MEMBER signOutText)
    Q_PROPERTY(bool showSummary MEMBER showSummary)
    Q_PROPERTY(TaviBudgetSummaryView summary MEMBER summary)
    Q_PROPERTY(QString editorToggleText MEMBER editorToggleText)
    Q_PROPERTY(bool editorShown MEMBER editorShown)
    Q_PROPERTY(QString pitch MEMBER pitch)
    Q_PROPERTY(bool showError MEMBER showError)
    Q_PROPERTY(TaviCreditsNotice error MEMBER error)

public:
    QColor dotColor{};
    QString title{};
    bool signedIn = false; // the refresh button; else the badge
    QString refreshText{};
    bool refreshing = false;
    QString notConnectedText{};
    bool connected = false; // signed in with a profile
    QString balanceText{};
    QString dollarText{};
    QString emailText{}; // "" hides it
    QString topUpText{};
    QString spendingText{};
    QString signOutText{};
    bool showSummary = false; // a warning or a budget of this app
    TaviBudgetSummaryView summary{};
    QString editorToggleText{};
    bool editorShown = false;
    QString pitch{};
    bool showError = false;
    TaviCreditsNotice error{};

    bool operator==(const TaviAICreditsSectionView &) const = default;

    static TaviAICreditsSectionView present(const TaviCreditsAccountStoreInterface &store, bool editorShown,
                                            TaviLanguage language);
};
