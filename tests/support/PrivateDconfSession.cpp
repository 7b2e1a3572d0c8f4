#include "PrivateDconfSession.h"

#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <QDir>
#include <QTest>

#include <csignal>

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
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("GSETTINGS_BACKEND", "dconf");

    // The bus passes this environment to the dconf service it starts.
    m_daemon.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1"),
                                                    QStringLiteral("--address=unix:path=") + root() + QStringLiteral("/bus")});
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(30000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, kBusName);
    if (!bus.isConnected()) {
        m_error = QStringLiteral("cannot reach the private bus: ") + bus.lastError().message();
        return;
    }
    bus.connect(QString(), kWriterPath, QStringLiteral("ca.desrt.dconf.Writer"), QStringLiteral("Notify"), this,
                SLOT(recordChange(QString, QStringList, QString)));
}

PrivateDconfSession::~PrivateDconfSession()
{
    answerHeld();
    if (m_writer) {
        QDBusConnection bus(kBusName);
        bus.unregisterObject(kWriterPath);
        bus.unregisterService(kDconf);
    }
    QDBusConnection::disconnectFromBus(kBusName);
    stopRealService();
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}

void PrivateDconfSession::recordChange(const QString &prefix, const QStringList &keys, const QString &)
{
    changes.append({prefix, keys});
}

void PrivateDconfSession::receive(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (m_fault == Fault::hang) {
        m_held.append(message);
        return;
    }
    connection.send(message.createErrorReply(QStringLiteral("ca.desrt.dconf.Error.Test"),
                                             QStringLiteral("the settings store refuses every change")));
}

void PrivateDconfSession::answerHeld()
{
    const QDBusConnection bus(kBusName);
    for (const QDBusMessage &message : std::as_const(m_held))
        bus.send(message.createErrorReply(QStringLiteral("ca.desrt.dconf.Error.Test"),
                                          QStringLiteral("the settings store gave up")));
    m_held.clear();
}

bool PrivateDconfSession::stopRealService()
{
    QDBusConnection bus(kBusName);
    if (!bus.isConnected())
        return true;
    QDBusConnectionInterface *names = bus.interface();
    if (!names->isServiceRegistered(kDconf) || (m_writer && names->serviceOwner(kDconf) == bus.baseService()))
        return true;
    const QDBusReply<uint> pid = names->servicePid(kDconf);
    if (!pid.isValid() || ::kill(pid_t(pid.value()), SIGTERM) != 0)
        return false;
    return QTest::qWaitFor([&] { return !names->isServiceRegistered(kDconf).value(); }, 30000);
}

bool PrivateDconfSession::setFault(Fault fault)
{
    QDBusConnection bus(kBusName);
    if (fault == Fault::none) {
        answerHeld();
        m_fault = fault;
        if (m_writer) {
            bus.unregisterObject(kWriterPath);
            bus.unregisterService(kDconf);
            m_writer.reset();
        }
        return true;
    }
    m_fault = fault;
    if (m_writer)
        return true;
    if (!stopRealService())
        return false;
    auto writer = std::make_unique<PrivateDconfWriter>(this);
    if (!bus.registerVirtualObject(kWriterPath, writer.get()) || !bus.registerService(kDconf))
        return false;
    m_writer = std::move(writer);
    return true;
}
