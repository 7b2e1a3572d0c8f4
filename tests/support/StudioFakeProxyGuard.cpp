#include "StudioFakeProxyGuard.h"

QCoro::Task<> StudioFakeProxyGuard::waitIfHeld()
{
    const std::shared_ptr<StudioFakeGate> gate = hold;
    if (gate)
        co_await gate->wait();
}

bool StudioFakeProxyGuard::restore()
{
    if (!markerPresent || !restoreWorks)
        return false;
    markerPresent = false;
    return true;
}

QCoro::Task<TorProxyGuardSnapshot> StudioFakeProxyGuard::enableSystemProxyAsync(int socksPort, std::optional<int> httpPort)
{
    calls << QStringLiteral("enable %1 %2").arg(socksPort).arg(httpPort ? QString::number(*httpPort) : QStringLiteral("-"));
    co_await waitIfHeld();
    if (enableError)
        std::rethrow_exception(enableError);
    markerPresent = true;
    TorProxyGuardSnapshot snapshot;
    snapshot.serviceName = primaryService.value_or(QStringLiteral("Wired connection 1"));
    snapshot.appliedPort = socksPort;
    snapshot.appliedHTTPPort = httpPort;
    snapshot.switchedServices = switchedServices.isEmpty() ? QStringList{snapshot.serviceName} : switchedServices;
    co_return snapshot;
}

QCoro::Task<bool> StudioFakeProxyGuard::restoreIfNeededAsync()
{
    calls << QStringLiteral("restore");
    co_await waitIfHeld();
    co_return restore();
}

QCoro::Task<bool> StudioFakeProxyGuard::restoreStaleGuardOnLaunchAsync()
{
    calls << QStringLiteral("restoreStale");
    co_await waitIfHeld();
    if (markerOwnerAlive)
        co_return false;
    co_return restore();
}

QCoro::Task<std::optional<QString>> StudioFakeProxyGuard::detectPrimaryNetworkServiceAsync()
{
    calls << QStringLiteral("detect");
    co_await waitIfHeld();
    // A copy: QCoro moves from whatever lvalue is co_returned.
    std::optional<QString> service = primaryService;
    co_return service;
}

bool StudioFakeProxyGuard::restoreIfNeededAndWait()
{
    calls << QStringLiteral("restoreAndWait");
    // As the real guard: the calls made before this one finish first.
    if (const std::shared_ptr<StudioFakeGate> gate = hold)
        gate->open();
    return restore();
}

void StudioFakeProxyGuard::postKillSwitchAlert(const QString &reason, TaviLanguage language) const
{
    calls << QStringLiteral("alert %1 %2").arg(reason, language.rawValue());
    alerts.append({reason, language});
}
