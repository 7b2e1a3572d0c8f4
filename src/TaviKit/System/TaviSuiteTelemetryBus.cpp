/*
 * Publishes and reads per-app live tiles as JSON files in a LiveTile folder under the bus's base
 * directory. It also wraps two distributed notifications: one telling peers that tiles changed,
 * one carrying the dock hover target. A publisher writes its tile and then optionally posts the
 * update notification. Observers react by calling readLiveTiles, which keeps only tiles that are
 * recent and whose sender process still exists. detectDockDropTarget decides from rectangle
 * geometry alone whether a dragged frame lands on the mini or studio target.
 */
#include "TaviSuiteTelemetryBus.h"

#include "TaviSuiteFileIO.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <sys/types.h>

const QString TaviSuiteTelemetryBus::telemetryUpdatedNotification =
    QStringLiteral("com.brimstead.suite.telemetryUpdated");
const QString TaviSuiteTelemetryBus::focusDockHoverNotification = QStringLiteral("com.brimstead.suite.focusDockHover");

TaviSuiteTelemetryBus &TaviSuiteTelemetryBus::shared()
{
    // A function-local static is built once, on first call, with initialization the language makes
    // thread-safe.
    static TaviSuiteTelemetryBus bus;
    return bus;
}

TaviSuiteTelemetryBus::TaviSuiteTelemetryBus(const std::optional<QString> &baseDirectory)
    : m_baseDirectory(baseDirectory ? *baseDirectory : TaviSuiteFileIO::defaultTelemetryRoot())
{
}

bool TaviSuiteTelemetryBus::isPIDAlive(qint32 pid)
{
    // For kill, 0 and negative PIDs address process groups or every process, so they are refused
    // rather than probed.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing; it only checks whether the process exists and may be signalled.
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return true;
    // EPERM means the process exists but may not be signalled by this one; any other error, such
    // as ESRCH, counts as gone.
    return errno == EPERM;
}

bool TaviSuiteTelemetryBus::isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now,
                                    double maxAgeSeconds)
{
    if (!timestamp.isValid() || !now.isValid())
        return false;
    // The absolute value makes future timestamps count by their distance too: a tile 3 s ahead
    // with a 5 s maximum is fresh.
    const double age = std::abs(static_cast<double>(now.msecsTo(timestamp))) / 1000.0;
    // The negated form also rejects every tile when maxAgeSeconds is NaN.
    if (!(age <= maxAgeSeconds))
        return false;
    return isPIDAlive(senderPID);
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
    TaviSuiteFileIO::ensurePrivateDirectory(liveTileDirectory());
    const auto bytes = tile.toJson();
    // A tile that fails to encode writes nothing and posts no notification.
    if (!bytes)
        return;
    // The file is named after the lowercased app, so each app has one tile file. Each publish
    // replaces it, and clearLiveTile removes it by the same name.
    TaviSuiteFileIO::writeAtomically(liveTileDirectory() + QLatin1Char('/') + tile.app.lowercasedRawValue()
                                         + QStringLiteral(".json"),
                                     *bytes);
    if (notifyPeers)
        postTelemetryUpdated();
}

void TaviSuiteTelemetryBus::clearLiveTile(TaviSuiteApp app) const
{
    // A missing file or failed removal is ignored.
    QFile::remove(liveTileDirectory() + QLatin1Char('/') + app.lowercasedRawValue() + QStringLiteral(".json"));
}

QList<TaviLiveActivityTile> TaviSuiteTelemetryBus::readLiveTiles(const QDateTime &now, double maxAgeSeconds) const
{
    const QDir dir(liveTileDirectory());
    if (!dir.exists())
        return {};
    QList<TaviLiveActivityTile> tiles;
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        // The suffix check ignores case; names starting with a dot are skipped.
        if (!name.toLower().endsWith(QStringLiteral(".json")) || name.startsWith(QLatin1Char('.')))
            continue;
        const auto bytes = TaviSuiteFileIO::readAll(dir.filePath(name));
        if (!bytes)
            continue;
        const auto tile = TaviLiveActivityTile::fromJson(*bytes);
        // Unreadable, undecodable and stale tiles are dropped silently.
        if (tile && tile->isFresh(now, maxAgeSeconds))
            tiles.append(*tile);
    }
    // A stable sort keeps tiles with equal priority and timestamp in directory order, which is
    // unsorted.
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
    return TaviDistributedNotificationCenter::addObserver(
        telemetryUpdatedNotification, [handler = std::move(handler)](const std::optional<QString> &) { handler(); });
}

void TaviSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<QString> &target)
{
    // No target is posted as "none", which observeFocusDockHover hands on as nullopt.
    TaviDistributedNotificationCenter::post(focusDockHoverNotification, target.value_or(QStringLiteral("none")));
}

TaviDistributedNotificationCenter::ObserverToken
TaviSuiteTelemetryBus::observeFocusDockHover(std::function<void(const std::optional<QString> &)> handler)
{
    return TaviDistributedNotificationCenter::addObserver(
        focusDockHoverNotification, [handler = std::move(handler)](const std::optional<QString> &object) {
            // Only the two known targets are forwarded; "none" and any other value arrive as
            // nullopt.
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
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

bool isHit(const QRectF &dragged, const QRectF &target)
{
    // Rectangles of 1 unit or less on any side never hit, which also keeps draggedArea above zero
    // for the division below.
    if (!(dragged.width() > 1 && dragged.height() > 1 && target.width() > 1 && target.height() > 1))
        return false;
    // A center inside the target is a hit however small the overlap.
    if (containsPoint(target, dragged.center()))
        return true;
    const QRectF overlap = dragged.intersected(target);
    if (overlap.isNull() || overlap.isEmpty())
        return false;
    const double draggedArea = dragged.width() * dragged.height();
    // Otherwise at least 22% of the dragged area must overlap. A 100x100 frame overlapping 50x50
    // is 25%, a hit; 40x50 is 20%, a miss.
    return overlap.width() * overlap.height() / draggedArea >= 0.22;
}

} // namespace

std::optional<QString> TaviSuiteTelemetryBus::detectDockDropTarget(const QRectF &draggedFrame,
                                                                   const std::optional<QRectF> &miniTarget,
                                                                   const std::optional<QRectF> &studioTarget)
{
    // Mini is tested first, so when both targets hit, mini wins.
    if (miniTarget && isHit(draggedFrame, *miniTarget))
        return QStringLiteral("mini");
    if (studioTarget && isHit(draggedFrame, *studioTarget))
        return QStringLiteral("studio");
    return std::nullopt;
}
