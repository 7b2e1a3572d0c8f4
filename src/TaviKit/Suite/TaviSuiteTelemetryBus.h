#pragma once

#include "TaviKit/Suite/Records/CassivelLiveStatus.h"
#include "TaviKit/Suite/Records/GallivorLiveStatus.h"
#include "TaviKit/Suite/Records/HarrowinLiveStatus.h"
#include "TaviKit/Suite/Records/OndrelLiveStatus.h"
#include "TaviKit/Suite/Records/PellucidLiveStatus.h"
#include "TaviKit/Suite/Records/StrakenLiveStatus.h"
#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"
#include "TaviKit/Platform/TaviKernelMemoryFigures.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviVirtualMemorySummary.h"
#include "TaviKit/Suite/Records/VerrineLiveStatus.h"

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

    // Sibling status files ("<app>-live.json" in the root). Readers return a
    // record only while it is fresh; the window is the caller's.
    void publishPellucidStatus(const PellucidLiveStatus &status, bool notifyPeers) const;
    void publishVerrineStatus(const VerrineLiveStatus &status) const;
    void publishStrakenStatus(const StrakenLiveStatus &status) const;
    void publishCassivelStatus(const CassivelLiveStatus &status, bool notifyPeers) const;
    void publishOndrelStatus(const OndrelLiveStatus &status, bool notifyPeers) const;
    void publishHarrowinStatus(const HarrowinLiveStatus &status, bool notifyPeers) const;
    void publishGallivorStatus(const GallivorLiveStatus &status, bool notifyPeers) const;
    std::optional<PellucidLiveStatus> readPellucidStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<VerrineLiveStatus> readVerrineStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<StrakenLiveStatus> readStrakenStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<CassivelLiveStatus> readCassivelStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<OndrelLiveStatus> readOndrelStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<HarrowinLiveStatus> readHarrowinStatus(const QDateTime &now, double maxAgeSeconds) const;
    std::optional<GallivorLiveStatus> readGallivorStatus(const QDateTime &now, double maxAgeSeconds) const;
    // Removes the status file of one of the seven siblings; other rows have none.
    void clearStatus(TaviSuiteApp app) const;
    // "<app>-live.json" for the seven siblings with a status file.
    static std::optional<QString> statusFileName(TaviSuiteApp app);

    // Memory summary: the kernel's figures, combined with the memory-offload
    // sibling's status when it is at most 18 s old and its sender alive, else
    // with the sparse disks found mounted.
    TaviVirtualMemorySummary readVirtualMemorySummary(const QDateTime &now) const;

    struct SparseDiskScan
    {
        qint64 count = 0;
        qint64 totalBytes = 0;
        qint64 usedBytes = 0;
        QStringList names;
    };
    // The sibling's sparse bundles ("<name>.sparsebundle" in its pool folders)
    // whose volume is mounted under one of the volume roots.
    SparseDiskScan detectMountedPellucidSparseDisks() const;

    // Seams for the memory summary; set them before the bus is shared.
    // Without a source the figures come from /proc; the default volume roots
    // are /Volumes, /run/media/<user> and /media/<user>.
    void setKernelFiguresSource(std::function<TaviKernelMemoryFigures()> source);
    void setVolumeRoots(const QStringList &roots);

private:
    void postTelemetryUpdated() const;
    template <typename Status>
    void publishStatus(TaviSuiteApp app, const Status &status, bool notifyPeers) const;
    template <typename Status>
    std::optional<Status> readStatus(TaviSuiteApp app, const QDateTime &now, double maxAgeSeconds) const;

    QString m_baseDirectory;
    std::function<TaviKernelMemoryFigures()> m_kernelFigures;
    std::optional<QStringList> m_volumeRoots;
};
