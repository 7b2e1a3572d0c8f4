/*
 * Shows the logger's current file selected in the desktop file manager over the session bus, or
 * opens the log folder instead when the file does not exist yet or the bus call fails. The bus
 * reply is awaited asynchronously, so revealInFinder returns at once and any fallback runs later
 * from the watcher's finished signal.
 */
#include "TaviKit/Design/Badge/TaviAppLoggerReveal.h"

#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace TaviAppLoggerReveal {

void revealInFinder(const TaviAppLogger &logger)
{
    logger.ensureLogDirectory();
    const QUrl directoryUrl = QUrl::fromLocalFile(logger.logDirectory());
    const QString currentLogFile = logger.currentLogFile();
    if (!QFile::exists(currentLogFile)) {
        QDesktopServices::openUrl(directoryUrl);
        return;
    }
    // The file manager's standard interface selects the file; without one the
    // folder opens in the default handler.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id; the empty string passes no startup id.
    call << QStringList{QUrl::fromLocalFile(currentLogFile).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    // The lambda holds the folder URL by value because the function has returned by the time the
    // reply comes; the watcher deletes itself after either outcome.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, directoryUrl] {
        if (watcher->isError())
            QDesktopServices::openUrl(directoryUrl);
        watcher->deleteLater();
    });
}

} // namespace TaviAppLoggerReveal
