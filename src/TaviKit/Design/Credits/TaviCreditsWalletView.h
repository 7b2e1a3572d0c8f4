#pragma once

#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"
#include "TaviKit/Design/Credits/TaviBudgetSummaryView.h"
#include "TaviKit/Design/Credits/TaviCreditsNotice.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The wallet popover as shown. Connected: the balance with its dollar value, the e-mail and the
// held credits, the app's budget summary, and the Top Up, Manage in Portal, Refresh and Sign Out
// buttons. Not connected: an explanation and the two portal buttons. Both: a header with the
// health dot and a refresh button, and the store's last error at the bottom.
struct TaviCreditsWalletView
{
    Q_GADGET
    QML_VALUE_TYPE(creditsWalletView)
    Q_PROPERTY(QColor dotColor MEMBER dotColor)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString refreshText MEMBER refreshText)
    Q_PROPERTY(bool refreshing MEMBER refreshing)
    Q_PROPERTY(bool connected MEMBER connected)
    Q_PROPERTY(QString balanceText MEMBER balanceText)
    Q_PROPERTY(QString dollarText MEMBER dollarText)
    Q_PROPERTY(QString emailText MEMBER emailText)
    Q_PROPERTY(QString heldText MEMBER heldText)
    Q_PROPERTY(TaviBudgetSummaryView summary MEMBER summary)
    Q_PROPERTY(QString explanation MEMBER explanation)
    Q_PROPERTY(QString topUpText MEMBER topUpText)
    Q_PROPERTY(QString portalText MEMBER portalText)
    Q_PROPERTY(QString signOutText MEMBER signOutText)
    Q_PROPERTY(bool showError MEMBER showError)
    Q_PROPERTY(TaviCreditsNotice error MEMBER error)

public:
    QColor dotColor{};
    QString title{};
    QString refreshText{}; // the header button's tooltip and the flow button's label
    bool refreshing = false; // a spinner in the header; both refresh buttons disabled
    bool connected = false;
    QString balanceText{};
    QString dollarText{};
    QString emailText{}; // "" hides it
    QString heldText{};  // "" hides it
    TaviBudgetSummaryView summary{};
    QString explanation{};
    QString topUpText{};
    QString portalText{};
    QString signOutText{};
    bool showError = false;
    TaviCreditsNotice error{};

    bool operator==(const TaviCreditsWalletView &) const = default;

    static TaviCreditsWalletView present(const TaviCreditsAccountStoreInterface &store, TaviLanguage language);

    // "≈ $12.34" for the available micros; not finite or negative dollars show as $0.00.
    static QString dollarValue(double dollars);
};
