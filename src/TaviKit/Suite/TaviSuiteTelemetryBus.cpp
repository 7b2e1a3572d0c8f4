/*
 * Implements the suite's telemetry bus: apps publish JSON records as files under one base
 * directory and may post a distributed notification so that peers read them again. Readers parse
 * those files and drop any that are missing, unparsable or not fresh. Live tiles are one file per
 * app in a LiveTile subfolder. Status records are "<app>-live.json" files in the root, handled by
 * two private templates that rely on statusFileName. The memory summary prefers a fresh Pellucid
 * status; otherwise it uses kernel figures plus a scan of mounted sparse bundles, and the two
 * setters can replace both of those sources.
 */
#include "TaviKit/Suite/TaviSuiteTelemetryBus.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Platform/TaviKernelMemoryReader.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"
#include "TaviKit/Platform/TaviSaturatingMath.h"
#include "TaviKit/Platform/TaviSuiteFileIO.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

#include <QDir>
#include <QFile>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

const QString TaviSuiteTelemetryBus::telemetryUpdatedNotification =
    QStringLiteral("com.brimstead.suite.telemetryUpdated");
const QString TaviSuiteTelemetryBus::focusDockHoverNotification = QStringLiteral("com.brimstead.suite.focusDockHover");

TaviSuiteTelemetryBus &TaviSuiteTelemetryBus::shared()
{
    // A function-local static, so it is built on first use and initialized once even if several
    // threads call at the same time; it uses the default root because no directory is passed.
    static TaviSuiteTelemetryBus bus;
    return bus;
}

// Only the root is fixed here; the kernel source and volume roots stay unset until their setters
// run, which selects the defaults later in the memory summary.
TaviSuiteTelemetryBus::TaviSuiteTelemetryBus(const std::optional<QString> &baseDirectory)
    : m_baseDirectory(baseDirectory ? *baseDirectory : TaviSuiteFileIO::defaultTelemetryRoot())
{
}

bool TaviSuiteTelemetryBus::isPIDAlive(qint32 pid)
{
    return TaviSuiteFreshness::isPIDAlive(pid);
}

bool TaviSuiteTelemetryBus::isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now,
                                    double maxAgeSeconds)
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

void TaviSuiteTelemetryBus::postTelemetryUpdated() const
{
    TaviDistributedNotificationCenter::post(telemetryUpdatedNotification);
}

QString TaviSuiteTelemetryBus::liveTileDirectory() const
{
    return m_baseDirectory + QStringLiteral("/LiveTile");
}

void TaviSuiteTelemetryBus::publishLiveTile(const TaviLiveActivityTile &tile, bool notifyPeers) const
{
    // The directory is ensured before serializing, so a tile that fails toJson still leaves the
    // folder created, but nothing is written and no notification is posted.
    TaviSuiteFileIO::ensurePrivateDirectory(liveTileDirectory());
    const auto bytes = tile.toJson();
    if (!bytes)
        return;
    // The name depends only on the app, so each app has at most one tile file and a new publish
    // replaces the old one; clearLiveTile builds the same path.
    TaviSuiteFileIO::writeAtomically(liveTileDirectory() + QLatin1Char('/') + tile.app.lowercasedRawValue()
                                         + QStringLiteral(".json"),
                                     *bytes);
    if (notifyPeers)
        postTelemetryUpdated();
}

void TaviSuiteTelemetryBus::clearLiveTile(TaviSuiteApp app) const
{
    // No notification is posted after removal, and a missing file is not an error, so peers see
    // the change only on their next read.
    QFile::remove(liveTileDirectory() + QLatin1Char('/') + app.lowercasedRawValue() + QStringLiteral(".json"));
}

QList<TaviLiveActivityTile> TaviSuiteTelemetryBus::readLiveTiles(const QDateTime &now, double maxAgeSeconds) const
{
    const QDir dir(liveTileDirectory());
    // A missing folder gives an empty list instead of an error.
    if (!dir.exists())
        return {};
    QList<TaviLiveActivityTile> tiles;
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        // The extension test ignores case, so "Verrine.JSON" is accepted, while any dot-file such
        // as ".x.json" is skipped.
        if (!name.toLower().endsWith(QStringLiteral(".json")) || name.startsWith(QLatin1Char('.')))
            continue;
        // Unreadable files, parse failures and tiles failing their own freshness check are all
        // skipped silently.
        const auto bytes = TaviSuiteFileIO::readAll(dir.filePath(name));
        if (!bytes)
            continue;
        const auto tile = TaviLiveActivityTile::fromJson(*bytes);
        if (tile && tile->isFresh(now, maxAgeSeconds))
            tiles.append(*tile);
    }
    // Sorts by priority descending, then later timestamp first. For example, (2, 10:00), (5,
    // 09:00), (2, 10:05) become (5, 09:00), (2, 10:05), (2, 10:00). Full ties keep the Unsorted
    // directory order, which is unspecified.
    std::stable_sort(tiles.begin(), tiles.end(), [](const TaviLiveActivityTile &a, const TaviLiveActivityTile &b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        return a.timestamp > b.timestamp;
    });
    return tiles;
}

