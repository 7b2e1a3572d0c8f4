#pragma once

#include <QString>

#include <chrono>

// Desktop notifications through the org.freedesktop.Notifications service on the session bus.
// Never fails loudly: without a notification server (or a session bus) nothing is shown.
class TaviDesktopNotifier
{
public:
    static const QString defaultService; // "org.freedesktop.Notifications"

    explicit TaviDesktopNotifier(QString service = defaultService);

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
    // Sends it from the calling thread and waits for the server's answer, at most `limit`: for a
    // process about to end, whose event loop would not send it any more. True when the server
    // took it.
    bool deliver(const Notification &notification, std::chrono::milliseconds limit) const;

    QString service() const { return m_service; }

private:
    QString m_service;
};
