#pragma once

#include "TaviKit/Credits/TaviCreditsAccountManager.h"
#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"

#include <QDateTime>

#include <functional>

// The user's credits account as the kit shows it: signed in or not, the profile with balances
// and budgets, the gateway's AI providers, when it was last settled and the last message for the
// user. It owns no network or file code; every token, file and gateway operation is an awaited
// call into its TaviCreditsAccountManager, and it continues on the main thread afterwards.
//
// refresh(): no saved token signs the store out (no profile, no providers) and stamps it; with a
// token the profile is fetched, then the AI providers (their failure is silent and keeps the
// previous list). A failed profile request sets `lastError` to the error's text; only
// `unauthorized` also signs out. An answer for a token that was removed or replaced while it
// was on its way is dropped, and the refresh starts over with the token now saved, so a
// sign-out is never undone by a late answer.
//
// Budgets: one operation at a time (`isSavingBudget`); on success the store refreshes, waiting
// for a refresh already running to end first, so the new budget shows.
//
// A coroutine of the store checks after every wait that the store still exists; a store may be
// destroyed while one waits.
class TaviCreditsAccountStore : public TaviCreditsAccountStoreInterface
{
    Q_OBJECT
public:
    // The current time; injectable so tests run in virtual time.
    using Clock = std::function<QDateTime()>;

    // Starts signed out with nothing known; touches no file and sends nothing.
    explicit TaviCreditsAccountStore(TaviCreditsAccountManager &manager, Clock clock = {}, QObject *parent = nullptr);
    ~TaviCreditsAccountStore() override;

    // The process's store over TaviCreditsAccountManager::shared(), made on first use (main
    // thread); it lives as long as the application object.
    static TaviCreditsAccountStore &shared();

    TaviCreditsAccountManager &manager() const { return m_manager; }

    QCoro::Task<> refresh() override;
    QCoro::Task<> refreshIfStale(double maxAgeSeconds) override;
    void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable) override;
    QCoro::Task<bool> saveAppBudget(BudgetChange change) override;
    QCoro::Task<bool> deleteAppBudget(std::optional<QString> app) override;

    // The profile shown for a live balance while no profile is known: `availableMicros` available
    // and as balance, nothing held, unit 1000, low below 2000 credits, the default portal.
    static TaviCreditAccountProfile placeholderProfile(qint64 availableMicros);

private:
    QDateTime now() const;
    // The app a budget operation is for: `app` trimmed, or currentAppName() when blank.
    QString budgetApp(const std::optional<QString> &app) const;
    // A budget save or delete: one at a time; refreshes after a success.
    struct BudgetOperation {
        bool removal = false;
        TaviCreditsAccountManager::BudgetChange change{};
    };
    QCoro::Task<bool> runBudgetOperation(BudgetOperation operation);
    // After a budget change: waits for a running refresh to end, then refreshes.
    QCoro::Task<> refreshAfterRunningOne();

    TaviCreditsAccountManager &m_manager;
    Clock m_clock;
};
