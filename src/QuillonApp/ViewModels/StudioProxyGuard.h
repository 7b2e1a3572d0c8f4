#pragma once

#include "QuillonCore/Services/TorProxyGuardSnapshot.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The system proxy switch with its crash-recovery marker, shaped like SystemSOCKSProxyGuard's
// off-the-GUI-thread forms (see there). The calls that run the proxy tool run one at a time, in
// the order they were made, on the guard's own worker; the main thread never waits for them,
// except restoreIfNeededAndWait() at quit. Production: StudioProxyGuardAdapter.
class StudioProxyGuard
{
public:
    virtual ~StudioProxyGuard() = default;

    // Throws SystemSOCKSProxyError or std::runtime_error (the marker file).
    virtual QCoro::Task<TorProxyGuardSnapshot> enableSystemProxyAsync(int socksPort, std::optional<int> httpPort) = 0;
    virtual QCoro::Task<bool> restoreIfNeededAsync() = 0;
    virtual QCoro::Task<bool> restoreStaleGuardOnLaunchAsync() = 0;
    virtual QCoro::Task<std::optional<QString>> detectPrimaryNetworkServiceAsync() = 0;
    // Restores after every call made before it, blocking the caller until it is done.
    virtual bool restoreIfNeededAndWait() = 0;
    // The marker file exists (a cheap file check, fine on the main thread).
    virtual bool hasActiveGuardMarker() const = 0;
    // Logs and posts the kill-switch notification; returns at once.
    virtual void postKillSwitchAlert(const QString &reason, TaviLanguage language) const = 0;
};
