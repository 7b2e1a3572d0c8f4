/*
 * Builds the stock values that the Studio tests put in their tables: connection states from short
 * codes, a leak-check verdict with fixed extra fields, and a live tile read back from disk.
 */
#include "StudioTestValues.h"

#include <QDateTime>
#include <QFile>

namespace StudioTestValues {

TorConnectionState state(const QString &text)
{
    // "boot:42" gives bootstrapping at 42; mid(5) skips the five characters of "boot:", and a tail
    // that is not a number reads as 0.
    if (text.startsWith(QStringLiteral("boot:")))
        return TorConnectionState::makeBootstrapping(text.mid(5).toInt(), QStringLiteral("Loading relay descriptors"));
    if (text == QStringLiteral("connected"))
        return TorConnectionState::makeConnected();
    if (text == QStringLiteral("reconnecting"))
        return TorConnectionState::makeReconnecting();
    if (text == QStringLiteral("missing"))
        return TorConnectionState::makeMissingBinary();
    if (text == QStringLiteral("error"))
        return TorConnectionState::makeError(QStringLiteral("Tor stopped unexpectedly (exit code 1)."));
    // Any code not matched above gives stopped, so a mistyped code reads as stopped rather than
    // failing.
    return TorConnectionState::makeStopped();
}

TorLeakCheckResult leakResult(bool isUsingTor, const QString &exitIP)
{
    // The third argument is left empty, and the fourth is always the opposite of `isUsingTor`.
    return TorLeakCheckResult(isUsingTor, exitIP, std::nullopt, !isUsingTor, QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
                              QStringLiteral("note"));
}

std::optional<TaviLiveActivityTile> readLiveTile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives none; the contents of one that opens are left to
    // fromJson().
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return TaviLiveActivityTile::fromJson(file.readAll());
}

} // namespace StudioTestValues
