/*
 * Builds a private home and runtime tree, selects GLib's dconf backend, and starts a session bus
 * that activates the dconf service on demand. A named connection to that bus turns Notify signals
 * into entries of changes. setFault installs failures: refuse and hang register a writer object
 * under the dconf bus name, served on a separate thread; stopped freezes the real service's
 * process with SIGSTOP. setFault(Fault::none) undoes either, and the destructor calls it before
 * quitting the writer thread and dropping the connection.
 */
#include "PrivateDconfSession.h"

#include "PrivateBusDaemon.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <QDir>
#include <QTest>

#include <csignal>
#include <utility>

namespace {

const QString kBusName = QStringLiteral("quillon-private-dconf");
const QString kWriterPath = QStringLiteral("/ca/desrt/dconf/Writer/user");
const QString kDconf = QStringLiteral("ca.desrt.dconf");

} // namespace

// The stand-in writer's object: every call goes to the session.
class PrivateDconfWriter : public QDBusVirtualObject
{
public:
    explicit PrivateDconfWriter(PrivateDconfSession *session) : m_session(session) {}
    // Returning true tells QtDBus that the call was handled, so it generates no reply of its own;
    // receive decides the answer.
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        m_session->receive(message, connection);
        return true;
    }

private:
    PrivateDconfSession *m_session;
};

PrivateDconfSession::PrivateDconfSession()
{
    const QString home = root() + QStringLiteral("/home");
    const QString runtime = root() + QStringLiteral("/run");
    const QList<std::pair<const char *, QString>> folders{
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        {"XDG_RUNTIME_DIR", runtime},
    };
    for (const auto &[name, path] : folders) {
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    }
    // XDG_RUNTIME_DIR must be accessible only to its owner, so the folder gets mode 0700.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("GSETTINGS_BACKEND", "dconf");

    // The bus passes this environment to the dconf service it starts.
    m_address = startPrivateBusDaemon("--session", root() + QStringLiteral("/bus"), &m_error);
    if (m_address.isEmpty())
        return;
    // Exported only once the bus runs, so later session-bus users in this process reach the
    // private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, kBusName);
    if (!bus.isConnected()) {
        m_error = QStringLiteral("cannot reach the private bus: ") + bus.lastError().message();
        return;
    }
    // An empty service name accepts Notify from whichever connection owns the dconf name at the
    // time.
    bus.connect(QString(), kWriterPath, QStringLiteral("ca.desrt.dconf.Writer"), QStringLiteral("Notify"), this,
                SLOT(recordChange(QString, QStringList, QString)));
    m_writerThread.start();
}

PrivateDconfSession::~PrivateDconfSession()
{
    // Resumes a frozen service and answers held calls before the writer thread quits, so no call
    // is left unanswered.
    setFault(Fault::none);
    m_writerThread.quit();
    m_writerThread.wait();
    QDBusConnection::disconnectFromBus(kBusName);
}

void PrivateDconfSession::recordChange(const QString &prefix, const QStringList &keys, const QString &)
{
    changes.append({prefix, keys});
}

void PrivateDconfSession::settle()
{
    // The bus answers this call after every signal it routed to this connection before it.
    QDBusConnection(kBusName).interface()->isServiceRegistered(kDconf);
    // The round trip guarantees the signals have arrived; processing events then delivers them to
    // recordChange.
    QCoreApplication::processEvents();
}

int PrivateDconfSession::heldChanges() const
{
    std::lock_guard lock(m_lock);
    return int(m_held.size());
}

void PrivateDconfSession::receive(const QDBusMessage &message, const QDBusConnection &connection)
{
    {
        std::lock_guard lock(m_lock);
        // Read under the lock because receive runs on the writer thread while setFault changes
        // m_fault on the caller's thread.
        if (m_fault == Fault::hang) {
            m_held.append(message);
            return;
        }
    }
    // Under refuse, and during the hand-back in setFault(none), each call gets an error
    // immediately on the connection it came in on.
    connection.send(message.createErrorReply(QStringLiteral("ca.desrt.dconf.Error.Test"),
                                             QStringLiteral("the settings store refuses every change")));
}

