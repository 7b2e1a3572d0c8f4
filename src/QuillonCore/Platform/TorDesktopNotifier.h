#pragma once

#include <QString>

// Desktop notifications through the org.freedesktop.Notifications service on the session bus.
// Posting never blocks and never fails loudly: without a notification server (or a session
// bus) nothing is shown.
class TorDesktopNotifier
{
public:
    static const QString defaultService; // "org.freedesktop.Notifications"

    explicit TorDesktopNotifier(QString service = defaultService);

    struct Notification
    {
        QString appName;
        QString title;
        QString body;
        QString identifier;   // sent as the hint "x-brimstead-identifier"
        QString desktopEntry; // the sending application's desktop file name, when it has one
        bool critical = false;
    };

    // Queues the call on the main thread's event loop and returns at once; the server's answer
    // is not awaited.
    void post(const Notification &notification) const;

    QString service() const { return m_service; }

private:
    QString m_service;
};
