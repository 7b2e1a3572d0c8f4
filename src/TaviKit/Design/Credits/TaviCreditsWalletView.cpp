/*
 * Builds the wallet popover's view value from one read of the store, in the given language. The
 * texts that both states share are set in the designated initializer. The connected branch fills
 * the balance, dollar, e-mail, held and summary fields, and the other branch fills only the
 * explanation, so the fields of the unused branch keep their empty defaults. The error block is
 * filled from the store's last error in either state.
 */
#include "TaviKit/Design/Credits/TaviCreditsWalletView.h"

#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Design/Credits/TaviCreditsTone.h"
#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"
#include "TaviKit/Localization/TaviText.h"

#include <cmath>

TaviCreditsWalletView TaviCreditsWalletView::present(const TaviCreditsAccountStoreInterface &store,
                                                     TaviLanguage language)
{
    // Picks the English or the Turkish text for `language`, the same choice that makes the unit
    // "kr" in Turkish.
    const auto t = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    const std::optional<TaviCreditAccountProfile> &profile = store.profile();
    // `connected` needs both sign-in and a profile, which is what lets the connected branch
    // dereference `profile`.
    TaviCreditsWalletView view{
        .dotColor = TaviCreditsTones::color(TaviCreditsTones::health(store.healthStatus())),
        .title = t("Brimstead Credits", "Brimstead Kredisi"),
        .refreshText = t("Refresh", "Yenile"),
        .refreshing = store.isRefreshing(),
        .connected = store.isSignedIn() && profile,
        .topUpText = t("Top Up ↗", "Kredi Yükle ↗"),
        .portalText = t("Manage in Portal ↗", "Portalda Yönet ↗"),
        .signOutText = t("Sign Out", "Çıkış"),
    };
    if (view.connected) {
        view.balanceText = TaviCreditsUIFormatter::formatCreditsWithUnit(profile->creditsAvailable(), language);
        view.dollarText = dollarValue(profile->availableUSD());
        view.emailText = profile->email.value_or(QString());
        // When held micros are below 1, heldText stays empty, which hides the line.
        if (profile->heldMicros >= 1)
            view.heldText = QStringLiteral("\u00B7 ") + t("Held", "Bloke") + QStringLiteral(": ")
                            + TaviCreditsUIFormatter::formatCredits(profile->creditsHeld(), language);
        view.summary = TaviBudgetSummaryView::present(store.currentAppName(), store.currentAppBudget(),
                                                      store.budgetWarnings(), language);
    } else {
        // The same host goes into both language variants, so either text names the same portal.
        const QString host = TaviCreditsEndpoints::defaultPortalHost();
        view.explanation =
            taviText(QStringLiteral("Connect your ") + host
                         + QStringLiteral(" account once to share Brimstead AI credits and per-app spending limits "
                                          "across all Brimstead apps."),
                     QStringLiteral("Tek seferde ") + host
                         + QStringLiteral(" hesabınızı bağlayarak tüm Brimstead uygulamalarında ortak AI kredisi ve "
                                          "uygulama bazlı harcama limiti kullanın."),
                     language);
    }
    const std::optional<QString> &error = store.lastError();
    // An empty error string counts as no error. showError stays false and `error` keeps its
    // default.
    if (error && !error->isEmpty()) {
        view.showError = true;
        view.error = TaviCreditsNotice::error(*error);
    }
    return view;
}

QString TaviCreditsWalletView::dollarValue(double dollars)
{
    // `!(dollars > 0)` also catches NaN and zero. For example, -2 shows as "≈ $0.00" and 3.5 shows
    // as "≈ $3.50".
    if (!std::isfinite(dollars) || !(dollars > 0))
        dollars = 0;
    return QStringLiteral("\u2248 ") + QString::asprintf("$%.2f", dollars);
}