TaviDistributedNotificationCenter::ObserverToken
TaviSuiteTelemetryBus::observeTelemetryUpdates(std::function<void()> handler)
{
    // The lambda ignores the notification's object payload and owns the moved handler.
    return TaviDistributedNotificationCenter::addObserver(
        telemetryUpdatedNotification, [handler = std::move(handler)](const std::optional<QString> &) { handler(); });
}

void TaviSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<QString> &target)
{
    // Nothing is sent as "none", which observeFocusDockHover turns back into nullopt because it is
    // neither "mini" nor "studio".
    TaviDistributedNotificationCenter::post(focusDockHoverNotification, target.value_or(QStringLiteral("none")));
}

TaviDistributedNotificationCenter::ObserverToken
TaviSuiteTelemetryBus::observeFocusDockHover(std::function<void(const std::optional<QString> &)> handler)
{
    return TaviDistributedNotificationCenter::addObserver(
        focusDockHoverNotification, [handler = std::move(handler)](const std::optional<QString> &object) {
            // Any other string, including a missing object, reaches the handler as nullopt.
            if (object && (*object == QLatin1String("mini") || *object == QLatin1String("studio")))
                handler(object);
            else
                handler(std::nullopt);
        });
}

namespace {

// Half-open like the platform's rectangles: the far edges are outside.
bool containsPoint(const QRectF &r, const QPointF &p)
{
    // With the rect (0,0,10,10), the point (0,5) is inside and (10,5) is outside.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

bool isHit(const QRectF &dragged, const QRectF &target)
{
    // A rect 1 unit or less in either dimension never hits, which also keeps draggedArea above 1
    // for the division below.
    if (!(dragged.width() > 1 && dragged.height() > 1 && target.width() > 1 && target.height() > 1))
        return false;
    // A center inside the target is enough on its own, whatever the overlap.
    if (containsPoint(target, dragged.center()))
        return true;
    const QRectF overlap = dragged.intersected(target);
    if (overlap.isNull() || overlap.isEmpty())
        return false;
    const double draggedArea = dragged.width() * dragged.height();
    // Example: a 100x100 drag has area 10000. A 50x50 overlap gives 0.25 and hits, while a 40x50
    // overlap gives 0.2 and misses unless the center test already passed.
    return overlap.width() * overlap.height() / draggedArea >= 0.22;
}

} // namespace

std::optional<QString> TaviSuiteTelemetryBus::detectDockDropTarget(const QRectF &draggedFrame,
                                                                   const std::optional<QRectF> &miniTarget,
                                                                   const std::optional<QRectF> &studioTarget)
{
    // Mini is tested first, so a frame hitting both targets reports "mini".
    if (miniTarget && isHit(draggedFrame, *miniTarget))
        return QStringLiteral("mini");
    if (studioTarget && isHit(draggedFrame, *studioTarget))
        return QStringLiteral("studio");
    return std::nullopt;
}

// Sibling status files.

std::optional<QString> TaviSuiteTelemetryBus::statusFileName(TaviSuiteApp app)
{
    // Only these seven apps get a name; every other app yields nullopt.
    switch (app.value()) {
    case TaviSuiteApp::pellucid:
    case TaviSuiteApp::verrine:
    case TaviSuiteApp::straken:
    case TaviSuiteApp::cassivel:
    case TaviSuiteApp::ondrel:
    case TaviSuiteApp::harrowin:
    case TaviSuiteApp::gallivor:
        return app.lowercasedRawValue() + QStringLiteral("-live.json");
    default:
        return std::nullopt;
    }
}

template <typename Status>
void TaviSuiteTelemetryBus::publishStatus(TaviSuiteApp app, const Status &status, bool notifyPeers) const
{
    // Unlike publishLiveTile, a serialization failure only skips the write, so a notification is
    // still posted when notifyPeers is set.
    TaviSuiteFileIO::ensurePrivateDirectory(m_baseDirectory);
    if (const auto bytes = status.toJson())
        TaviSuiteFileIO::writeAtomically(m_baseDirectory + QLatin1Char('/') + *statusFileName(app), *bytes);
    if (notifyPeers)
        postTelemetryUpdated();
}

template <typename Status>
std::optional<Status> TaviSuiteTelemetryBus::readStatus(TaviSuiteApp app, const QDateTime &now,
                                                        double maxAgeSeconds) const
{
    // A missing file, a parse failure and a stale record all give nullopt, so callers cannot tell
    // them apart.
    const auto bytes = TaviSuiteFileIO::readAll(m_baseDirectory + QLatin1Char('/') + *statusFileName(app));
    if (!bytes)
        return std::nullopt;
    auto status = Status::fromJson(*bytes);
    if (!status || !status->isFresh(now, maxAgeSeconds))
        return std::nullopt;
    return status;
}

void TaviSuiteTelemetryBus::publishPellucidStatus(const PellucidLiveStatus &status, bool notifyPeers) const
{
    publishStatus(TaviSuiteApp::pellucid, status, notifyPeers);
}

void TaviSuiteTelemetryBus::publishVerrineStatus(const VerrineLiveStatus &status) const
{
    // Verrine and Straken statuses are written without notifying peers; readers pick them up on
    // their next poll or on another app's notification.
    publishStatus(TaviSuiteApp::verrine, status, false);
}

void TaviSuiteTelemetryBus::publishStrakenStatus(const StrakenLiveStatus &status) const
{
    publishStatus(TaviSuiteApp::straken, status, false);
}

void TaviSuiteTelemetryBus::publishCassivelStatus(const CassivelLiveStatus &status, bool notifyPeers) const
{
    publishStatus(TaviSuiteApp::cassivel, status, notifyPeers);
}

void TaviSuiteTelemetryBus::publishOndrelStatus(const OndrelLiveStatus &status, bool notifyPeers) const
{
    publishStatus(TaviSuiteApp::ondrel, status, notifyPeers);
}

void TaviSuiteTelemetryBus::publishHarrowinStatus(const HarrowinLiveStatus &status, bool notifyPeers) const
{
    publishStatus(TaviSuiteApp::harrowin, status, notifyPeers);
}

void TaviSuiteTelemetryBus::publishGallivorStatus(const GallivorLiveStatus &status, bool notifyPeers) const
{
    publishStatus(TaviSuiteApp::gallivor, status, notifyPeers);
}

std::optional<PellucidLiveStatus> TaviSuiteTelemetryBus::readPellucidStatus(const QDateTime &now,
                                                                            double maxAgeSeconds) const
{
    return readStatus<PellucidLiveStatus>(TaviSuiteApp::pellucid, now, maxAgeSeconds);
}

std::optional<VerrineLiveStatus> TaviSuiteTelemetryBus::readVerrineStatus(const QDateTime &now,
                                                                          double maxAgeSeconds) const
{
    return readStatus<VerrineLiveStatus>(TaviSuiteApp::verrine, now, maxAgeSeconds);
}

std::optional<StrakenLiveStatus> TaviSuiteTelemetryBus::readStrakenStatus(const QDateTime &now,
                                                                          double maxAgeSeconds) const
{
    return readStatus<StrakenLiveStatus>(TaviSuiteApp::straken, now, maxAgeSeconds);
}

std::optional<CassivelLiveStatus> TaviSuiteTelemetryBus::readCassivelStatus(const QDateTime &now,
                                                                            double maxAgeSeconds) const
{
    return readStatus<CassivelLiveStatus>(TaviSuiteApp::cassivel, now, maxAgeSeconds);
}

std::optional<OndrelLiveStatus> TaviSuiteTelemetryBus::readOndrelStatus(const QDateTime &now,
                                                                        double maxAgeSeconds) const
{
    return readStatus<OndrelLiveStatus>(TaviSuiteApp::ondrel, now, maxAgeSeconds);
}

std::optional<HarrowinLiveStatus> TaviSuiteTelemetryBus::readHarrowinStatus(const QDateTime &now,
                                                                            double maxAgeSeconds) const
{
    return readStatus<HarrowinLiveStatus>(TaviSuiteApp::harrowin, now, maxAgeSeconds);
}

std::optional<GallivorLiveStatus> TaviSuiteTelemetryBus::readGallivorStatus(const QDateTime &now,
                                                                            double maxAgeSeconds) const
{
    return readStatus<GallivorLiveStatus>(TaviSuiteApp::gallivor, now, maxAgeSeconds);
}

void TaviSuiteTelemetryBus::clearStatus(TaviSuiteApp app) const
{
    // Unlike the templates this checks the name, so any app may be passed and those without a file
    // are ignored.
    if (const auto name = statusFileName(app))
        QFile::remove(m_baseDirectory + QLatin1Char('/') + *name);
}

// Memory summary.

void TaviSuiteTelemetryBus::setKernelFiguresSource(std::function<TaviKernelMemoryFigures()> source)
{
    // An empty function makes readVirtualMemorySummary fall back to TaviKernelMemoryReader::read.
    m_kernelFigures = std::move(source);
}

void TaviSuiteTelemetryBus::setVolumeRoots(const QStringList &roots)
{
    // Any call engages the optional, so even an empty list replaces the defaults and then no
    // volume is ever found.
    m_volumeRoots = roots;
}

namespace {

QString cachesDirectory()
{
    // A relative or empty XDG_CACHE_HOME is ignored; an absolute one is normalized, e.g.
    // "/tmp//c/" becomes "/tmp/c".
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.isEmpty() && QDir::isAbsolutePath(cache))
        return QDir::cleanPath(cache);
    return TaviPlatformPaths::homeDirectory() + QStringLiteral("/.cache");
}

// A mounted volume: the folder lies on another device than its parent.
bool isMountPoint(const QString &path)
{
    // A directory is a mount point when its parent lies on a different device, or when it has the
    // same device and inode as its parent, which happens only at a filesystem root. Stat failures
    // and non-directories give false.
    struct stat self, parent;
    const QByteArray native = QFile::encodeName(path);
    const QByteArray up = QFile::encodeName(path + QStringLiteral("/.."));
    if (::stat(native.constData(), &self) != 0 || !S_ISDIR(self.st_mode) || ::stat(up.constData(), &parent) != 0)
        return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

qint64 blocksToBytes(unsigned long long blocks, unsigned long long blockSize)
{
    unsigned long long bytes;
    // The result is clamped to qint64 max when the multiplication overflows or exceeds the signed
    // range. For example, 2^40 blocks of 2^24 bytes overflow 64 bits.
    if (__builtin_mul_overflow(blocks, blockSize, &bytes) || bytes > 9223372036854775807ULL)
        return std::numeric_limits<qint64>::max();
    return qint64(bytes);
}

} // namespace

TaviSuiteTelemetryBus::SparseDiskScan TaviSuiteTelemetryBus::detectMountedPellucidSparseDisks() const
{
    // The default pool folder is always scanned; a non-blank string customPoolDirectory from the
    // config, trimmed, is added after it.
    QStringList poolDirectories{cachesDirectory() + QStringLiteral("/Pellucid/Pools")};
    if (const auto config = TaviSuiteFileIO::readAll(TaviPlatformPaths::applicationSupportDirectory()
                                                     + QStringLiteral("/Pellucid/config.json"))) {
        if (const auto object = TaviJsonObjectReader::parseObject(*config)) {
            const QJsonValue custom = object->value(QStringLiteral("customPoolDirectory"));
            if (custom.isString() && !custom.toString().trimmed().isEmpty())
                poolDirectories << custom.toString().trimmed();
        }
    }
    QStringList roots;
    // Roots that were set replace all the defaults.
    if (m_volumeRoots) {
        roots = *m_volumeRoots;
    } else {
        const QString user = qEnvironmentVariable("USER");
        roots << QStringLiteral("/Volumes");
        // An empty USER, or one containing '/', leaves only /Volumes, so the user name cannot add
        // path components.
        if (!user.isEmpty() && !user.contains(QLatin1Char('/')))
            roots << QStringLiteral("/run/media/") + user << QStringLiteral("/media/") + user;
    }

    SparseDiskScan scan;
    QSet<QString> seen;
    for (const QString &poolDirectory : std::as_const(poolDirectories)) {
        const QDir dir(poolDirectory);
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString &entry : entries) {
            // AllEntries is used so that bundle directories are listed; the suffix test ignores
            // case.
            if (!entry.toLower().endsWith(QStringLiteral(".sparsebundle")))
                continue;
            // Only the last extension is cut: "Work.sparsebundle" gives "Work", "a.b.sparsebundle"
            // gives "a.b", and ".sparsebundle" gives an empty name that is skipped below.
            const QString name = entry.left(entry.lastIndexOf(QLatin1Char('.')));
            // A name found in two pool folders is counted once, from the first folder scanned.
            if (name.isEmpty() || name.contains(QLatin1Char('/')) || seen.contains(name))
                continue;
            seen.insert(name);
            // Roots are tried in order; the first one where the volume is mounted decides. A
            // statvfs failure or a zero size breaks out, so that name is not counted at all.
            for (const QString &root : std::as_const(roots)) {
                const QString volume = root + QLatin1Char('/') + name;
                if (!isMountPoint(volume))
                    continue;
                struct statvfs info;
                if (::statvfs(QFile::encodeName(volume).constData(), &info) != 0)
                    break;
                const qint64 total = blocksToBytes(info.f_blocks, info.f_frsize);
                const qint64 available = blocksToBytes(info.f_bavail, info.f_frsize);
                if (total < 1)
                    break;
                ++scan.count;
                // Saturating adds keep the totals at qint64 max instead of wrapping.
                scan.totalBytes = TaviSaturatingMath::add(scan.totalBytes, total);
                // Used is total minus space available to unprivileged users, floored at 0. For
                // example, 100 GB total with 30 GB available counts 70 GB used.
                scan.usedBytes = TaviSaturatingMath::add(scan.usedBytes, std::max<qint64>(total - available, 0));
                scan.names << name;
                break;
            }
        }
    }
    return scan;
}

