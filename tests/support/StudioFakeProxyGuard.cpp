/*
 * Plays the proxy guard over flags that stand for a marker file. Each asynchronous call logs its
 * name in `calls`, waits at `hold` when one is set, and then answers from the flags. restore()
 * holds the one restore rule shared by restoreIfNeededAsync(), recoverOnLaunchAsync() and
 * restoreIfNeededAndWait(); it clears `markerPresent` only on success, so a later call finds the
 * marker gone. restoreIfNeededAndWait() opens `hold` instead of waiting at it, so calls suspended
 * there can go on.
 */
#include "StudioFakeProxyGuard.h"

QCoro::Task<> StudioFakeProxyGuard::waitIfHeld()
{
    // The gate is copied first, so it stays alive across the suspension even if the test resets
    // `hold` meanwhile.
    const std::shared_ptr<StudioFakeGate> gate = hold;
    if (gate)
        co_await gate->wait();
}

StudioProxyGuard::RestoreOutcome StudioFakeProxyGuard::restore()
{
    using Result = RestoreOutcome::Result;
    // An unreadable marker counts as absent here; only the launch recovery moves it aside.
    if (!markerPresent || markerUnreadable)
        return {Result::nothingToRestore, {}};
    if (markerOwnerAlive)
        return {Result::leftToItsOwner, {}};
    // A failed restore keeps `markerPresent` set, so a later restore tries again.
    if (!restoreWorks)
        return {Result::failed, restoreFailure};
    markerPresent = false;
    return {Result::restored, {}};
}

QCoro::Task<TorProxyGuardSnapshot> StudioFakeProxyGuard::enableSystemProxyAsync(int socksPort, std::optional<int> httpPort)
{
    // For example, enable with socks 9050 and no HTTP port logs "enable 9050 -".
    calls << QStringLiteral("enable %1 %2").arg(socksPort).arg(httpPort ? QString::number(*httpPort) : QStringLiteral("-"));
    co_await waitIfHeld();
    // The error comes after the log and the wait but before the marker is set, so a failing enable
    // leaves the marker as it was.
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

QCoro::Task<StudioProxyGuard::RestoreOutcome> StudioFakeProxyGuard::restoreIfNeededAsync()
{
    calls << QStringLiteral("restore");
    co_await waitIfHeld();
    co_return restore();
}

QCoro::Task<StudioProxyGuard::LaunchRecovery> StudioFakeProxyGuard::recoverOnLaunchAsync()
{
    using Result = LaunchRecovery::Result;
    calls << QStringLiteral("restoreStale");
    co_await waitIfHeld();
    if (!markerPresent)
        co_return LaunchRecovery{Result::nothingToRecover, {}};
    // Unreadable is checked before a live owner, so an unreadable marker is moved aside even when
    // `markerOwnerAlive` is set; both flags are cleared, so the next launch finds nothing.
    if (markerUnreadable) {
        markerPresent = false;
        markerUnreadable = false;
        co_return LaunchRecovery{Result::movedAside, markerPath + QStringLiteral(".bak")};
    }
    if (markerOwnerAlive)
        co_return LaunchRecovery{Result::leftToItsOwner, {}};
    // Here the marker is present, readable and unowned, so restore() can only answer restored or
    // failed.
    const RestoreOutcome outcome = restore();
    if (outcome.restored())
        co_return LaunchRecovery{Result::restored, {}};
    // The backup is this process's now.
    co_return LaunchRecovery{Result::failed, outcome.failure};
}

QCoro::Task<std::optional<QString>> StudioFakeProxyGuard::detectPrimaryNetworkServiceAsync()
{
    calls << QStringLiteral("detect");
    co_await waitIfHeld();
    // A copy: QCoro moves from whatever lvalue is co_returned.
    std::optional<QString> service = primaryService;
    co_return service;
}

bool StudioFakeProxyGuard::restoreIfNeededAndWait(QDeadlineTimer)
{
    calls << QStringLiteral("restoreAndWait");
    // The hook runs before the gate opens and before the restore, so it can still change the flags
    // the restore reads.
    if (onRestoreAndWait)
        onRestoreAndWait();
    // As the real guard: the calls made before this one finish first.
    if (const std::shared_ptr<StudioFakeGate> gate = hold)
        gate->open();
    // True only when a marker was actually restored; no marker, a live owner or a failure all give
    // false.
    return restore().restored();
}

void StudioFakeProxyGuard::postKillSwitchAlert(const QString &reason, TaviLanguage language) const
{
    // Logged as "alert <reason> <language raw value>" and also kept whole in `alerts`.
    calls << QStringLiteral("alert %1 %2").arg(reason, language.rawValue());
    alerts.append({reason, language});
}
