#pragma once

#include "TaviKit/Credits/TaviAppBudgetStatus.h"
#include "TaviKit/Credits/TaviBudgetWarning.h"
#include "TaviKit/Credits/TaviCreditAccountProfile.h"
#include "TaviKit/Credits/TaviCreditsHealthStatus.h"
#include "TaviKit/Credits/TaviDeviceSignInStart.h"
#include "TaviKit/Credits/TaviGatewayAIProvider.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// What the credits views see of the user's credits account: the published state, the values
// derived from it, and the operations. TaviCreditsAccountStore is the real one; a view test puts
// a fake in its place.
//
// Published state. Every assignment notifies its property's signal, whether or not the value
// changed; an assignment to `isSignedIn` or `profile` also notifies `accountChanged`, the signal
// of the derived values. Main thread only.
//
// Derived values, computed on every read from `isSignedIn`, `profile` and the running program's
// name:
//   currentAppName: the profile's current app budget's app when not empty, else the program's name.
//   currentAppBudget: the profile's current app budget; else the entry of its budgets whose app
//     is the program's name in any letter case.
//   budgetWarnings: every warning of the profile, in the gateway's order.
//   healthStatus: disconnected when signed out or without a profile; critical when nothing is
//     available, this app's budget is exceeded or a warning is critical; warning when this app's
//     daily ratio reaches 0.8, it is near its limit, the balance is low or its monthly ratio
//     reaches 0.8 (without a budget: a low balance), or when there is any warning; else healthy.
class TaviCreditsAccountStoreInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)
    Q_PROPERTY(std::optional<TaviCreditAccountProfile> profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(QList<TaviGatewayAIProvider> activeAIProviders READ activeAIProviders NOTIFY activeAIProvidersChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isSigningIn READ isSigningIn NOTIFY isSigningInChanged)
    Q_PROPERTY(bool isSavingBudget READ isSavingBudget NOTIFY isSavingBudgetChanged)
    Q_PROPERTY(std::optional<QUrl> pendingConnectURL READ pendingConnectURL NOTIFY pendingConnectURLChanged)
    Q_PROPERTY(std::optional<TaviDeviceSignInStart> pendingDeviceSignIn READ pendingDeviceSignIn
                   NOTIFY pendingDeviceSignInChanged)
    Q_PROPERTY(std::optional<QDateTime> lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString currentAppName READ currentAppName NOTIFY accountChanged)
    Q_PROPERTY(std::optional<TaviAppBudgetStatus> currentAppBudget READ currentAppBudget NOTIFY accountChanged)
    Q_PROPERTY(QList<TaviBudgetWarning> budgetWarnings READ budgetWarnings NOTIFY accountChanged)
    Q_PROPERTY(TaviCreditsHealthStatus healthStatus READ healthStatus NOTIFY accountChanged)
    Q_PROPERTY(bool hasWarningOrAlert READ hasWarningOrAlert NOTIFY accountChanged)

public:
    // A budget to save, in credits. A blank or missing app means currentAppName(); the limits go
    // to the gateway as TaviCreditsAccountManager::BudgetChange describes.
    struct BudgetChange {
        std::optional<QString> app{};
        std::optional<double> dailyLimitCredits{};
        std::optional<double> monthlyLimitCredits{};
        std::optional<double> lowBalanceThresholdCredits{};
    };

    explicit TaviCreditsAccountStoreInterface(QObject *parent = nullptr);
    ~TaviCreditsAccountStoreInterface() override;

    bool isSignedIn() const { return m_isSignedIn; }
    const std::optional<TaviCreditAccountProfile> &profile() const { return m_profile; }
    const QList<TaviGatewayAIProvider> &activeAIProviders() const { return m_activeAIProviders; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isSigningIn() const { return m_isSigningIn; }
    bool isSavingBudget() const { return m_isSavingBudget; }
    const std::optional<QUrl> &pendingConnectURL() const { return m_pendingConnectURL; }
    const std::optional<TaviDeviceSignInStart> &pendingDeviceSignIn() const { return m_pendingDeviceSignIn; }
    const std::optional<QDateTime> &lastSyncedAt() const { return m_lastSyncedAt; }
    const std::optional<QString> &lastError() const { return m_lastError; }

    QString currentAppName() const;
    std::optional<TaviAppBudgetStatus> currentAppBudget() const;
    QList<TaviBudgetWarning> budgetWarnings() const;
    TaviCreditsHealthStatus healthStatus() const;
    bool hasWarningOrAlert() const;

    // Brings the account up to date; returns at once while another refresh runs. Never fails.
    virtual QCoro::Task<> refresh() = 0;
    // Refreshes only when the state is missing, at least `maxAgeSeconds` old (or the age cannot
    // be compared), or disagrees with whether a token is saved. Never fails.
    virtual QCoro::Task<> refreshIfStale(double maxAgeSeconds) = 0;
    // A live balance found in a gateway answer (dollars or credits available); values that are
    // not finite count as not given.
    virtual void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable) = 0;
    // True when the gateway took the change; false when it refused it (see lastError) or another
    // budget operation runs.
    virtual QCoro::Task<bool> saveAppBudget(BudgetChange change) = 0;
    virtual QCoro::Task<bool> deleteAppBudget(std::optional<QString> app) = 0;

Q_SIGNALS:
    void isSignedInChanged();
    void profileChanged();
    void activeAIProvidersChanged();
    void isRefreshingChanged();
    void isSigningInChanged();
    void isSavingBudgetChanged();
    void pendingConnectURLChanged();
    void pendingDeviceSignInChanged();
    void lastSyncedAtChanged();
    void lastErrorChanged();
    // The derived values may have changed.
    void accountChanged();

protected:
    // Each stores the value and notifies, also when it is equal to the one before.
    void setIsSignedIn(bool value);
    void setProfile(const std::optional<TaviCreditAccountProfile> &value);
    void setActiveAIProviders(const QList<TaviGatewayAIProvider> &value);
    void setIsRefreshing(bool value);
    void setIsSigningIn(bool value);
    void setIsSavingBudget(bool value);
    void setPendingConnectURL(const std::optional<QUrl> &value);
    void setPendingDeviceSignIn(const std::optional<TaviDeviceSignInStart> &value);
    void setLastSyncedAt(const std::optional<QDateTime> &value);
    void setLastError(const std::optional<QString> &value);

private:
    template <typename T>
    void assign(T &member, const T &value, void (TaviCreditsAccountStoreInterface::*changed)());

    bool m_isSignedIn = false;
    std::optional<TaviCreditAccountProfile> m_profile;
    QList<TaviGatewayAIProvider> m_activeAIProviders;
    bool m_isRefreshing = false;
    bool m_isSigningIn = false;
    bool m_isSavingBudget = false;
    std::optional<QUrl> m_pendingConnectURL;
    std::optional<TaviDeviceSignInStart> m_pendingDeviceSignIn;
    std::optional<QDateTime> m_lastSyncedAt;
    std::optional<QString> m_lastError;
};
