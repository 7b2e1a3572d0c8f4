#include "QuillonApp/ViewModels/StudioProxyGuardAdapter.h"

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

QCoro::Task<bool> StudioProxyGuardAdapter::restoreIfNeededAsync()
{
    return m_guard.restoreIfNeededAsync();
}

QCoro::Task<bool> StudioProxyGuardAdapter::restoreStaleGuardOnLaunchAsync()
{
    return m_guard.restoreStaleGuardOnLaunchAsync();
}

QCoro::Task<std::optional<QString>> StudioProxyGuardAdapter::detectPrimaryNetworkServiceAsync()
{
    return m_guard.detectPrimaryNetworkServiceAsync();
}

bool StudioProxyGuardAdapter::restoreIfNeededAndWait()
{
    return m_guard.restoreIfNeededAndWait();
}

bool StudioProxyGuardAdapter::hasActiveGuardMarker() const
{
    return m_guard.hasActiveGuardMarker();
}

void StudioProxyGuardAdapter::postKillSwitchAlert(const QString &reason, TaviLanguage language) const
{
    m_guard.postKillSwitchAlert(reason, language);
}
