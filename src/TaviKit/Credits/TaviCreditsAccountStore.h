#pragma once

#include "TaviKit/Credits/TaviCreditsAccountManager.h"
#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"

#include <QDateTime>

#include <chrono>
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
// Sign-in. The browser sign-in goes through the manager's startOneClickSignIn (180 seconds, the
// browser opened by the manager, the connect page published through a queued call). The device
// sign-in asks the gateway for a code, opens its verification page (the complete address when it
// is https or http to this machine, else the plain one on the same terms, else none), then polls
// one pause after another: the first pause is the gateway's interval, at least 3 and at most
// 86400 seconds; a slow_down answer makes it 3 seconds longer but never more than 20. It gives up
// with "Device approval code expired." once max(expires_in, 60) seconds have passed since polling
// began. The portal base of every page is the profile's `portalUrl` when it is https (or http to
// this machine) with neither query nor fragment, else the default portal.
//
// Every sign-in carries a generation. Starting a sign-in, cancelling it, saving a pasted token
// and signing out end the running generation: its task is cancelled (the listener's wait and a
// request end at once, a pause early) and, whenever it notices, stops without setting a message or
// touching the state, which by then belongs to the new sign-in or to idle. Only the task of the
// running generation sets `lastError` and takes the store back to idle. Destroying the store
// cancels its sign-in.
//
// A coroutine of the store checks after every wait that the store still exists; a store may be
// destroyed while one waits.
class TaviCreditsAccountStore : public TaviCreditsAccountStoreInterface
{
    Q_OBJECT
public:
    // The current time; injectable so tests run in virtual time.
    using Clock = std::function<QDateTime()>;
    // A pause between device-token polls: true when the whole pause passed, false when the
    // cancellation ended it early. Injectable so tests run in virtual time.
    using Sleeper = std::function<QCoro::Task<bool>(std::chrono::milliseconds, TaviCancellation)>;

    struct Options {
        Clock clock{};   // none: the system's clock
        Sleeper sleep{}; // none: taviSleep on the event loop
    };

    // Starts signed out with nothing known; touches no file and sends nothing.
    explicit TaviCreditsAccountStore(TaviCreditsAccountManager &manager, Clock clock = {}, QObject *parent = nullptr);
    TaviCreditsAccountStore(TaviCreditsAccountManager &manager, Options options, QObject *parent = nullptr);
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

    void startOneClickSignIn() override;
    void startDeviceSignIn() override;
    void cancelPendingSignIn() override;
    QCoro::Task<bool> saveManualToken(QString token) override;
    QCoro::Task<> signOut() override;
    void openBudgetsPage(TaviLanguage language) override;
    void openTopUpPage(TaviLanguage language) override;

    // The portal's root for the connect, top-up and usage pages (see above).
    QString portalBase() const;
    // The page a device sign-in opens, if any (see above).
    static std::optional<QUrl> verificationPage(const TaviDeviceSignInStart &start);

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
    // After a budget change or a sign-in: waits for a running refresh to end, then refreshes.
    QCoro::Task<> refreshAfterRunningOne();

    // Ends the running sign-in generation (cancelling its task) and starts a new one.
    quint64 beginSignIn();
    // Ends the running sign-in generation, cancelling its task.
    void endSignInGeneration();
    bool isCurrentSignIn(quint64 generation) const { return generation == m_signInGeneration; }
    QCoro::Task<> runBrowserSignIn(quint64 generation, TaviCancellation cancellation, QString portal);
    QCoro::Task<> runDeviceSignIn(quint64 generation, TaviCancellation cancellation);

    TaviCreditsAccountManager &m_manager;
    Clock m_clock;
    Sleeper m_sleep;
    // The running sign-in's generation; a task whose generation is no longer this one has been
    // cancelled or superseded.
    quint64 m_signInGeneration = 0;
    TaviCancellation m_signInCancellation;
};
