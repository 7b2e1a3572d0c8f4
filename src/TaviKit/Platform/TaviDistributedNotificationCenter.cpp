/*
 * Posts named notifications as one session-bus signal and hands received signals to the observers
 * in this process. A single NotificationReceiver, made on first use and moved to the application's
 * thread, keeps the observer table behind a mutex. addObserver subscribes it to the signal, and
 * its slot looks up the observers whose name matches each signal. Tokens come from a counter that
 * starts at 1. flush makes a round trip to the bus so that earlier signals have left before a
 * short-lived process exits.
 */
#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QThread>

#include <mutex>

const QString TaviDistributedNotificationCenter::interfaceName = QStringLiteral("com.brimstead.suite");
const QString TaviDistributedNotificationCenter::memberName = QStringLiteral("Notify");
const QString TaviDistributedNotificationCenter::objectPath = QStringLiteral("/com/brimstead/suite");

namespace {

struct Observer
{
    QString name;
    TaviDistributedNotificationCenter::Handler handler;
};

// Receives every Notify signal on the main thread and hands it to the
// observers registered for its name.
class NotificationReceiver : public QObject
{
    Q_OBJECT
public:
    std::mutex lock;
    QHash<quint64, Observer> observers;
    quint64 nextToken = 1;
    bool subscribed = false;

public Q_SLOTS:
    void onSignal(const QDBusMessage &message)
    {
        const QList<QVariant> args = message.arguments();
        // A signal without a text first argument has no name and is dropped; a second argument
        // that is not text leaves the object empty.
        if (args.isEmpty() || args.at(0).typeId() != QMetaType::QString)
            return;
        const QString name = args.at(0).toString();
        std::optional<QString> object;
        if (args.size() > 1 && args.at(1).typeId() == QMetaType::QString)
            object = args.at(1).toString();

        // Tokens are gathered first and each handler is fetched again under the lock, then called
        // without it: a handler may add or remove observers, which take the same lock, without
        // deadlocking. An observer removed by an earlier handler is skipped.
        QList<quint64> tokens;
        {
            std::lock_guard guard(lock);
            for (auto it = observers.cbegin(); it != observers.cend(); ++it)
                if (it->name == name)
                    tokens.append(it.key());
        }
        for (const quint64 token : tokens) {
            TaviDistributedNotificationCenter::Handler handler;
            {
                std::lock_guard guard(lock);
                const auto it = observers.constFind(token);
                if (it == observers.cend())
                    continue; // removed by an earlier handler
                handler = it->handler;
            }
            handler(object);
        }
    }
};

NotificationReceiver *receiver()
{
    // Made once by the static's initialisation and moved to the application's thread, so the bus
    // delivers signals to its slot there; made before any application exists, it stays on the
    // creating thread.
    static NotificationReceiver *instance = [] {
        auto *r = new NotificationReceiver;
        if (auto *app = QCoreApplication::instance())
            r->moveToThread(app->thread());
        return r;
    }();
    return instance;
}

} // namespace

void TaviDistributedNotificationCenter::post(const QString &name, const std::optional<QString> &object)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, interfaceName, memberName);
    // The name always goes first; the object is appended only when given, so receivers can tell
    // none from an empty text.
    QList<QVariant> args{name};
    if (object)
        args.append(*object);
    signal.setArguments(args);
    bus.send(signal);
}

TaviDistributedNotificationCenter::ObserverToken
TaviDistributedNotificationCenter::addObserver(const QString &name, Handler handler)
{
    NotificationReceiver *r = receiver();
    std::lock_guard guard(r->lock);
    // When there is no bus or connect fails, subscribed stays false and the next addObserver tries
    // again.
    if (!r->subscribed) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        r->subscribed = bus.isConnected()
            && bus.connect(QString(), objectPath, interfaceName, memberName, r, SLOT(onSignal(QDBusMessage)));
    }
    // Post-increment: the first observer gets 1, so 0 is never handed out.
    const quint64 token = r->nextToken++;
    r->observers.insert(token, Observer{name, std::move(handler)});
    return token;
}

void TaviDistributedNotificationCenter::removeObserver(ObserverToken token)
{
    NotificationReceiver *r = receiver();
    std::lock_guard guard(r->lock);
    // Removing an unknown or already removed token changes nothing.
    r->observers.remove(token);
}

void TaviDistributedNotificationCenter::flush()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Messages leave in order, so an answered call means the signals are out.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // Waits up to 5000 ms for the bus daemon's answer; what it answers is not looked at.
    bus.call(ping, QDBus::Block, 5000);
}

#include "TaviDistributedNotificationCenter.moc"
