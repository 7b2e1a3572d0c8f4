#pragma once

#include <QString>

#include <functional>
#include <optional>

// The user's distributed notification centre on Linux: one D-Bus signal on the
// session bus (interface "com.brimstead.suite", member "Notify") whose first
// argument is the notification name and whose optional second argument is the
// notification's object. Every process of the user that observes the name
// (this one included) receives it.
//
// Handlers always run on the main thread, after the poster has returned.
// Without a session bus posting does nothing and observers never fire.
class TaviDistributedNotificationCenter
{
public:
    using Handler = std::function<void(const std::optional<QString> &object)>;

    // Identifies one observer; 0 is never handed out.
    using ObserverToken = quint64;

    static const QString interfaceName; // "com.brimstead.suite"
    static const QString memberName;    // "Notify"
    static const QString objectPath;    // "/com/brimstead/suite"

    // Posts at once from the calling thread; never blocks on other processes.
    static void post(const QString &name, const std::optional<QString> &object = std::nullopt);

    // Calls `handler` on the main thread for every `name` posted from now on,
    // by any process, until the token is removed. Safe from any thread.
    static ObserverToken addObserver(const QString &name, Handler handler);
    static void removeObserver(ObserverToken token);

    // Waits for one round trip to the bus, so that every signal posted before
    // has left this process. For short-lived programs about to exit.
    static void flush();
};
