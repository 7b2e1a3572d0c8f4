/*
 * Forwards every StudioProxyGuard call to the SystemSOCKSProxyGuard it owns and returns the
 * guard's tasks and results unchanged. The ordering, worker and deadline behaviour are the guard's
 * own.
 */
#include "QuillonApp/ViewModels/StudioProxyGuardAdapter.h"

// Both arguments go to the guard as given, nullopt included.
StudioProxyGuardAdapter::StudioProxyGuardAdapter(const std::optional<QString> &baseDirectory,
                                                 const SystemSOCKSProxyGuard::Options &options)
    : m_guard(baseDirectory, options)
{
}

QCoro::Task<TorProxyGuardSnapshot> StudioProxyGuardAdapter::enableSystemProxyAsync(int socksPort,
                                                                                  std::optional<int> httpPort)
{
    return m_guard.enableSystemProxyAsync(socksPort, httpPort);
}

QCoro::Task<StudioProxyGuard::RestoreOutcome> StudioProxyGuardAdapter::restoreIfNeededAsync()
{
    return m_guard.restoreIfNeededAsync();
}

QCoro::Task<StudioProxyGuard::LaunchRecovery> StudioProxyGuardAdapter::recoverOnLaunchAsync()
{
    return m_guard.recoverOnLaunchAsync();
}

QCoro::Task<std::optional<QString>> StudioProxyGuardAdapter::detectPrimaryNetworkServiceAsync()
{
    return m_guard.detectPrimaryNetworkServiceAsync();
}

bool StudioProxyGuardAdapter::restoreIfNeededAndWait(QDeadlineTimer deadline)
{
    // Blocks the calling thread until the restore finishes or the deadline passes.
    return m_guard.restoreIfNeededAndWait(deadline);
}

bool StudioProxyGuardAdapter::ownsGuardMarker() const
{
    return m_guard.ownsGuardMarker();
}

void StudioProxyGuardAdapter::postKillSwitchAlert(const QString &reason, TaviLanguage language) const
{
    m_guard.postKillSwitchAlert(reason, language);
}
