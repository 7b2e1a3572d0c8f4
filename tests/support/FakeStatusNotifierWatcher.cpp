/*
 * Plays a tray panel's side of the StatusNotifierItem protocol for tests. A
 * StatusNotifierWatcherService answers the watcher interface on a worker thread with a bus
 * connection of its own. It tracks which items registered and when their bus names leave. It
 * passes each change to the FakeStatusNotifierWatcher through queued calls, so the owner's list is
 * only touched on the owner's thread. The owner's read and drive methods build messages to an item
 * and send them through call(), which waits in a local event loop. Menu replies are parsed into
 * StatusNotifierMenuEntry trees that childLabels() and find() search.
 */
#include "FakeStatusNotifierWatcher.h"

#include <QAtomicInt>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>

namespace {

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kDefaultItemPath = QStringLiteral("/StatusNotifierItem");
// A generous limit for one call to an item; a healthy item answers at once.
constexpr int kCallLimitMs = 30000;

// dbusmenu marks the mnemonic with "_" and writes a literal underscore as "__".
QString withoutMnemonic(const QString &label)
{
    QString plain;
    plain.reserve(label.size());
    // Trace for "_Quit__now": the leading "_" is dropped, and the "__" at index 5 adds one "_" and
    // skips index 6, giving "Quit_now". A trailing lone "_" is dropped too.
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) == QLatin1Char('_')) {
            if (i + 1 < label.size() && label.at(i + 1) == QLatin1Char('_')) {
                plain += QLatin1Char('_');
                ++i;
            }
            continue;
        }
        plain += label.at(i);
    }
    return plain;
}

QString shortcutText(const QVariant &value)
{
    // A missing shortcut is an invalid QVariant, which cannot convert, so it gives an empty
    // string.
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    QStringList chords;
    // The value is an array of key lists, one per chord: [["Control","Q"],["Control","W"]] gives
    // "Control+Q, Control+W".
    argument.beginArray();
    while (!argument.atEnd()) {
        QStringList keys;
        argument >> keys;
        chords << keys.join(QLatin1Char('+'));
    }
    argument.endArray();
    return chords.join(QStringLiteral(", "));
}

// (ia{sv}av): id, properties, children each wrapped in a variant.
StatusNotifierMenuEntry readMenuEntry(const QDBusArgument &argument)
{
    StatusNotifierMenuEntry entry;
    QVariantMap properties;
    argument.beginStructure();
    argument >> entry.id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Each child variant holds another (ia{sv}av) structure read by this same function, so the
        // whole subtree is read.
        entry.children << readMenuEntry(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();

    entry.label = properties.value(QStringLiteral("label")).toString();
    // Missing properties take the defaults shown here: type "standard", enabled and visible true,
    // toggle-state -1.
    entry.type = properties.value(QStringLiteral("type"), QStringLiteral("standard")).toString();
    entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    entry.visible = properties.value(QStringLiteral("visible"), true).toBool();
    entry.toggleType = properties.value(QStringLiteral("toggle-type")).toString();
    entry.toggleState = properties.value(QStringLiteral("toggle-state"), -1).toInt();
    entry.childrenDisplay = properties.value(QStringLiteral("children-display")).toString();
    entry.shortcut = shortcutText(properties.value(QStringLiteral("shortcut")));
    return entry;
}

} // namespace

QStringList StatusNotifierMenuEntry::childLabels() const
{
    QStringList labels;
    for (const StatusNotifierMenuEntry &child : children) {
        // For children "_File", a separator and a hidden "X", this gives ["File", "-"]; hidden
        // children add nothing.
        if (child.visible)
            labels << (child.type == QLatin1String("separator") ? QStringLiteral("-") : withoutMnemonic(child.label));
    }
    return labels;
}

