/*
 * Answers two questions about the desktop session. Whether assistive technologies are enabled is
 * read as a property over the session D-Bus. Whether the session is X11 is read from environment
 * variables. Both give false when the information is missing.
 */
#include "TaviKit/SystemAccess/Platform/TaviDesktopSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace TaviDesktopSession {

bool isAccessibilityEnabled()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    // Without auto-start the bus does not activate the accessibility service just to answer.
    get.setAutoStartService(false);
    // A blocking call with a 5000 ms timeout, so an unresponsive service stalls the caller at most
    // that long.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return false;
    // Properties.Get wraps the value in a variant. It is unwrapped and must be a real bool, so a
    // value of another type gives false instead of being converted.
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool isX11Session()
{
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE");
    // An explicit graphical session type decides outright; only "tty", "unspecified" or no type
    // fall through to the DISPLAY check.
    if (!type.isEmpty() && type != QLatin1String("tty") && type != QLatin1String("unspecified"))
        return type == QLatin1String("x11");
    return !qEnvironmentVariable("DISPLAY").isEmpty() && qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

} // namespace TaviDesktopSession
