#pragma once

#include "TaviKit/Credits/TaviCreditsAccountStoreInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A credits store for view tests: its state is set by the test, and each operation is recorded
// as a line ("saveAppBudget daily=25 monthly=none", "saveManualToken '  tok  '",
// "openTopUpPage tr") and answers at once with the result the test chose.
class CreditsViewsFakeStore : public TaviCreditsAccountStoreInterface
{
    Q_OBJECT
public:
    using TaviCreditsAccountStoreInterface::setIsRefreshing;
    using TaviCreditsAccountStoreInterface::setIsSavingBudget;
    using TaviCreditsAccountStoreInterface::setIsSignedIn;
    using TaviCreditsAccountStoreInterface::setIsSigningIn;
    using TaviCreditsAccountStoreInterface::setLastError;
    using TaviCreditsAccountStoreInterface::setPendingConnectURL;
    using TaviCreditsAccountStoreInterface::setPendingDeviceSignIn;
    using TaviCreditsAccountStoreInterface::setProfile;

    QStringList calls;
    bool budgetResult = true;
    bool tokenResult = true;
    // Budget operations wait for release() before they answer.
    bool holdBudget = false;
    // Budget operations that have answered.
    int budgetAnswers = 0;

    // Signed in with this profile.
    void connect(const TaviCreditAccountProfile &profile)
    {
        setProfile(profile);
        setIsSignedIn(true);
    }

    QCoro::Task<> refresh() override;
    QCoro::Task<> refreshIfStale(double maxAgeSeconds) override;
    void applyLiveBillingBalance(std::optional<double>, std::optional<double>) override {}
    QCoro::Task<bool> saveAppBudget(BudgetChange change) override;
    QCoro::Task<bool> deleteAppBudget(std::optional<QString> app) override;
    void startOneClickSignIn() override { calls << QStringLiteral("startOneClickSignIn"); }
    void startDeviceSignIn() override { calls << QStringLiteral("startDeviceSignIn"); }
    void cancelPendingSignIn() override { calls << QStringLiteral("cancelPendingSignIn"); }
    QCoro::Task<bool> saveManualToken(QString token) override;
    QCoro::Task<> signOut() override;
    void openBudgetsPage(TaviLanguage language) override { calls << QStringLiteral("openBudgetsPage ") + language.rawValue(); }
    void openTopUpPage(TaviLanguage language) override { calls << QStringLiteral("openTopUpPage ") + language.rawValue(); }

    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};
