/*
 * Declares the production StudioProxyGuard: a final class that holds a SystemSOCKSProxyGuard by
 * value and overrides each interface call with a plain forward.
 */
#pragma once

#include "QuillonApp/ViewModels/StudioProxyGuard.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"

// StudioProxyGuard over a SystemSOCKSProxyGuard of its own.
class StudioProxyGuardAdapter final : public StudioProxyGuard
{
public:
    // No base directory: the product's folder.
    StudioProxyGuardAdapter(const std::optional<QString> &baseDirectory, const SystemSOCKSProxyGuard::Options &options);

    // Exposes the wrapped guard itself, beyond the calls the interface offers.
    SystemSOCKSProxyGuard &guard() { return m_guard; }

    QCoro::Task<TorProxyGuardSnapshot> enableSystemProxyAsync(int socksPort, std::optional<int> httpPort) override;
    QCoro::Task<RestoreOutcome> restoreIfNeededAsync() override;
    QCoro::Task<LaunchRecovery> recoverOnLaunchAsync() override;
    QCoro::Task<std::optional<QString>> detectPrimaryNetworkServiceAsync() override;
    bool restoreIfNeededAndWait(QDeadlineTimer deadline) override;
    bool ownsGuardMarker() const override;
    void postKillSwitchAlert(const QString &reason, TaviLanguage language) const override;

private:
    // The guard is held by value, so its destructor, which keeps to the quit deadline, runs when
    // the adapter is destroyed.
    SystemSOCKSProxyGuard m_guard;
};
