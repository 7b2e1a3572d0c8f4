#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QThread;
class StatusNotifierWatcherService;

// One entry of a menu exported over com.canonical.dbusmenu, with the properties a tray
// host reads (missing ones at the protocol's defaults).
struct StatusNotifierMenuEntry
{
    int id = 0;
    QString label;           // Qt exports the "&" mnemonic as "_"
    QString type;            // "standard" or "separator"
    bool enabled = true;
    bool visible = true;
    QString toggleType;      // "", "checkmark" or "radio"
    int toggleState = -1;    // 1 checked, 0 unchecked, -1 none
    QString childrenDisplay; // "submenu" on an entry that opens a submenu
    QString shortcut;        // e.g. "Control+Q"; empty without one
    QList<StatusNotifierMenuEntry> children;

    // The labels of the visible children, separators as "-", mnemonics removed.
    QStringList childLabels() const;
    // The first visible child whose label (mnemonics removed) is `label`, searched depth-first.
    const StatusNotifierMenuEntry *find(const QString &label) const;
};

// The tooltip structure of org.kde.StatusNotifierItem: (s a(iiay) s s).
struct StatusNotifierToolTip
{
    QString iconName;
    int pixmapCount = 0;
    QString title;
    QString description;
};

// A StatusNotifierWatcher on the session bus for tests: the service that a desktop's panel
// runs (org.kde.StatusNotifierWatcher at /StatusNotifierWatcher, ProtocolVersion 0), with a
// host always registered, so that QSystemTrayIcon takes the StatusNotifierItem path. It
// records the items that register, and reads and drives them over the bus as a panel would:
// their properties, Activate, and the menu they export over com.canonical.dbusmenu.
//
// The watcher answers on a thread and a bus connection of its own: Qt's tray code asks the
// watcher with blocking calls from the main thread. The calls to the items are made from
// the calling thread and wait in a local event loop, so items living on that thread can
// answer. Run the test on a bus of its own (quillon_add_test(... PRIVATE_BUS)): the name is
// unique on the bus.
class FakeStatusNotifierWatcher : public QObject
{
    Q_OBJECT
public:
    static const QString serviceName; // "org.kde.StatusNotifierWatcher"
    static const QString objectPath;  // "/StatusNotifierWatcher"

    struct Item
    {
        QString service; // the bus name the item registered (well-known or unique)
        QString path;    // its object path, "/StatusNotifierItem" unless it gave one
        QString id() const { return service + path; }
        friend bool operator==(const Item &, const Item &) = default;
    };

    explicit FakeStatusNotifierWatcher(QObject *parent = nullptr);
    ~FakeStatusNotifierWatcher() override;

    // Owns the watcher name on the session bus; false (see lastError()) when another process
    // owns it or there is no session bus.
    bool start();
    // Gives the name up; the items see their host go.
    void stop();
    bool isRunning() const { return m_service != nullptr; }

    // The items registered and still on the bus, in registration order (updated on this
    // thread; wait with QTRY_* or on itemRegistered).
    QList<Item> items() const { return m_items; }

    // Properties of org.kde.StatusNotifierItem, read through org.freedesktop.DBus.Properties.
    // An invalid QVariant when the item did not answer (see lastError()).
    QVariant itemProperty(const Item &item, const QString &name);
    std::optional<StatusNotifierToolTip> toolTip(const Item &item);
    QString title(const Item &item) { return itemProperty(item, QStringLiteral("Title")).toString(); }
    QString status(const Item &item) { return itemProperty(item, QStringLiteral("Status")).toString(); }
    QString iconName(const Item &item) { return itemProperty(item, QStringLiteral("IconName")).toString(); }
    // The object path of the item's exported menu; empty without one.
    QString menuPath(const Item &item);

    // The item's Activate(x, y), as a panel calls it on a left click; true when it answered.
    bool activate(const Item &item, int x = 0, int y = 0);
    // SecondaryActivate(x, y), a middle click.
    bool secondaryActivate(const Item &item, int x = 0, int y = 0);

    // The menu at the item's Menu path: GetLayout(0, -1, []), the root entry with its whole tree.
    std::optional<StatusNotifierMenuEntry> menuLayout(const Item &item);
    // AboutToShow(id) as a panel sends it before it opens the menu (0: the root menu).
    bool menuAboutToShow(const Item &item, int id = 0);
    // Event(id, "clicked"), as when the user picks the entry.
    bool clickMenuEntry(const Item &item, int id);

    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void itemRegistered(const FakeStatusNotifierWatcher::Item &item);
    void itemUnregistered(const FakeStatusNotifierWatcher::Item &item);

private:
    friend class StatusNotifierWatcherService;
    void addItem(const Item &item);
    void removeItemsOf(const QString &service);
    // Sends `message` on the watcher's connection and waits for the answer in a local event loop.
    QDBusMessage call(const QDBusMessage &message);

    QString m_connectionName;
    QThread *m_thread = nullptr;
    StatusNotifierWatcherService *m_service = nullptr;
    QList<Item> m_items;
    QString m_lastError;
};

Q_DECLARE_METATYPE(FakeStatusNotifierWatcher::Item)