const StatusNotifierMenuEntry *StatusNotifierMenuEntry::find(const QString &wanted) const
{
    for (const StatusNotifierMenuEntry &child : children) {
        // A hidden child hides its whole subtree. A visible child's own label is checked before
        // its children, in order. Separators never match, but their children are still searched.
        if (!child.visible)
            continue;
        if (child.type != QLatin1String("separator") && withoutMnemonic(child.label) == wanted)
            return &child;
        if (const StatusNotifierMenuEntry *found = child.find(wanted))
            return found;
    }
    return nullptr;
}

// MARK: - The service on the bus

// The org.kde.StatusNotifierWatcher object. It lives on the watcher's own thread: every
// exported slot, property and signal of this class is the bus interface, nothing else.
class StatusNotifierWatcherService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    StatusNotifierWatcherService(const QDBusConnection &connection, FakeStatusNotifierWatcher *owner)
        : m_connection(connection)
        , m_owner(owner)
        , m_names(new QDBusServiceWatcher(this))
    {
        // Only unregistrations are watched, on the service's own connection, so itemServiceGone
        // runs when an item's bus name leaves the bus.
        m_names->setConnection(connection);
        m_names->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(m_names, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &service) {
            itemServiceGone(service);
        });
    }

    QStringList registeredItems() const
    {
        // Each id is the service followed by the path, e.g. ":1.5/StatusNotifierItem".
        QStringList ids;
        for (const auto &item : m_items)
            ids << item.id();
        return ids;
    }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    // The argument is the item's bus name, or its object path (then the sender's name counts).
    void RegisterStatusNotifierItem(const QString &serviceOrPath, const QDBusMessage &message)
    {
        FakeStatusNotifierWatcher::Item item;
        // A path argument means the sender is the item, so the sender's bus name becomes the
        // service. A bare name gets the default path.
        if (serviceOrPath.startsWith(QLatin1Char('/'))) {
            item.service = message.service();
            item.path = serviceOrPath;
        } else {
            item.service = serviceOrPath;
            item.path = kDefaultItemPath;
        }
        // A message with no sender, or a service and path already registered, is ignored, so
        // registering twice emits nothing.
        if (item.service.isEmpty() || m_items.contains(item))
            return;
        m_names->addWatchedService(item.service);
        // An item whose name went before the watch began would never be seen to go.
        if (!m_connection.interface()->isServiceRegistered(item.service).value())
            return;
        // This list backs the bus property and signals on the service thread. The owner keeps its
        // own copy, filled by the queued call below.
        m_items << item;
        Q_EMIT StatusNotifierItemRegistered(item.id());
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, item] { owner->addItem(item); }, Qt::QueuedConnection);
    }

    // Host registrations are accepted and ignored; the host state never changes.
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &id);
    void StatusNotifierItemUnregistered(const QString &id);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    void itemServiceGone(const QString &service)
    {
        m_names->removeWatchedService(service);
        // Goes back to front so takeAt() does not shift indices still to visit. Every path of that
        // service is dropped and announced.
        for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
            if (m_items.at(i).service == service)
                Q_EMIT StatusNotifierItemUnregistered(m_items.takeAt(i).id());
        }
        // The owner is told even when no item matched; removeItemsOf() then finds nothing to
        // remove.
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, service] { owner->removeItemsOf(service); },
                                  Qt::QueuedConnection);
    }

    // Used for the check that an item's name is still on the bus.
    QDBusConnection m_connection;
    FakeStatusNotifierWatcher *m_owner;
    QDBusServiceWatcher *m_names;
    // The items as the bus sees them, read by registeredItems() on this object's thread.
    QList<FakeStatusNotifierWatcher::Item> m_items;
};

// MARK: - The test's side

const QString FakeStatusNotifierWatcher::serviceName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString FakeStatusNotifierWatcher::objectPath = QStringLiteral("/StatusNotifierWatcher");

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(QObject *parent)
    : QObject(parent)
{
    // Lets Item travel as an argument of queued signal connections.
    qRegisterMetaType<FakeStatusNotifierWatcher::Item>();
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    // Does nothing when the watcher was never started.
    stop();
}

