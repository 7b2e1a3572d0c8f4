#pragma once

#include "TaviDistributedNotificationCenter.h"
#include "TaviLiveActivityTile.h"
#include "TaviSuiteApp.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// The suite's channel for live state: JSON files under one telemetry root
// (created 0700) plus distributed notifications. No operation throws or logs;
// file, coding and system-call failures are absorbed.
class TaviSuiteTelemetryBus
{
public:
    static const QString telemetryUpdatedNotification; // "com.brimstead.suite.telemetryUpdated"
    static const QString focusDockHoverNotification;   // "com.brimstead.suite.focusDockHover"

    // The process-wide bus on the default root.
    static TaviSuiteTelemetryBus &shared();

    // A given directory is used as it is; without one the root is
    // Application Support/Brimstead/SuiteTelemetry. Nothing is created here.
    explicit TaviSuiteTelemetryBus(const std::optional<QString> &baseDirectory = std::nullopt);

    QString baseDirectory() const { return m_baseDirectory; }

    // pid > 0 and signal 0 is delivered, or refused only for lack of permission.
    static bool isPIDAlive(qint32 pid);
    // The suite's freshness rule: |timestamp - now| <= maxAgeSeconds and the
    // sender is alive.
    static bool isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now, double maxAgeSeconds);

    // Live tiles.
    void publishLiveTile(const TaviLiveActivityTile &tile, bool notifyPeers) const;
    void clearLiveTile(TaviSuiteApp app) const;
    // Every fresh tile, higher priority first, then the later timestamp.
    QList<TaviLiveActivityTile> readLiveTiles(const QDateTime &now, double maxAgeSeconds) const;
    QString liveTileDirectory() const;

    // Notifications; handlers run on the main thread. The caller removes the
    // token from TaviDistributedNotificationCenter when done.
    static TaviDistributedNotificationCenter::ObserverToken observeTelemetryUpdates(std::function<void()> handler);
    static void postFocusDockHoverTarget(const std::optional<QString> &target);
    // Hands on "mini" and "studio"; anything else arrives as nothing.
    static TaviDistributedNotificationCenter::ObserverToken
    observeFocusDockHover(std::function<void(const std::optional<QString> &)> handler);
    static std::optional<QString> detectDockDropTarget(const QRectF &draggedFrame,
                                                       const std::optional<QRectF> &miniTarget,
                                                       const std::optional<QRectF> &studioTarget);

private:
    void postTelemetryUpdated() const;

    QString m_baseDirectory;
};
