// The installed Quillon's life in a private desktop session on the tests' private Tor network,
// connected with the desktop proxy switched to Tor (its own backup written): one instance per
// product folder, also when the first one does not answer (stopped), is busy on its main thread,
// or sits on a session bus the second launch cannot see (the bus restarted); and its teardown when the X server goes away
// (Qt's xcb plugin ends the process with exit(1)).
#include "InstalledQuillon.h"
#include "PrivateTorNetwork.h"

#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"
#include "QuillonCore/Services/TorSettingsStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace InstalledQuillon;

namespace {

// Limits for a hung run, not for a slow one: every wait ends at its event.
constexpr int kStartLimitMs = 120000;
constexpr int kConnectLimitMs = 240000;

// The exit code of a launch that found another Quillon holding the instance lock and not
// taking the launch over (TaviAppKitLauncher::exitCodeInstanceNotAnswering).
constexpr int kInstanceNotAnswering = 3;

// What must stay as the first Quillon left it while a second launch tries its luck: contents and
// times of its settings, its proxy backup, tor's configuration and cookie, and its lock.
using Snapshot = QMap<QString, QString>;

} // namespace

class tst_QuillonInstallLifecycle : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_prefix;
    PrivateTorNetwork m_network;

    struct Instance
    {
        Session session;
        QProcessEnvironment environment;
        QProcess quillon;
        qint64 tor = 0;
        QString proxyBefore;

        // A Quillon a failed step left running goes with the row.
        ~Instance()
        {
            if (quillon.state() != QProcess::NotRunning) {
                ::kill(pid_t(quillon.processId()), SIGCONT);
                quillon.terminate();
                if (!quillon.waitForFinished(60000))
                    quillon.kill();
                quillon.waitForFinished();
            }
        }

        QString product() const { return session.productDirectory(); }
        QString marker() const { return product() + QLatin1Char('/') + SystemSOCKSProxyGuard::markerFileName; }
        QString gsettings(const QStringList &arguments) const
        {
            return run(QStringLiteral("gsettings"), arguments, environment).output;
        }
        QString proxy() const { return gsettings({"list-recursively", "org.gnome.system.proxy"}); }

        Snapshot snapshot() const
        {
            const TorDaemonSupervisor::RuntimePaths paths = TorDaemonSupervisor(product()).runtimePaths();
            Snapshot files;
            for (const QString &path : {session.settingsFile(), marker(), paths.torrcFile, paths.cookieAuthFile,
                                        product() + QStringLiteral("/Quillon.lock")}) {
                QFile file(path);
                const QFileInfo info(path);
                files.insert(path, file.open(QIODevice::ReadOnly)
                                       ? QString::fromLatin1(file.readAll().toHex()) + QLatin1Char(' ')
                                           + info.lastModified().toString(Qt::ISODateWithMs)
                                       : QStringLiteral("missing"));
            }
            return files;
        }
    };

    QString quillonProgram() const { return m_prefix + QStringLiteral("/bin/Quillon"); }

    // An X server of the test's own (Xvfb) while the object lives.
    struct XServer
    {
        QProcess process;
        QByteArray display; // its number; empty when it did not start

        XServer()
        {
            process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                   QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (process.waitForStarted()
                && QTest::qWaitFor([&] { return process.canReadLine() || process.state() != QProcess::Running; },
                                   kStartLimitMs))
                display = process.readLine().trimmed();
        }
        ~XServer()
        {
            process.kill();
            process.waitForFinished();
        }
        XServer(const XServer &) = delete;
        XServer &operator=(const XServer &) = delete;

        // `environment` with Qt's X11 platform on this display, the scene graph left to Quillon.
        QProcessEnvironment on(QProcessEnvironment environment) const
        {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
            environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
            return environment;
        }
    };

    // Quillon's log in the instance's session.
    static QString logOf(const Instance &instance)
    {
        QFile log(instance.product() + QStringLiteral("/logs/quillon.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // Starts the installed Quillon in the instance's session (over `environment`) and waits until
    // it owns its bus name.
    bool start(Instance &instance, const QProcessEnvironment &environment)
    {
        if (!instance.session.prepare())
            return false;
        instance.environment = environment;
        // The user's own proxy, which the switch replaces and every way out puts back.
        instance.gsettings({"set", "org.gnome.system.proxy.socks", "host", "'socks.example.internal'"});
        instance.gsettings({"set", "org.gnome.system.proxy.socks", "port", "1080"});
        instance.proxyBefore = instance.proxy();
        if (!instance.proxyBefore.contains(QStringLiteral("socks.example.internal")))
            return false;

        TorSettings settings;
        settings.socksPort = PrivateTorNetwork::freeLoopbackPort();
        settings.controlPort = PrivateTorNetwork::freeLoopbackPort();
        settings.httpBridgePort = PrivateTorNetwork::freeLoopbackPort();
        settings.dnsPort = PrivateTorNetwork::freeLoopbackPort();
        settings.enableHTTPBridge = false;
        settings.autoEnableSystemSOCKSProxy = true;
        TorSettingsStore(instance.product()).save(settings);

        instance.quillon.setProcessEnvironment(environment);
        instance.quillon.setProcessChannelMode(QProcess::ForwardedChannels);
        instance.quillon.start(quillonProgram(), {});
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        return instance.quillon.waitForStarted() && bus
            && QTest::qWaitFor([&] { return bus->isServiceRegistered(QStringLiteral("com.brimstead.quillon")).value(); },
                               kStartLimitMs);
    }

    // Waits until the instance's tor runs and the desktop proxy points at it.
    bool waitConnected(Instance &instance)
    {
        const bool connected = QTest::qWaitFor(
            [&] {
                for (qint64 child : childrenOf(instance.quillon.processId())) {
                    if (QFileInfo(executableOf(child)).canonicalFilePath() == QFileInfo(PrivateTorNetwork::torExecutable()).canonicalFilePath()
                        && isRunning(child))
                        instance.tor = child;
                }
                return instance.tor != 0 && QFileInfo::exists(instance.marker())
                    && instance.gsettings({"get", "org.gnome.system.proxy", "mode"}).trimmed() == QStringLiteral("'manual'");
            },
            kConnectLimitMs);
        if (!connected) {
            qWarning("not connected with the proxy switched (tor %lld, backup %s); Quillon's log:", instance.tor,
                     QFileInfo::exists(instance.marker()) ? "present" : "missing");
            qWarning("%s", qPrintable(logOf(instance).right(6000)));
        }
        return connected;
    }

    // start(), then connects it through a quillon:// link and waits until it is connected.
    bool startConnected(Instance &instance, const QProcessEnvironment &environment)
    {
        if (!start(instance, environment))
            return false;
        const Run connect = run(quillonProgram(), {QStringLiteral("quillon://connect")}, environment);
        if (connect.exitCode != 0) {
            qWarning("connect link: %s", qPrintable(connect.output));
            return false;
        }
        return waitConnected(instance);
    }

    // SIGTERM, and the normal teardown: tor stopped, the proxy as the user had it.
    void quitNormally(Instance &instance)
    {
        ::kill(pid_t(instance.quillon.processId()), SIGTERM);
        QVERIFY(instance.quillon.waitForFinished(kStartLimitMs));
        QCOMPARE(instance.quillon.exitCode(), 0);
        QVERIFY(!isRunning(instance.tor));
        QVERIFY(!QFileInfo::exists(instance.marker()));
        QCOMPARE(instance.proxy(), instance.proxyBefore);
    }

    // A second launch with a link, over `command` (the program and its arguments); its exit code
    // and output once it ended by itself, or -1 when it had to be killed.
    Run launchSecond(const QStringList &command, const QProcessEnvironment &environment)
    {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(command.first(), command.mid(1));
        Run result;
        if (!second.waitForStarted())
            return result;
        if (!second.waitForFinished(kStartLimitMs)) {
            // A second full Quillon: end it, and its tor with it (also one that runs under
            // dbus-run-session, which would leave it behind).
            for (qint64 child : childrenOf(second.processId()))
                ::kill(pid_t(child), SIGTERM);
            second.terminate();
            if (!second.waitForFinished(kStartLimitMs))
                second.kill();
            second.waitForFinished();
            result.output = QString::fromUtf8(second.readAll());
            return result;
        }
        result.output = QString::fromUtf8(second.readAll());
        result.exitCode = second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
        return result;
    }

    void verifyRefused(const Run &second, const Instance &first)
    {
        QVERIFY2(second.exitCode == kInstanceNotAnswering, qPrintable(second.output));
        QVERIFY2(second.output.contains(QStringLiteral("Quillon is already running (process %1) but does not answer.")
                                            .arg(first.quillon.processId())),
                 qPrintable(second.output));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_prefix = m_root.filePath(QStringLiteral("prefix"));
        const Run installed = run(QStringLiteral(QUILLON_CMAKE_COMMAND),
                                  {QStringLiteral("--install"), QStringLiteral(QUILLON_BINARY_DIR), QStringLiteral("--prefix"),
                                   m_prefix},
                                  baseEnvironment());
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.output));
        QVERIFY2(m_network.start(), qPrintable(m_network.errorString()));
        // The prefix's tor is the network's wrapper: Quillon's locator finds it first.
        QVERIFY(!m_network.writeTorWrapper(m_prefix + QStringLiteral("/" QUILLON_INSTALL_HELPERDIR "/bin")).isEmpty());
    }

    // The first Quillon stopped (SIGSTOP: it answers nothing, its lock and bus name stay): a
    // second launch hands over for a while, then ends with the message, and nothing of the
    // first one's changed.
    void busyOwnerKeepsItsFiles()
    {
        Instance first;
        QVERIFY(startConnected(first, first.session.environment(m_prefix)));
        const Snapshot before = first.snapshot();
        const pid_t pid = pid_t(first.quillon.processId());
        ::kill(pid, SIGSTOP);
        auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });

        const Run second = launchSecond({quillonProgram(), QStringLiteral("quillon://connect")}, first.environment);
        verifyRefused(second, first);
        QCOMPARE(first.snapshot(), before);
        QVERIFY(isRunning(first.tor));

        resume.dismiss();
        ::kill(pid, SIGCONT);
        quitNormally(first);
    }

    // The first Quillon's main thread busy past the hand-over limit (held stopped while the rest
    // of the process runs on, as while its window is built on a slow machine): a second launch's
    // link is taken at once all the same (exit code 0), and runs once the main thread goes on.
    void busyMainThreadStillTakesTheLink()
    {
        Instance first;
        QVERIFY(start(first, first.session.environment(m_prefix)));
        {
            HeldMainThread held(first.quillon.processId());
            if (held.refused())
                QSKIP(qPrintable(QStringLiteral("cannot hold a thread here: ") + held.errorString()));
            QVERIFY2(held.isHeld(), qPrintable(held.errorString()));
            const Run second = launchSecond({quillonProgram(), QStringLiteral("quillon://connect")}, first.environment);
            QVERIFY2(second.exitCode == 0, qPrintable(second.output));
        }
        QVERIFY(waitConnected(first));
        quitNormally(first);
    }

    // A second launch on another session bus (the bus restarted under the first): the lock
    // still holds; nothing of the first one's changed, and it still answers on its own bus.
    void busRestartKeepsTheLock()
    {
        Instance first;
        QVERIFY(startConnected(first, first.session.environment(m_prefix)));
        const Snapshot before = first.snapshot();

        const Run second = launchSecond({QStringLiteral("dbus-run-session"), QStringLiteral("--"), quillonProgram(),
                                         QStringLiteral("quillon://connect")},
                                        first.environment);
        verifyRefused(second, first);
        QCOMPARE(first.snapshot(), before);
        QVERIFY(isRunning(first.tor));

        const Run link = run(quillonProgram(), {QStringLiteral("quillon://country?code=NL")}, first.environment);
        QVERIFY2(link.exitCode == 0, qPrintable(link.output));
        QVERIFY(QTest::qWaitFor(
            [&] { return TorSettingsStore(first.product()).load().exitCountryCode == QStringLiteral("NL"); }, kStartLimitMs));
        quitNormally(first);
    }

    // The X server killed under a connected Quillon on it: Qt ends the process (exit code 1),
    // and on the way out tor is stopped and the desktop proxy put back.
    void lostDisplayStopsTorAndRestoresTheProxy()
    {
        XServer x;
        QVERIFY2(!x.display.isEmpty(), "Xvfb named no display");

        Instance instance;
        QProcessEnvironment environment = x.on(instance.session.environment(m_prefix));
        // Qt leaves the process from inside its event loop, its objects never taken down: a leak
        // report at that exit would say nothing about Quillon.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")).replace(QStringLiteral("detect_leaks=1"), QStringLiteral("detect_leaks=0"))
                               + QStringLiteral(":detect_leaks=0"));
        QVERIFY(startConnected(instance, environment));
        // Xvfb's OpenGL is Mesa's software rasteriser (or none): the views took the software scene
        // graph, decided by Quillon's probe in a process of its own.
        QVERIFY2(logOf(instance).contains(QStringLiteral("Views render with the software scene graph")),
                 qPrintable(logOf(instance).right(4000)));

        x.process.kill();
        QVERIFY(x.process.waitForFinished(kStartLimitMs));
        QVERIFY(instance.quillon.waitForFinished(kStartLimitMs));
        QCOMPARE(instance.quillon.exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance.quillon.exitCode(), 1);
        QVERIFY(!isRunning(instance.tor));
        QVERIFY(!QFileInfo::exists(instance.marker()));
        QCOMPARE(instance.proxy(), instance.proxyBefore);
    }

    // SIGTERM with the Studio window open on an X server (no tray host on the bus: it stays
    // open): the process ends with exit code 0 without taking its views apart, and leaves
    // everything as a full teardown would: tor stopped, the proxy as the user had it, the
    // backup gone, the window's frame and the log written, the instance lock free for the next
    // launch.
    void quitWithTheWindowOpen()
    {
        XServer x;
        QVERIFY2(!x.display.isEmpty(), "Xvfb named no display");

        Instance instance;
        QVERIFY(startConnected(instance, x.on(instance.session.environment(m_prefix))));
        const QString defaults = instance.environment.value(QStringLiteral("XDG_CONFIG_HOME"))
            + QStringLiteral("/Brimstead/defaults.conf");
        QFile::remove(defaults);
        quitNormally(instance);
        QFile saved(defaults);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY2(saved.readAll().contains("com.brimstead.quillon.studioWindow"), qPrintable(defaults));
        const QString log = logOf(instance);
        const bool quitLogged =
            log.contains(QStringLiteral("Quitting on SIGTERM")) && log.contains(QStringLiteral("Stopped Tor daemon PID"));
        if (!quitLogged) // in full: a test's failure message is cut short
            qWarning("Quillon's log ends: %s", qPrintable(log.right(6000)));
        QVERIFY(quitLogged);

        // The next launch in the same session takes the lock and the bus name again.
        const QProcessEnvironment environment = instance.environment;
        QVERIFY(startConnected(instance, environment));
        quitNormally(instance);
    }

    void cleanupTestCase() { m_network.stop(); }
};

QTEST_GUILESS_MAIN(tst_QuillonInstallLifecycle)
#include "tst_QuillonInstallLifecycle.moc"