TaviVirtualMemorySummary TaviSuiteTelemetryBus::readVirtualMemorySummary(const QDateTime &now) const
{
    // Kernel figures are read even when a status exists, because the status path falls back to
    // them field by field.
    const TaviKernelMemoryFigures kernel = m_kernelFigures ? m_kernelFigures() : TaviKernelMemoryReader::read();
    TaviVirtualMemorySummary summary;
    // The freshness window is fixed at 18 seconds here and does not come from the caller.
    const auto status = readStatus<PellucidLiveStatus>(TaviSuiteApp::pellucid, now, 18);
    if (status) {
        // A positive status value wins and zero or below falls back to the kernel. Swap takes the
        // larger of the two, e.g. status 2 GB and kernel 3 GB give 3 GB.
        summary.physicalTotalBytes = status->physicalTotalBytes > 0 ? status->physicalTotalBytes : kernel.physicalTotalBytes;
        summary.physicalUsedBytes = status->physicalUsedBytes > 0 ? status->physicalUsedBytes : kernel.physicalUsedBytes;
        summary.compressedBytes = status->compressedBytes > 0 ? status->compressedBytes : kernel.compressedBytes;
        summary.swapTotalBytes = std::max(status->swapTotalBytes, kernel.swapTotalBytes);
        summary.swapUsedBytes = std::max(status->swapUsedBytes, kernel.swapUsedBytes);
        summary.swapFileCount = status->swapFileCount;
        summary.swapEncrypted = status->swapEncrypted;
        summary.pressureLevel = status->pressureLevel;
        // This flag is set only on this path; the fallback leaves it at the summary's default.
        summary.isPellucidRunning = true;
        summary.activeDiskPoolCount = status->activeDiskPoolCount;
        summary.diskPoolVirtualBytes = status->diskPoolVirtualBytes;
        summary.diskPoolActualDiskBytes = status->diskPoolActualDiskBytes;
        summary.diskPoolNames = status->diskPoolNames;
        summary.mountedSparseDiskCount = status->mountedSparseDiskCount;
        summary.sparseDiskVirtualBytes = status->sparseDiskVirtualBytes;
        summary.sparseDiskActualBytes = status->sparseDiskActualBytes;
        summary.sparseDiskNames = status->sparseDiskNames;
        summary.mountedRAMDiskCount = status->mountedRAMDiskCount;
        summary.ramDiskTotalBytes = status->ramDiskTotalBytes;
        summary.ramDiskNames = status->ramDiskNames;
        summary.frozenAppCount = status->frozenAppCount;
        summary.frozenPIDs = status->frozenPIDs;
        summary.reclaimedFromFrozenBytes = status->reclaimedFromFrozenBytes;
        // Returning here skips the filesystem scan; the sparse-disk fields come from the status
        // instead.
        return summary;
    }
    // Without a fresh status, the swap file count, disk pools, RAM disks and frozen-app fields
    // keep the summary's defaults, and the sparse fields come from the mount scan.
    summary.physicalTotalBytes = kernel.physicalTotalBytes;
    summary.physicalUsedBytes = kernel.physicalUsedBytes;
    summary.compressedBytes = kernel.compressedBytes;
    summary.swapTotalBytes = kernel.swapTotalBytes;
    summary.swapUsedBytes = kernel.swapUsedBytes;
    summary.swapEncrypted = kernel.swapEncrypted;
    summary.pressureLevel = kernel.pressureLevel;
    const SparseDiskScan scan = detectMountedPellucidSparseDisks();
    summary.mountedSparseDiskCount = scan.count;
    summary.sparseDiskVirtualBytes = scan.totalBytes;
    summary.sparseDiskActualBytes = scan.usedBytes;
    summary.sparseDiskNames = scan.names;
    return summary;
}