void PrivateDconfSession::answerHeld()
{
    QList<QDBusMessage> held;
    {
        std::lock_guard lock(m_lock);
        // Swapping under the lock and replying outside it keeps receive from waiting while the bus
        // sends.
        held.swap(m_held);
    }
    const QDBusConnection bus(kBusName);
    for (const QDBusMessage &message : std::as_const(held))
        bus.send(message.createErrorReply(QStringLiteral("ca.desrt.dconf.Error.Test"),
                                          QStringLiteral("the settings store gave up")));
}

bool PrivateDconfSession::stopRealService()
{
    QDBusConnection bus(kBusName);
    if (!bus.isConnected())
        return true;
    QDBusConnectionInterface *names = bus.interface();
    // Nothing to stop when the name is free or is already owned by this connection, that is, by
    // the registered writer.
    if (!names->isServiceRegistered(kDconf) || names->serviceOwner(kDconf) == bus.baseService())
        return true;
    const QDBusReply<uint> pid = names->servicePid(kDconf);
    // The pid check keeps SIGTERM from reaching this test process itself; a failed lookup or kill
    // also returns false.
    if (!pid.isValid() || pid.value() == uint(QCoreApplication::applicationPid()) || ::kill(pid_t(pid.value()), SIGTERM) != 0)
        return false;
    // Waits up to 30 seconds, processing events, for the service to release the name.
    return QTest::qWaitFor([&] { return !names->isServiceRegistered(kDconf).value(); }, 30000);
}

bool PrivateDconfSession::suspendRealService()
{
    QDBusConnection bus(kBusName);
    QDBusConnectionInterface *names = bus.interface();
    if (!names)
        return false;
    // Activation through the bus ensures there is a process to freeze.
    if (!names->isServiceRegistered(kDconf).value())
        names->startService(kDconf);
    const QDBusReply<uint> pid = names->servicePid(kDconf);
    if (!pid.isValid() || pid.value() == uint(QCoreApplication::applicationPid()) || ::kill(pid_t(pid.value()), SIGSTOP) != 0)
        return false;
    m_suspended = pid.value();
    return true;
}

bool PrivateDconfSession::setFault(Fault fault)
{
    QDBusConnection bus(kBusName);
    // Any fault other than stopped first continues a frozen service and clears the fault.
    if (m_suspended > 0 && fault != Fault::stopped) {
        ::kill(pid_t(std::exchange(m_suspended, 0)), SIGCONT);
        std::lock_guard lock(m_lock);
        m_fault = Fault::none;
    }
    if (fault == Fault::stopped) {
        if (m_suspended > 0)
            return true;
        // Going through none first hands back a name the writer may hold, so the process frozen is
        // the real service.
        if (!setFault(Fault::none) || !suspendRealService())
            return false;
        std::lock_guard lock(m_lock);
        m_fault = fault;
        return true;
    }
    if (fault == Fault::none) {
        {
            std::lock_guard lock(m_lock);
            // Refusing rather than holding while unregistering: a call that still reaches the
            // writer gets an error instead of staying unanswered after answerHeld.
            m_fault = Fault::refuse; // until the name is handed back
        }
        answerHeld();
        if (m_writer) {
            bus.unregisterObject(kWriterPath);
            bus.unregisterService(kDconf);
            QObject *writer = std::exchange(m_writer, nullptr);
            // The writer lives on m_writerThread, so it is deleted there; the blocking call
            // returns once deletion is done.
            QMetaObject::invokeMethod(writer, [writer] { delete writer; }, Qt::BlockingQueuedConnection);
        }
        std::lock_guard lock(m_lock);
        m_fault = Fault::none;
        return true;
    }
    {
        std::lock_guard lock(m_lock);
        m_fault = fault;
    }
    // Switching between refuse and hang keeps the registered writer; only m_fault changes.
    if (m_writer)
        return true;
    if (!stopRealService())
        return false;
    m_writer = new PrivateDconfWriter(this);
    m_writer->moveToThread(&m_writerThread);
    // The object is registered before the name, so callers that reach the name find the writer
    // answering.
    return bus.registerVirtualObject(kWriterPath, static_cast<PrivateDconfWriter *>(m_writer)) && bus.registerService(kDconf);
}
