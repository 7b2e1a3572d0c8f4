/*
 * Builds a Notify call to a freedesktop notification server and sends it on the session bus,
 * either queued on the application's event loop (post) or blocking on the calling thread
 * (deliver). Both paths share notifyCall, which turns the critical flag into urgency and sound
 * hints and adds the desktop-entry and identifier hints only when they are set.
 */
#include "TaviKit/Platform/TaviDesktopNotifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

const QString TaviDesktopNotifier::defaultService = QStringLiteral("org.freedesktop.Notifications");

namespace {

QDBusMessage notifyCall(const QString &service, const TaviDesktopNotifier::Notification &n)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    // Urgency 2 is "critical": the server keeps it on screen and plays its alert sound.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(n.critical ? 2 : 1)));
    if (n.critical)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("dialog-warning"));
    if (!n.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), n.desktopEntry);
    if (!n.identifier.isEmpty())
        hints.insert(QStringLiteral("x-brimstead-identifier"), n.identifier);
    // Notify's arguments in order: application name, id of a notification to replace (0: none, so
    // a new one), icon, summary, body, actions, hints, expiry in ms (-1: the server's default).
    call << n.appName << uint(0) << QString() << n.title << n.body << QStringList() << hints << int(-1);
    return call;
}

} // namespace

TaviDesktopNotifier::TaviDesktopNotifier(QString service)
    : m_service(std::move(service))
{
}

void TaviDesktopNotifier::post(const Notification &n) const
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue on, so nothing is sent.
    if (!app)
        return;
    // Service and notification are captured by value, so the queued call needs nothing from this
    // notifier after post returns.
    const QString service = m_service;
    QMetaObject::invokeMethod(
        app,
        [service, n]() {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (bus.isConnected())
                bus.send(notifyCall(service, n));
        },
        Qt::QueuedConnection);
}

bool TaviDesktopNotifier::deliver(const Notification &n, std::chrono::milliseconds limit) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Blocks for at most `limit`; a timeout or an error reply comes back as a message of another
    // type, which gives false.
    const QDBusMessage reply = bus.call(notifyCall(m_service, n), QDBus::Block, int(limit.count()));
    return reply.type() == QDBusMessage::ReplyMessage;
}
