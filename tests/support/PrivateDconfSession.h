#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

// GNOME's real settings store for a whole test process: a session bus of its own (dbus-daemon)
// whose dconf service (activated from the system's service file) keeps its database under a
// private HOME and XDG tree, with GSETTINGS_BACKEND=dconf. GLib remembers the user folders and
// its dconf backend for the life of the process, so make it once, in main(), after the
// QCoreApplication and before anything reads a setting; the process keeps its folders.
//
// The store can be made to fail: a stand-in writer takes the dconf service's bus name, refusing
// every change or answering none (a hung store), and gives it back to the real service; or the
// real service is stopped (SIGSTOP) as a process that hangs is, and continued (SIGCONT).
// Every change the store commits is recorded (dconf's Notify signal).
//
// The bus ends with the process, not before: GLib's connection to it ends the process (SIGTERM)
// when the bus goes away.
class PrivateDconfSession : public QObject
{
    Q_OBJECT

public:
    enum class Fault { none, refuse, hang, stopped };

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
    // the calls still held and hands the name back (the next change starts the real service),
    // or lets a stopped service go on with the changes it was sent meanwhile.
    bool setFault(Fault fault);
    // Changes sent to the stand-in while it answers none.
    int heldChanges() const;

    QList<Change> changes;
    // Takes in every change the store announced before now: the store announces a change before
    // it answers the writer, so after a writer's call has returned its changes are recorded.
    void settle();

private Q_SLOTS:
    void recordChange(const QString &prefix, const QStringList &keys, const QString &tag);

private:
    friend class PrivateDconfWriter;
    void receive(const QDBusMessage &message, const QDBusConnection &connection);
    bool stopRealService();
    // Starts the real service when it does not run, then stops it with SIGSTOP.
    bool suspendRealService();
    void answerHeld();

    QTemporaryDir m_root;
    QString m_address;
    QString m_error;
    // The stand-in answers on a thread of its own: the code under test blocks its caller's
    // thread while it waits for the store.
    QThread m_writerThread;
    QObject *m_writer = nullptr; // lives on m_writerThread
    mutable std::mutex m_lock;
    Fault m_fault = Fault::none;
    QList<QDBusMessage> m_held;
    qint64 m_suspended = 0; // the real service's process while it is stopped
};
