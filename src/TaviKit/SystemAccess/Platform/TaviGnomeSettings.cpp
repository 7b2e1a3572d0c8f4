/*
 * Finds which GNOME Settings panels have an installed desktop entry, and asks GNOME Settings over
 * the session bus to show one. installedPanel tries the ids in the caller's order and, for each
 * id, every folder from applicationFolders. So an earlier id wins even when a later one sits in a
 * folder searched first. openPanel registers LaunchPanel's D-Bus type once per process before it
 * builds the Activate call, because marshalling the struct needs that registration.
 */
#include "TaviKit/SystemAccess/Platform/TaviGnomeSettings.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

// The parameter of the "launch-panel" action: the panel and its arguments, "(sav)".
struct LaunchPanel {
    QString panel;
    QVariantList arguments;
};

// Writes the struct as one D-Bus structure, a string then an array of variants, which matches the
// "(sav)" signature the action takes.
QDBusArgument &operator<<(QDBusArgument &argument, const LaunchPanel &launch)
{
    argument.beginStructure();
    argument << launch.panel << launch.arguments;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, LaunchPanel &launch)
{
    argument.beginStructure();
    argument >> launch.panel >> launch.arguments;
    argument.endStructure();
    return argument;
}

// The application support folder comes first, then each absolute entry of $XDG_DATA_DIRS; relative
// entries are dropped. An unset or empty variable falls back to "/usr/local/share:/usr/share", so
// the list ends with "/usr/local/share/applications/" and "/usr/share/applications/".
QStringList applicationFolders()
{
    QStringList folders{TaviPlatformPaths::applicationSupportDirectory()};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders.append(dir);
    }
    for (QString &folder : folders)
        folder += QStringLiteral("/applications/");
    return folders;
}

} // namespace

Q_DECLARE_METATYPE(LaunchPanel)

namespace TaviGnomeSettings {

std::optional<Panel> installedPanel(const QStringList &ids)
{
    const QStringList folders = applicationFolders();
    for (const QString &id : ids) {
        for (const QString &folder : folders) {
            const QString entry = folder + QStringLiteral("gnome-") + id + QStringLiteral("-panel.desktop");
            if (QFileInfo(entry).isFile())
                return Panel{id, QUrl::fromLocalFile(entry)};
        }
    }
    return std::nullopt;
}

bool openPanel(const QString &id)
{
    // call_once registers the type exactly once, even when several threads open panels at the same
    // time.
    static std::once_flag registered;
    std::call_once(registered, [] { qDBusRegisterMetaType<LaunchPanel>(); });
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage activate = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Settings"),
                                                           QStringLiteral("/org/gnome/Settings"),
                                                           QStringLiteral("org.gtk.Actions"), QStringLiteral("Activate"));
    // Activate takes the action name, the action's parameter wrapped in a list (one value here),
    // and an empty platform-data map.
    activate << QStringLiteral("launch-panel") << QVariantList{QVariant::fromValue(LaunchPanel{id, {}})} << QVariantMap();
    // Starting GNOME Settings on demand takes a moment.
    const QDBusMessage reply = bus.call(activate, QDBus::Block, 15000);
    // Any error reply, a timeout after the 15 seconds included, gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace TaviGnomeSettings
