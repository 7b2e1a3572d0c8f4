#pragma once

#include "StudioFakeGate.h"

#include "QuillonApp/ViewModels/StudioProxyGuard.h"

#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

// A recording proxy guard over an imaginary marker file. Calls are logged in `calls`:
// "enable <socks> <http or ->", "restore", "restoreStale", "detect", "restoreAndWait",
// "alert <reason> <language>". While `hold` is set and closed, every asynchronous call waits at
// it (a tool run in flight); restoreIfNeededAndWait() opens it first, as the real guard finishes
// the calls made before it.
class StudioFakeProxyGuard final : public StudioProxyGuard
{
public:
    // Mutable: the alert is posted through a const call.
    mutable QStringList calls;
    mutable QList<std::pair<QString, TaviLanguage>> alerts;

    // The marker file exists.
    bool markerPresent = false;
    // The marker's writer is another live process: restores leave it, and it is not ours.
    bool markerOwnerAlive = false;
    // The marker cannot be read: the launch moves it aside (to `markerPath` + ".bak").
    bool markerUnreadable = false;
    QString markerPath = QStringLiteral("/product/tor-proxy-guard.json");
    // A restore that fails keeps the marker, and says so with `restoreFailure`.
    bool restoreWorks = true;
    QString restoreFailure = QStringLiteral("the settings store refused the change");
    std::optional<QString> primaryService = QStringLiteral("Wired connection 1");
    // Thrown by every enable while set; the marker stays as it was.
    std::exception_ptr enableError;
    // The services an enable reports as switched; empty: the primary service.
    QStringList switchedServices;
    std::shared_ptr<StudioFakeGate> hold;
    // Called as restoreIfNeededAndWait() begins (what the quit has done before the restore).
    std::function<void()> onRestoreAndWait;

    QCoro::Task<TorProxyGuardSnapshot> enableSystemProxyAsync(int socksPort, std::optional<int> httpPort) override;
    QCoro::Task<RestoreOutcome> restoreIfNeededAsync() override;
    QCoro::Task<LaunchRecovery> recoverOnLaunchAsync() override;
    QCoro::Task<std::optional<QString>> detectPrimaryNetworkServiceAsync() override;
    bool restoreIfNeededAndWait(QDeadlineTimer deadline) override;
    bool ownsGuardMarker() const override { return markerPresent && !markerOwnerAlive && !markerUnreadable; }
    void postKillSwitchAlert(const QString &reason, TaviLanguage language) const override;

private:
    RestoreOutcome restore();
    QCoro::Task<> waitIfHeld();
};