bool FakeStatusNotifierWatcher::start()
{
    // A second start() while running keeps the existing thread and connection.
    if (m_service)
        return true;
    static QAtomicInt counter;
    // A process-wide counter gives each start() a distinct connection name, including a start
    // after stop().
    m_connectionName = QStringLiteral("fake-status-notifier-watcher-%1").arg(counter.fetchAndAddRelaxed(1));
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!connection.isConnected()) {
        m_lastError = QStringLiteral("no session bus: ") + connection.lastError().message();
        // Qt keeps a failed connection under its name, so it is dropped here to free the name.
        QDBusConnection::disconnectFromBus(m_connectionName);
        return false;
    }
    // The thread is a child of this object. The service has no parent so that it can move to the
    // thread, and deleteLater on finished removes it once the thread's loop ends.
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("FakeStatusNotifierWatcher"));
    auto *service = new StatusNotifierWatcherService(connection, this);
    connect(m_thread, &QThread::finished, service, &QObject::deleteLater);
    service->moveToThread(m_thread);
    m_thread->start();
    // Set before the export so that stop() can clean up if the export fails.
    m_service = service;
    // Exported from its own thread: QtDBus gives the object helpers that must live beside it.
    QString error;
    // The blocking call makes this thread wait until the service thread has exported the object
    // and claimed the name. That wait keeps `connection` and `error`, captured by reference,
    // valid, and lets start() report the real outcome.
    QMetaObject::invokeMethod(
        service,
        [&] {
            if (!connection.registerObject(objectPath, service,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                               | QDBusConnection::ExportAllProperties))
                error = QStringLiteral("could not export ") + objectPath;
            else if (!connection.registerService(serviceName))
                error = serviceName + QStringLiteral(" is taken: ") + connection.lastError().message();
        },
        Qt::BlockingQueuedConnection);
    // stop() unregisters whatever part succeeded and ends the thread.
    if (!error.isEmpty()) {
        m_lastError = error;
        stop();
        return false;
    }
    return true;
}

void FakeStatusNotifierWatcher::stop()
{
    if (!m_service)
        return;
    // Copied so the lambda, which runs on the service thread, does not read this object's member.
    const QString connectionName = m_connectionName;
    // Unregisters on the service's own thread, where the object was exported, and blocks until
    // that is done.
    QMetaObject::invokeMethod(
        m_service,
        [connectionName] {
            QDBusConnection connection(connectionName);
            connection.unregisterService(serviceName);
            connection.unregisterObject(objectPath);
        },
        Qt::BlockingQueuedConnection);
    // The thread must have stopped before it is deleted.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_service = nullptr; // deleted by its thread on the way out
    // The connection is dropped only after the service thread has ended, so no service code is
    // still using it.
    QDBusConnection::disconnectFromBus(m_connectionName);
    // Cleared at once; no itemUnregistered is emitted for these items.
    m_items.clear();
}

void FakeStatusNotifierWatcher::addItem(const Item &item)
{
    // Duplicates are ignored, so itemRegistered fires once for each service and path.
    if (m_items.contains(item))
        return;
    m_items << item;
    Q_EMIT itemRegistered(item);
}

void FakeStatusNotifierWatcher::removeItemsOf(const QString &service)
{
    // Each removed item is announced with itemUnregistered; going back to front keeps the
    // remaining indices valid.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i).service == service)
            Q_EMIT itemUnregistered(m_items.takeAt(i));
    }
}

