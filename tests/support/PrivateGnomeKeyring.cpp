/*
 * Runs gnome-keyring-daemon against this process's session bus and answers its prompter calls
 * itself. start takes the system prompter's bus name and exports a prompter object from its own
 * thread. It then launches the daemon with a private runtime folder, feeds it the login password
 * on stdin, and waits for org.freedesktop.secrets to appear. Static helpers send blocking Secret
 * Service calls that search items, read labels, and lock or unlock the login collection. The
 * destructor stops the daemon before tearing down the prompter thread.
 */
#include "PrivateGnomeKeyring.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>

#include <atomic>
#include <utility>

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kPrompterPath = QStringLiteral("/org/gnome/keyring/Prompter");

bool secretsOnTheBus()
{
    // Polled by qWaitFor until the daemon registers the name or releases it.
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets);
}

// A secret as the Secret Service carries it: (session, parameters, value, content type).
struct KeyringSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Written as one D-Bus structure of object path, byte array, byte array and string, the Secret
// Service's secret type.
QDBusArgument &operator<<(QDBusArgument &argument, const KeyringSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Reads the same four fields in the same order; the order must match operator<< and the wire
// signature.
const QDBusArgument &operator>>(const QDBusArgument &argument, KeyringSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets QVariant::fromValue hold the struct; the constructor's qDBusRegisterMetaType adds its D-Bus
// marshalling.
Q_DECLARE_METATYPE(KeyringSecret)

// The desktop's prompter (the dialog that asks for a keyring's password) as this process plays
// it: each prompt the daemon begins is counted and refused at once, and the daemon ends it as
// dismissed. Lives on a thread of its own, so that it answers while the test's thread waits
// inside a blocking Secret Service call.
class StandInPrompter : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    std::atomic<int> begun = 0;

public Q_SLOTS:
    void BeginPrompting(const QDBusObjectPath &callback)
    {
        Q_UNUSED(callback)
        ++begun;
        // The error is the reply to BeginPrompting. begun is atomic because the test's thread
        // reads it through promptsBegun while this runs on the prompter thread.
        sendErrorReply(QStringLiteral("org.gnome.keyring.Prompter.Failed"), QStringLiteral("nobody answers prompts here"));
    }
};

const QString PrivateGnomeKeyring::password = QStringLiteral("test-login-password");
const QString PrivateGnomeKeyring::loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

PrivateGnomeKeyring::PrivateGnomeKeyring(QString root) : m_root(std::move(root))
{
    // Needed before any call: the attribute map for SearchItems and the secret struct for
    // UnlockWithMasterPassword.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    qDBusRegisterMetaType<KeyringSecret>();
}

PrivateGnomeKeyring::~PrivateGnomeKeyring()
{
    // The daemon goes first; the prompter object is unexported and deleted only after that.
    stop();
    stopPrompter();
}

int PrivateGnomeKeyring::promptsBegun() const
{
    return m_prompter ? m_prompter->begun.load() : 0;
}

void PrivateGnomeKeyring::stopPrompter()
{
    if (!m_prompter)
        return;
    // Unregistered on the prompter thread, where it was registered. The object is deleted only
    // after wait(), so none of its slots can still be running.
    QMetaObject::invokeMethod(
        m_prompter, [] { QDBusConnection::sessionBus().unregisterObject(kPrompterPath); }, Qt::BlockingQueuedConnection);
    m_prompterThread->quit();
    m_prompterThread->wait();
    delete m_prompter;
    delete m_prompterThread;
    m_prompter = nullptr;
    m_prompterThread = nullptr;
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
    // When nobody owns the name, the failed reply's value() is an empty string, which differs from
    // baseService, so registration is attempted.
    if (bus.interface()->serviceOwner(prompter).value() != bus.baseService() && !bus.registerService(prompter)) {
        m_error = QStringLiteral("cannot own the prompter's name");
        return false;
    }
    // Object and thread are made once and reused by later starts; stopPrompter runs only on export
    // failure and in the destructor.
    if (!m_prompter) {
        m_prompterThread = new QThread;
        m_prompterThread->setObjectName(QStringLiteral("StandInPrompter"));
        m_prompter = new StandInPrompter;
        m_prompter->moveToThread(m_prompterThread);
        m_prompterThread->start();
        // Exported from its own thread: QtDBus gives the object helpers that must live beside it.
        bool exported = false;
        QMetaObject::invokeMethod(
            m_prompter,
            [this, &exported] {
                // Capturing exported by reference works because the blocking call returns only
                // after the lambda has set it.
                exported = QDBusConnection::sessionBus().registerObject(kPrompterPath, m_prompter,
                                                                        QDBusConnection::ExportAllSlots);
            },
            Qt::BlockingQueuedConnection);
        if (!exported) {
            m_error = QStringLiteral("cannot export the stand-in prompter");
            stopPrompter();
            return false;
        }
    }
    const QString runtime = m_root + QStringLiteral("/keyring-runtime");
    QDir().mkpath(runtime);
    // Owner-only, mode 0700, for the daemon's sockets.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_daemon.setProcessEnvironment(environment);
    // The daemon's error output goes to the test log; its standard output is buffered by QProcess
    // and not read.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted(30000)) {
        m_error = m_daemon.errorString();
        return false;
    }
    // It reads the login password from its input, then creates or unlocks "login".
    m_daemon.write(password.toUtf8());
    // Closing stdin marks the end of the password; no newline is written.
    m_daemon.closeWriteChannel();
    // qWaitFor processes events while polling, for up to 60 seconds.
    if (!QTest::qWaitFor(secretsOnTheBus, 60000)) {
        m_error = QStringLiteral("the keyring's Secret Service did not come on the bus");
        return false;
    }
    return true;
}

