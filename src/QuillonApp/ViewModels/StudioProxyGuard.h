#pragma once

#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "QuillonCore/Services/TorProxyGuardSnapshot.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QDeadlineTimer>
#include <QString>

#include <QCoroTask>

#include <optional>

// The system proxy switch with its crash-recovery marker, shaped like SystemSOCKSProxyGuard's
// off-the-GUI-thread forms (see there). The calls that touch the proxy settings run one at a
// time, in the order they were made, on the guard's own worker (a restore drops the switches
// queued before it); the main thread never waits for them, except restoreIfNeededAndWait() at
// quit, which waits at most the guard's quit deadline. Production: StudioProxyGuardAdapter.
class StudioProxyGuard
{
public:
    using RestoreOutcome = SystemSOCKSProxyGuard::RestoreOutcome;
    using LaunchRecovery = SystemSOCKSProxyGuard::LaunchRecovery;

    virtual ~StudioProxyGuard() = default;

    // Throws SystemSOCKSProxyError, std::runtime_error (the marker file) or, for a switch that
    // a later restore made moot, SystemSOCKSProxyGuard::Superseded.
    virtual QCoro::Task<TorProxyGuardSnapshot> enableSystemProxyAsync(int socksPort, std::optional<int> httpPort) = 0;
    virtual QCoro::Task<RestoreOutcome> restoreIfNeededAsync() = 0;
    virtual QCoro::Task<LaunchRecovery> recoverOnLaunchAsync() = 0;
    virtual QCoro::Task<std::optional<QString>> detectPrimaryNetworkServiceAsync() = 0;
    // Restores after every call made before it, blocking the caller until it is done or
    // `deadline` has passed (the backup then stays for the next launch); the guard keeps to the
    // same deadline when it is destroyed.
    virtual bool restoreIfNeededAndWait(QDeadlineTimer deadline) = 0;
    // A readable marker written by this process: the system proxy is switched by us (a cheap
    // file read, fine on the main thread).
    virtual bool ownsGuardMarker() const = 0;
    // Logs and posts the kill-switch notification; returns at once.
    virtual void postKillSwitchAlert(const QString &reason, TaviLanguage language) const = 0;
};
