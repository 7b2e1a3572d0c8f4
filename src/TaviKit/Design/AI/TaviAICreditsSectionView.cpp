/*
 * Assembles the credits section from the account store in one pass. Fixed texts and state flags
 * come first, then balance, e-mail and budget summary only when connected. The store's last error
 * comes last and shows whether or not the user is connected.
 */
#include "TaviKit/Design/AI/TaviAICreditsSectionView.h"

#include "TaviKit/Design/Credits/TaviCreditsTone.h"
#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"
#include "TaviKit/Design/Credits/TaviCreditsWalletView.h"
#include "TaviKit/Localization/TaviText.h"

TaviAICreditsSectionView TaviAICreditsSectionView::present(const TaviCreditsAccountStoreInterface &store,
                                                           bool editorShown, TaviLanguage language)
{
    const auto t = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    // Taken by reference from the store; the dereferences below rely on connected being true only
    // when this holds a value.
    const std::optional<TaviCreditAccountProfile> &profile = store.profile();
    TaviAICreditsSectionView view{
        .dotColor = TaviCreditsTones::color(TaviCreditsTones::health(store.healthStatus())),
        .title = t("1. Brimstead Account (Easiest Way)", "1. Brimstead Hesabı (En Kolay Yol)"),
        .signedIn = store.isSignedIn(),
        .refreshText = t("Refresh", "Yenile"),
        .refreshing = store.isRefreshing(),
        .notConnectedText = t("Not connected", "Bağlı değil"),
        .connected = store.isSignedIn() && profile,
        .topUpText = t("Top Up ↗", "Kredi Yükle ↗"),
        .spendingText = t("Spending ↗", "Harcama Özeti ↗"),
        .signOutText = t("Sign Out", "Çıkış"),
        .editorToggleText = t("Spending limits & low-balance alerts", "Harcama limiti ve düşük bakiye uyarısı"),
        .editorShown = editorShown,
        .pitch = t("Use all AI models right away with one account — no API keys or technical setup needed.",
                   "API anahtarı veya teknik kurulum gerekmeden tek hesapla tüm AI modellerini hemen kullanın."),
    };
    // Connected needs both sign-in and a profile, so the profile is never empty here. Signed in
    // without a profile leaves these fields at their defaults.
    if (view.connected) {
        view.balanceText = TaviCreditsUIFormatter::formatCreditsWithUnit(profile->creditsAvailable(), language);
        view.dollarText = TaviCreditsWalletView::dollarValue(profile->availableUSD());
        view.emailText = profile->email.value_or(QString());
        const QList<TaviBudgetWarning> warnings = store.budgetWarnings();
        const std::optional<TaviAppBudgetStatus> budget = store.currentAppBudget();
        // A warning or a budget is enough for the summary; with neither, summary keeps its default
        // and present() is not called.
        view.showSummary = !warnings.isEmpty() || budget.has_value();
        if (view.showSummary)
            view.summary = TaviBudgetSummaryView::present(store.currentAppName(), budget, warnings, language);
    }
    const std::optional<QString> &error = store.lastError();
    // An error that is present but empty counts as no error.
    if (error && !error->isEmpty()) {
        view.showError = true;
        view.error = TaviCreditsNotice::error(*error);
    }
    return view;
}
