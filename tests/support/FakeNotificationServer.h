#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A stand-in for the desktop's notification server (org.freedesktop.Notifications) that records
// every Notify call. It serves on a session-bus connection of its own, so the process's other
// connections reach it as they would reach the desktop's server.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Call> calls;

    explicit FakeNotificationServer(QObject *parent = nullptr);
    // Gives the name up and closes its connection.
    ~FakeNotificationServer() override;

    // Takes `serviceName` on a connection of its own; false without a session bus or when the
    // name is taken.
    bool serve(const QString &serviceName);

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);

private:
    QString m_connectionName;
    QString m_serviceName;
};
