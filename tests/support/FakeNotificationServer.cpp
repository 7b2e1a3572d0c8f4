/*
 * Records Notify calls by exporting itself on a session-bus connection of its own. serve()
 * connects, exports the slots at /org/freedesktop/Notifications and claims the name. The
 * destructor undoes these steps in reverse and then disconnects.
 */
#include "FakeNotificationServer.h"

#include <QDBusConnection>

FakeNotificationServer::FakeNotificationServer(QObject *parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("fake-notifications-%1").arg(quintptr(this), 0, 16))
{
}

FakeNotificationServer::~FakeNotificationServer()
{
    QDBusConnection bus(m_connectionName);
    if (!m_serviceName.isEmpty())
        bus.unregisterService(m_serviceName);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeNotificationServer::serve(const QString &serviceName)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!bus.isConnected()
        || !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots)
        || !bus.registerService(serviceName))
        return false;
    m_serviceName = serviceName;
    return true;
}

uint FakeNotificationServer::Notify(const QString &appName, uint, const QString &, const QString &summary,
                                    const QString &body, const QStringList &, const QVariantMap &hints, int)
{
    calls.append({appName, summary, body, hints});
    // The id answered is the call count, so the first notification gets 1.
    return uint(calls.size());
}
