#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// GNOME's real settings store for a whole test process: a session bus of its own (dbus-daemon)
// whose dconf service (activated from the system's service file) keeps its database under a
// private HOME and XDG tree, with GSETTINGS_BACKEND=dconf. GLib remembers the user folders and
// its dconf backend for the life of the process, so make it once, in main(), after the
// QCoreApplication and before anything reads a setting; the process keeps its folders.
//
// The store can be made to fail: a stand-in writer takes the dconf service's bus name, refusing
// every change or answering none (a hung store), and gives it back to the real service.
// Every change the store commits is recorded (dconf's Notify signal).
class PrivateDconfSession : public QObject
{
    Q_OBJECT

public:
    enum class Fault { none, refuse, hang };

    // One change the store committed: the common path and the keys below it ("" for one key).
    struct Change
    {
        QString prefix;
        QStringList keys;
    };

    PrivateDconfSession();
    ~PrivateDconfSession() override;

    // Empty when the bus runs; otherwise why not.
    QString error() const { return m_error; }
    QString root() const { return m_root.path(); }
    QString busAddress() const { return m_address; }

    // Installs the fault. Taking the name over stops the running dconf service; `none` refuses
    // the calls still held and hands the name back (the next change starts the real service).
    bool setFault(Fault fault);
    // Changes sent to the stand-in while it answers none.
    int heldChanges() const { return m_held.size(); }

    QList<Change> changes;

private Q_SLOTS:
    void recordChange(const QString &prefix, const QStringList &keys, const QString &tag);

private:
    friend class PrivateDconfWriter;
    void receive(const QDBusMessage &message, const QDBusConnection &connection);
    bool stopRealService();
    void answerHeld();

    QTemporaryDir m_root;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    Fault m_fault = Fault::none;
    QList<QDBusMessage> m_held;
    std::unique_ptr<QObject> m_writer;
};