QDBusMessage FakeStatusNotifierWatcher::call(const QDBusMessage &message)
{
    // Before start() or after stop(), the process's shared session-bus connection is used instead.
    const QDBusConnection connection = m_service ? QDBusConnection(m_connectionName) : QDBusConnection::sessionBus();
    // With the 30-second limit, an item that never answers still ends the call with an error
    // reply, so the loop below returns.
    QDBusPendingCallWatcher pending(connection.asyncCall(message, kCallLimitMs));
    // A call that has already finished skips the loop, because finished would not be emitted again
    // and exec() would never return.
    if (!pending.isFinished()) {
        QEventLoop loop;
        connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QDBusMessage reply = pending.reply();
    // Only errors are recorded; a success leaves the previous lastError() as it was.
    if (reply.type() == QDBusMessage::ErrorMessage)
        m_lastError = message.member() + QStringLiteral(": ") + reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return reply;
}

QVariant FakeStatusNotifierWatcher::itemProperty(const Item &item, const QString &name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(item.service, item.path,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    // Properties.Get takes the interface and the property name, and answers with one variant.
    message << kItemInterface << name;
    const QDBusMessage reply = call(message);
    // An error, or a reply with no arguments, gives an invalid QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::optional<StatusNotifierToolTip> FakeStatusNotifierWatcher::toolTip(const Item &item)
{
    const QVariant value = itemProperty(item, QStringLiteral("ToolTip"));
    // A structured property arrives as a QDBusArgument; anything else, including no answer, gives
    // nullopt.
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Any other layout would make the reads below misparse, so it is rejected and its signature is
    // recorded.
    if (argument.currentSignature() != QLatin1String("(sa(iiay)ss)")) {
        m_lastError = QStringLiteral("ToolTip has the signature ") + argument.currentSignature();
        return std::nullopt;
    }
    StatusNotifierToolTip tip;
    argument.beginStructure();
    argument >> tip.iconName;
    argument.beginArray();
    // The pixmap data is read only to move past it and is counted: two icons give pixmapCount 2.
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
        ++tip.pixmapCount;
    }
    argument.endArray();
    argument >> tip.title >> tip.description;
    argument.endStructure();
    return tip;
}

QString FakeStatusNotifierWatcher::menuPath(const Item &item)
{
    // A missing value, or one that is not an object path, gives an empty string.
    return itemProperty(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
}

bool FakeStatusNotifierWatcher::activate(const Item &item, int x, int y)
{
    QDBusMessage message = QDBusMessage::createMethodCall(item.service, item.path, kItemInterface, QStringLiteral("Activate"));
    message << x << y;
    return call(message).type() == QDBusMessage::ReplyMessage;
}

bool FakeStatusNotifierWatcher::secondaryActivate(const Item &item, int x, int y)
{
    QDBusMessage message = QDBusMessage::createMethodCall(item.service, item.path, kItemInterface,
                                                          QStringLiteral("SecondaryActivate"));
    message << x << y;
    return call(message).type() == QDBusMessage::ReplyMessage;
}

std::optional<StatusNotifierMenuEntry> FakeStatusNotifierWatcher::menuLayout(const Item &item)
{
    const QString path = menuPath(item);
    // An empty path or "/" is taken to mean there is no menu to read.
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(item.service, path, kMenuInterface, QStringLiteral("GetLayout"));
    // Parent 0, depth -1 and an empty property list ask for the root with every level and every
    // property.
    message << 0 << -1 << QStringList();
    const QDBusMessage reply = call(message);
    // The reply is (revision, layout), so the layout is the second argument.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return std::nullopt;
    return readMenuEntry(reply.arguments().at(1).value<QDBusArgument>());
}

bool FakeStatusNotifierWatcher::menuAboutToShow(const Item &item, int id)
{
    const QString path = menuPath(item);
    if (path.isEmpty())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(item.service, path, kMenuInterface, QStringLiteral("AboutToShow"));
    message << id;
    return call(message).type() == QDBusMessage::ReplyMessage;
}

bool FakeStatusNotifierWatcher::clickMenuEntry(const Item &item, int id)
{
    const QString path = menuPath(item);
    if (path.isEmpty())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(item.service, path, kMenuInterface, QStringLiteral("Event"));
    // The event data is a variant holding 0, and the timestamp is 0.
    message << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << uint(0);
    return call(message).type() == QDBusMessage::ReplyMessage;
}

#include "FakeStatusNotifierWatcher.moc"