bool PrivateGnomeKeyring::stop()
{
    // Never started or already finished: succeeds at once.
    if (m_daemon.state() == QProcess::NotRunning)
        return true;
    // SIGTERM first with 30 seconds to exit, then SIGKILL; either way the result depends on the
    // secrets name leaving the bus.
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
    // Blocks up to 30 seconds; a failure or timeout comes back as an ErrorMessage, which callers
    // detect with type().
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
}

std::optional<QStringList> PrivateGnomeKeyring::itemPaths(const QMap<QString, QString> &attributes)
{
    const QDBusMessage reply = call(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                                    QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    // SearchItems answers with two lists, unlocked then locked; any other reply counts as a failed
    // search.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return std::nullopt;
    QStringList paths;
    // Both lists are joined, unlocked paths first: one unlocked and one locked match give two
    // paths.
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
    // Properties.Get wraps the value in a variant, which is unwrapped before conversion; an error
    // gives an empty label.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

bool PrivateGnomeKeyring::lockLogin()
{
    // Lock answers with the locked objects and a prompt path; only whether a reply arrived is
    // checked.
    const QDBusMessage locked = call(kServicePath, kServiceInterface, QStringLiteral("Lock"),
                                     {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(loginCollection)})});
    return locked.type() == QDBusMessage::ReplyMessage;
}

bool PrivateGnomeKeyring::unlockLogin()
{
    // A plain session carries secrets unencrypted and takes an empty string as input; the reply's
    // second argument is the session path.
    const QDBusMessage session = call(kServicePath, kServiceInterface, QStringLiteral("OpenSession"),
                                      {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2)
        return false;
    // parameters stay empty because a plain session uses none.
    const KeyringSecret master{session.arguments().at(1).value<QDBusObjectPath>(), {}, password.toUtf8(),
                               QStringLiteral("text/plain")};
    // Unlocks with the password through gnome-keyring's own interface, so no prompt is begun.
    const QDBusMessage unlocked =
        call(kServicePath, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
             QStringLiteral("UnlockWithMasterPassword"),
             {QVariant::fromValue(QDBusObjectPath(loginCollection)), QVariant::fromValue(master)});
    return unlocked.type() == QDBusMessage::ReplyMessage;
}

#include "PrivateGnomeKeyring.moc"
