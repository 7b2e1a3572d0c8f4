#include "PrivateGnomeKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <utility>

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

bool secretsOnTheBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets);
}

} // namespace

const QString PrivateGnomeKeyring::password = QStringLiteral("test-login-password");
const QString PrivateGnomeKeyring::loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

PrivateGnomeKeyring::PrivateGnomeKeyring(QString root) : m_root(std::move(root))
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

PrivateGnomeKeyring::~PrivateGnomeKeyring()
{
    stop();
}

bool PrivateGnomeKeyring::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_error = QStringLiteral("no session bus");
        return false;
    }
    // Owned once for the process: a second keyring of the same test finds it taken by us.
    const QString prompter = QStringLiteral("org.gnome.keyring.SystemPrompter");
    if (bus.interface()->serviceOwner(prompter).value() != bus.baseService() && !bus.registerService(prompter)) {
        m_error = QStringLiteral("cannot own the prompter's name");
        return false;
    }
    const QString runtime = m_root + QStringLiteral("/keyring-runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted(30000)) {
        m_error = m_daemon.errorString();
        return false;
    }
    // It reads the login password from its input, then creates or unlocks "login".
    m_daemon.write(password.toUtf8());
    m_daemon.closeWriteChannel();
    if (!QTest::qWaitFor(secretsOnTheBus, 60000)) {
        m_error = QStringLiteral("the keyring's Secret Service did not come on the bus");
        return false;
    }
    return true;
}

bool PrivateGnomeKeyring::stop()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return true;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(30000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(30000);
    }
    return QTest::qWaitFor([] { return !secretsOnTheBus(); }, 30000);
}

QDBusMessage PrivateGnomeKeyring::call(const QString &path, const QString &interface, const QString &method,
                                       const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
}

std::optional<QStringList> PrivateGnomeKeyring::itemPaths(const QMap<QString, QString> &attributes)
{
    const QDBusMessage reply = call(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                                    QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return std::nullopt;
    QStringList paths;
    for (const QVariant &list : reply.arguments()) {
        for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(list))
            paths.append(path.path());
    }
    return paths;
}

QString PrivateGnomeKeyring::itemLabel(const QString &itemPath)
{
    const QDBusMessage reply = call(itemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {QStringLiteral("org.freedesktop.Secret.Item"), QStringLiteral("Label")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}
