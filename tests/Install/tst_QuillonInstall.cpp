/*
 * Installs the build tree once into a temporary prefix with cmake --install, then checks the
 * installed result. The tests cover the exact file list, the desktop entry and its validation, the
 * icon pixels, the MIME and icon caches, scheme handling through xdg-mime and xdg-open, staged
 * installs, and cache tools that are missing or failing. The runtime tests start the installed
 * Quillon in a private Session, wait for its bus name, and pass it links through a second launch.
 * They then find its tor child through /proc and its control port, and send it signals to check
 * that tor stops and the proxy settings come back. m_prefix is set in initTestCase, and every
 * later test depends on it; tests that need /usr/bin/tor skip without it.
 */
#include "InstalledQuillon.h"
#include "TorEngineTestDaemon.h"

#include "QuillonCore/Engine/TorControlClient.h"
#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Platform/TorProcessStartTime.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "QuillonCore/Services/TorSettingsStore.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <csignal>

using namespace InstalledQuillon;

namespace {

// The entry's file name in share/applications, and the value the MIME cache and xdg-mime must map
// the quillon scheme to.
const QString kDesktopId = QStringLiteral("com.brimstead.quillon.desktop");
// Each size has its own hicolor folder, and each is checked both in the file list and pixel by
// pixel.
const QList<int> kIconSizes{16, 24, 32, 48, 64, 128, 256, 512};
// Limits for a hung run, not for a slow one: every wait below ends at its event.
constexpr int kEndLimitMs = 120000;

// Runs cmake --install of the build folder into prefix. The default environment carries only PATH
// and LANG, and callers add DESTDIR or a different PATH through it.
Run install(const QString &prefix, const QProcessEnvironment &environment = baseEnvironment())
{
    return run(QStringLiteral(QUILLON_CMAKE_COMMAND),
               {QStringLiteral("--install"), QStringLiteral(QUILLON_BINARY_DIR), QStringLiteral("--prefix"), prefix},
               environment);
}

// Paths relative to root, hidden files included, sorted, so a QCOMPARE with a sorted list does not
// depend on the directory walk's order.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Relative to the prefix; for example 48 gives
// share/icons/hicolor/48x48/apps/com.brimstead.quillon.png.
QString iconPath(int size)
{
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/com.brimstead.quillon.png").arg(size);
}

} // namespace

class tst_QuillonInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Set once by initTestCase and read by every test that looks at the installed tree or starts
    // Quillon.
    QString m_prefix;

    // Starts the installed Quillon in the session and waits until it owns its name on the bus.
    bool startQuillon(QProcess &quillon, const QProcessEnvironment &environment)
    {
        // The session's environment. Forwarded channels put Quillon's own output in the test log.
        quillon.setProcessEnvironment(environment);
        quillon.setProcessChannelMode(QProcess::ForwardedChannels);
        quillon.start(m_prefix + QStringLiteral("/bin/Quillon"), {});
        if (!quillon.waitForStarted())
            return false;
        // The test and Quillon share the session bus, since Session copies
        // DBUS_SESSION_BUS_ADDRESS. The result is false without a bus interface or when the name
        // is not registered within kEndLimitMs.
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        return bus && QTest::qWaitFor([&] { return bus->isServiceRegistered(QStringLiteral("com.brimstead.quillon")).value(); },
                                      kEndLimitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_prefix = m_root.filePath(QStringLiteral("prefix"));
        // Installed once for the whole run. Both cache tools must have reported a refresh, or
        // later cache checks would test nothing.
        const Run result = install(m_prefix);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY2(result.output.contains(QStringLiteral("Refreshed: update-desktop-database")), qPrintable(result.output));
        QVERIFY2(result.output.contains(QStringLiteral("Refreshed: gtk-update-icon-cache")), qPrintable(result.output));
    }

    void installsThePrograms_theEntryAndTheIcons()
    {
        QStringList expected{QStringLiteral("bin/quillon"),
                             QStringLiteral(QUILLON_INSTALL_HELPERDIR "/quillon-netconf"),
                             QStringLiteral("share/applications/") + kDesktopId,
                             QStringLiteral("share/applications/mimeinfo.cache"),
                             QStringLiteral("share/icons/hicolor/icon-theme.cache")};
        for (int size : kIconSizes)
            expected << iconPath(size);
        expected.sort();
        expected << QStringLiteral("bin/Quillon");
        // Sorted again after adding bin/Quillon. The default sort is case-sensitive, so
        // "bin/Quillon" comes before "bin/quillon", matching filesBelow.
        expected.sort();
        // An exact match: any extra or missing installed file fails.
        QCOMPARE(filesBelow(m_prefix), expected);
        QVERIFY(QFileInfo(m_prefix + QStringLiteral("/bin/quillon")).isExecutable());
        QVERIFY(QFileInfo(m_prefix + QStringLiteral("/bin/Quillon")).isExecutable());
        QVERIFY(QFileInfo(m_prefix + QStringLiteral("/" QUILLON_INSTALL_HELPERDIR "/quillon-netconf")).isExecutable());
    }

    void desktopEntryValidates()
    {
        // Validated in the bare base environment; any output, even a hint, fails below.
        const Run result = run(QStringLiteral("desktop-file-validate"),
                               {m_prefix + QStringLiteral("/share/applications/") + kDesktopId}, baseEnvironment());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.output, QString()); // not even a hint
    }

    void desktopEntryNamesTheProgramAndTheScheme_data()
    {
        // Each row is a whole line that must appear exactly as given in the entry.
        QTest::addColumn<QString>("line");
        QTest::newRow("name") << "Name=Quillon";
        QTest::newRow("program with its URLs") << "Exec=Quillon %u";
        QTest::newRow("hidden without the program") << "TryExec=Quillon";
        QTest::newRow("scheme") << "MimeType=x-scheme-handler/quillon;";
        QTest::newRow("icon") << "Icon=com.brimstead.quillon";
        QTest::newRow("category") << "Categories=Network;";
        QTest::newRow("English comment") << "Comment=Run Tor, watch its circuits and route the desktop through it";
        QTest::newRow("Turkish comment")
            << "Comment[tr]=Tor'u çalıştırın, devrelerini izleyin ve masaüstünü onun üzerinden yönlendirin";
        QTest::newRow("window class") << "StartupWMClass=Quillon";
    }
    void desktopEntryNamesTheProgramAndTheScheme()
    {
        QFETCH(QString, line);
        QFile file(m_prefix + QStringLiteral("/share/applications/") + kDesktopId);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Split on '\n' only, so a line matches only if it carries no '\r' or trailing blanks.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(line), qPrintable(line));
    }

    void iconsHaveTheirSizes_data()
    {
        QTest::addColumn<int>("size");
        for (int size : kIconSizes)
            QTest::addRow("%dx%d", size, size) << size;
    }
    void iconsHaveTheirSizes()
    {
        QFETCH(int, size);
        // A missing file gives a null image of size 0x0, which fails the size check.
        const QImage icon(m_prefix + QLatin1Char('/') + iconPath(size));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        // A rounded tile: transparent corners, the deep blue ground, and the white emblem on it.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size - 1, size - 1)), 0);
        int white = 0;
        int blue = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor c = icon.pixelColor(x, y);
                // A pixel counts as white if it is opaque with lightness above 180, or as blue if
                // it is opaque with blue more than 30 above red; the else keeps one pixel from
                // counting twice.
                if (c.alpha() == 255 && c.lightness() > 180)
                    ++white;
                else if (c.alpha() == 255 && c.blue() > c.red() + 30)
                    ++blue;
            }
        }
        // At 16x16 this needs more than 12 white and more than 25 blue pixels out of 256.
        QVERIFY2(white > size * size / 20, qPrintable(QString::number(white)));
        QVERIFY2(blue > size * size / 10, qPrintable(QString::number(blue)));
    }

    void cachesKnowTheHandlerAndTheIcons()
    {
        // Written by update-desktop-database during install; it must map the scheme to the entry.
        QFile mime(m_prefix + QStringLiteral("/share/applications/mimeinfo.cache"));
        QVERIFY(mime.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(mime.readAll()).split(QLatin1Char('\n'))
                    .contains(QStringLiteral("x-scheme-handler/quillon=com.brimstead.quillon.desktop;")));
        // Written by gtk-update-icon-cache; only checked to be non-empty.
        QVERIFY(QFileInfo(m_prefix + QStringLiteral("/share/icons/hicolor/icon-theme.cache")).size() > 0);
    }

    // xdg-mime in a desktop-neutral session (no XDG_CURRENT_DESKTOP: its generic path reads
    // mimeapps.list and the installed mimeinfo.cache), over a private HOME and XDG tree.
    void schemeHandlerIsTheDefault()
    {
        const QString home = m_root.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        QProcessEnvironment environment = baseEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        // Only the prefix's share folder is searched, so the handler found is the one installed
        // here.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_prefix + QStringLiteral("/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_root.filePath(QStringLiteral("etc-xdg")));

        // Found through the installed cache before anyone chose it...
        Run query = run(QStringLiteral("xdg-mime"), {"query", "default", "x-scheme-handler/quillon"}, environment);
        // Before any choice, the answer comes from the installed mimeinfo.cache.
        QCOMPARE(query.exitCode, 0);
        QCOMPARE(query.output.trimmed(), kDesktopId);
        // ...and the user's explicit choice lands in the private config tree.
        const Run choose = run(QStringLiteral("xdg-mime"), {"default", kDesktopId, "x-scheme-handler/quillon"}, environment);
        QVERIFY2(choose.exitCode == 0, qPrintable(choose.output));
        // The choice is written into the private config home, not the real user's.
        QFile chosen(home + QStringLiteral("/.config/mimeapps.list"));
        QVERIFY(chosen.open(QIODevice::ReadOnly));
        QVERIFY(chosen.readAll().contains("x-scheme-handler/quillon=com.brimstead.quillon.desktop"));
        query = run(QStringLiteral("xdg-mime"), {"query", "default", "x-scheme-handler/quillon"}, environment);
        QCOMPARE(query.exitCode, 0);
        QCOMPARE(query.output.trimmed(), kDesktopId);
    }

    // A quillon:// link opened the desktop's way while Quillon runs: xdg-open finds our entry,
    // starts a second Quillon, which hands the link to the running one and ends.
    void linkOpenedBesideARunningQuillonReachesIt()
    {
        Session session;
        // Creates home, the product folder and the owner-only runtime folder; fails if the
        // temporary root is invalid.
        QVERIFY(session.prepare());
        const QProcessEnvironment environment = session.environment(m_prefix);
        QProcess quillon;
        QVERIFY(startQuillon(quillon, environment));

        // xdg-open asks the desktop's scheme handler only in a graphical session; the display
        // is never opened (Quillon draws offscreen).
        QProcessEnvironment graphical = environment;
        graphical.insert(QStringLiteral("DISPLAY"), QStringLiteral(":quillon-test"));
        // The second launch hands the link over and ends. The running Quillon stores the exit
        // country, and the wait polls the saved settings until it reads "NL".
        const Run opened = run(QStringLiteral("xdg-open"), {QStringLiteral("quillon://country?code=NL")}, graphical);
        QVERIFY2(opened.exitCode == 0, qPrintable(opened.output));
        QVERIFY(QTest::qWaitFor(
            [&] { return TorSettingsStore(session.productDirectory()).load().exitCountryCode == QStringLiteral("NL"); },
            kEndLimitMs));
        QCOMPARE(quillon.state(), QProcess::Running); // the second launch ended, the first runs on

        ::kill(pid_t(quillon.processId()), SIGTERM);
        // SIGTERM must end Quillon normally with exit code 0.
        QVERIFY(quillon.waitForFinished(kEndLimitMs));
        QCOMPARE(quillon.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillon.exitCode(), 0);
    }

    // Tor started by a link, the desktop proxy switched by the guard beforehand: a quit signal
    // ends Quillon with exit code 0, tor stopped and the proxy settings as before. (How fast is
    // bench/app's business: the wait here is only a limit for a hung run.)
    void quitSignalStopsTorAndRestoresTheProxy_data()
    {
        // Both quit signals go through the same teardown check.
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void quitSignalStopsTorAndRestoresTheProxy()
    {
        QFETCH(int, signalNumber);
        if (!QFileInfo(QStringLiteral("/usr/bin/tor")).isExecutable())
            QSKIP("tor is not installed");
        Session session;
        QVERIFY(session.prepare());
        const QProcessEnvironment environment = session.environment(m_prefix);

        // tor as the prefix ships it, kept off the network.
        const QString torFolder = m_prefix + QStringLiteral("/" QUILLON_INSTALL_HELPERDIR "/bin");
        QVERIFY(QDir().mkpath(torFolder));
        // exec replaces the shell, so the child's /proc exe is /usr/bin/tor, which the search
        // below matches. DisableNetwork 1 follows Quillon's own arguments.
        QVERIFY(writeScript(torFolder + QStringLiteral("/tor"), "exec /usr/bin/tor \"$@\" DisableNetwork 1\n"));

        TorSettings settings;
        // Each listener gets a port from freePort, so tor binds ports this run chose.
        settings.socksPort = TorEngineTestDaemon::freePort();
        settings.controlPort = TorEngineTestDaemon::freePort();
        settings.httpBridgePort = TorEngineTestDaemon::freePort();
        settings.dnsPort = TorEngineTestDaemon::freePort();
        // With the bridge off and automatic proxy switching off, the only proxy change in this
        // test is the guard's below.
        settings.enableHTTPBridge = false;
        settings.autoEnableSystemSOCKSProxy = false;
        // Saved before Quillon starts, so it reads these ports.
        TorSettingsStore(session.productDirectory()).save(settings);

        // The desktop proxy switched by the guard in the session's settings.
        const Run before = run(QStringLiteral("gsettings"), {"list-recursively", "org.gnome.system.proxy"}, environment);
        QCOMPARE(before.exitCode, 0);
        {
            // The guard works in this process's environment: give it the session's.
            const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
            // The variables the guard reads to reach the session's keyfile settings; their old
            // values are put back right after.
            const QStringList names{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "GSETTINGS_BACKEND"};
            QMap<QString, QString> saved;
            for (const QString &name : names) {
                saved.insert(name, own.value(name));
                qputenv(name.toLocal8Bit(), environment.value(name).toLocal8Bit());
            }
            // Switches the session's proxy to manual on the SOCKS port and writes its backup
            // marker.
            SystemSOCKSProxyGuard guard(session.productDirectory());
            guard.enableSystemProxy(settings.socksPort);
            QVERIFY(guard.hasActiveGuardMarker());
            for (const QString &name : names)
                qputenv(name.toLocal8Bit(), saved.value(name).toLocal8Bit());
        }
        // The backup this test's guard wrote is set aside until Quillon runs: a launch moves a
        // backup whose writer is a running program other than Quillon out of the way.
        const QString marker = session.productDirectory() + QStringLiteral("/") + SystemSOCKSProxyGuard::markerFileName;
        QByteArray backup;
        {
            QFile file(marker);
            QVERIFY(file.open(QIODevice::ReadOnly));
            backup = file.readAll();
        }
        // The marker is gone while the proxy stays manual, as the check below shows.
        QVERIFY(QFile::remove(marker));
        const Run switched = run(QStringLiteral("gsettings"), {"get", "org.gnome.system.proxy", "mode"}, environment);
        QCOMPARE(switched.output.trimmed(), QStringLiteral("'manual'"));

        QProcess quillon;
        QVERIFY(startQuillon(quillon, environment));
        // A second launch with the connect link hands it to the running Quillon and must end with
        // 0.
        const Run connect = run(m_prefix + QStringLiteral("/bin/Quillon"), {QStringLiteral("quillon://connect")}, environment);
        QVERIFY2(connect.exitCode == 0, qPrintable(connect.output));
        qint64 tor = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // A running child whose executable is /usr/bin/tor, which the exec in the wrapper
                // makes true.
                for (qint64 child : childrenOf(quillon.processId())) {
                    if (executableOf(child) == QStringLiteral("/usr/bin/tor") && isRunning(child))
                        tor = child;
                }
                return tor != 0;
            },
            kEndLimitMs));
        // The backup goes back as Quillon's own, as if Quillon had switched the proxy itself:
        // its quit restores it.
        QVERIFY(!QFileInfo::exists(marker));
        {
            QFile file(marker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Owner-only permissions are set before any backup content is written.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QJsonObject owned = QJsonDocument::fromJson(backup).object();
            // The running Quillon's pid and start time make the backup its own; value_or(0) stands
            // in when the start time cannot be read.
            owned.insert(QStringLiteral("ownerPID"), quillon.processId());
            owned.insert(QStringLiteral("ownerStartTime"), TorProcessStartTime::of(quillon.processId()).value_or(0));
            QVERIFY(file.write(QJsonDocument(owned).toJson()) > 0);
        }

        // A limit for a hung quit, not for a slow one: the wait ends when Quillon does.
        ::kill(pid_t(quillon.processId()), signalNumber);
        QVERIFY(quillon.waitForFinished(kEndLimitMs));
        QCOMPARE(quillon.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillon.exitCode(), 0);
        // tor ended with Quillon's quit.
        QVERIFY(!isRunning(tor));
        // The restore removed the marker, and the proxy settings match the snapshot below.
        QVERIFY(!QFileInfo::exists(marker));
        const Run after = run(QStringLiteral("gsettings"), {"list-recursively", "org.gnome.system.proxy"}, environment);
        QCOMPARE(after.output, before.output);
        // Takes the tor wrapper back out of the shared prefix.
        QFile::remove(torFolder + QStringLiteral("/tor"));
    }

    // Quillon killed outright (SIGKILL, no teardown): its tor ends with it at once, as the
    // control connection that owns it closes, so a Quillon started right away connects on the
    // same ports (before, tor lived up to 15 s on and the new one failed with "exit code 1").
    void killedQuillonTakesItsTorAlong()
    {
        if (!QFileInfo(QStringLiteral("/usr/bin/tor")).isExecutable())
            QSKIP("tor is not installed");
        Session session;
        QVERIFY(session.prepare());
        const QProcessEnvironment environment = session.environment(m_prefix);
        const QString torFolder = m_prefix + QStringLiteral("/" QUILLON_INSTALL_HELPERDIR "/bin");
        QVERIFY(QDir().mkpath(torFolder));
        QVERIFY(writeScript(torFolder + QStringLiteral("/tor"), "exec /usr/bin/tor \"$@\" DisableNetwork 1\n"));
        TorSettings settings;
        settings.socksPort = TorEngineTestDaemon::freePort();
        settings.controlPort = TorEngineTestDaemon::freePort();
        settings.httpBridgePort = TorEngineTestDaemon::freePort();
        settings.dnsPort = TorEngineTestDaemon::freePort();
        settings.enableHTTPBridge = false;
        settings.autoEnableSystemSOCKSProxy = false;
        TorSettingsStore(session.productDirectory()).save(settings);
        // The control cookie in the product folder's runtime folder, which the observer below
        // authenticates with.
        const QString cookie = session.productDirectory() + QStringLiteral("/runtime/control_auth_cookie");

        // The running Quillon's tor, attached and owned by it: tor no longer checks for the
        // process that started it, it ends with the connection.
        const auto ownedTorOf = [&](const QProcess &quillon) -> qint64 {
            // If several children match, the last one found is used.
            qint64 tor = 0;
            for (qint64 child : childrenOf(quillon.processId())) {
                if (executableOf(child) == QStringLiteral("/usr/bin/tor") && isRunning(child))
                    tor = child;
            }
            if (tor == 0)
                return 0;
            try {
                TorControlClient observer;
                // Any TorControlClientError from connecting or from the command returns 0, so the
                // caller's wait simply tries again.
                taviWaitFor(observer.connect(int(settings.controlPort), cookie, 5.0));
                const auto reply = taviWaitFor(observer.sendCommand(QStringLiteral("GETCONF __OwningControllerProcess"), 5.0));
                // Lines are joined and '=' removed. Only a bare "250 __OwningControllerProcess",
                // with no value, counts as owned; "250 __OwningControllerProcess=1234" becomes
                // "...1234" and gives 0.
                return reply.lines.join(QString()).remove(QLatin1Char('=')) == QStringLiteral("250 __OwningControllerProcess")
                    ? tor
                    : 0;
            } catch (const TorControlClientError &) {
                return 0;
            }
        };
        // Says why when it fails: a run on a loaded machine must leave more than "returned 0".
        const auto connectedQuillon = [&](QProcess &quillon) -> qint64 {
            if (!startQuillon(quillon, environment)) {
                qWarning("Quillon did not start or take its bus name");
                return 0;
            }
            const Run connect = run(m_prefix + QStringLiteral("/bin/Quillon"), {QStringLiteral("quillon://connect")}, environment);
            if (connect.exitCode != 0) {
                qWarning("connect link ended with %d: %s", connect.exitCode, qPrintable(connect.output));
                return 0;
            }
            qint64 tor = 0;
            // Polls for up to 90 s until an owned tor shows up.
            if (QTest::qWaitFor([&] { return (tor = ownedTorOf(quillon)) != 0; }, 90000))
                return tor;
            // On failure, logs Quillon's children with their executables and the last 2000 bytes
            // of its log. If the log cannot be opened, that part is empty.
            QStringList children;
            for (qint64 child : childrenOf(quillon.processId()))
                children << QStringLiteral("%1 %2").arg(child).arg(executableOf(child));
            QFile log(session.productDirectory() + QStringLiteral("/logs/quillon.log"));
            log.open(QIODevice::ReadOnly);
            qWarning("no tor owned by Quillon; its children: %s; Quillon's log ends: %s", qPrintable(children.join(u", ")),
                     log.readAll().right(2000).constData());
            return 0;
        };

        QProcess first;
        const qint64 firstTor = connectedQuillon(first);
        QVERIFY(firstTor != 0);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(30000));
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        // The bus name must be free before the second Quillon can take it in startQuillon.
        QVERIFY(QTest::qWaitFor([&] { return !bus->isServiceRegistered(QStringLiteral("com.brimstead.quillon")).value(); },
                                30000));

        QProcess second;
        // Same settings, so the same ports. It connects only if the first tor has let go of them.
        const qint64 secondTor = connectedQuillon(second);
        QVERIFY(secondTor != 0);
        // A new tor, and the old one is no longer running.
        QVERIFY(secondTor != firstTor);
        QVERIFY(!isRunning(firstTor));

        ::kill(pid_t(second.processId()), SIGTERM);
        // A normal quit also stops the second tor.
        QVERIFY(second.waitForFinished(30000));
        QVERIFY(!isRunning(secondTor));
        QFile::remove(torFolder + QStringLiteral("/tor"));
    }

    // A package build installs into a staging folder; the caches are the package manager's.
    void stagedInstallLeavesTheCachesAlone()
    {
        const QString stage = m_root.filePath(QStringLiteral("stage"));
        QProcessEnvironment environment = baseEnvironment();
        // With DESTDIR set, files for prefix /opt/quillon land under the stage folder, and the
        // cache tools are not run.
        environment.insert(QStringLiteral("DESTDIR"), stage);
        const Run result = install(QStringLiteral("/opt/quillon"), environment);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY(result.output.contains(QStringLiteral("Staged install into DESTDIR")));
        QVERIFY(QFileInfo::exists(stage + QStringLiteral("/opt/quillon/share/applications/") + kDesktopId));
        QVERIFY(QFileInfo::exists(stage + QStringLiteral("/opt/quillon/") + iconPath(512)));
        QVERIFY(!QFileInfo::exists(stage + QStringLiteral("/opt/quillon/share/applications/mimeinfo.cache")));
        QVERIFY(!QFileInfo::exists(stage + QStringLiteral("/opt/quillon/share/icons/hicolor/icon-theme.cache")));
        // Nothing was written to the real /opt/quillon.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/opt/quillon")));
    }

    void cacheToolsNeverFailTheInstall_data()
    {
        // An empty fakeTool means no update-desktop-database on PATH at all; otherwise a script
        // that fails with its message.
        QTest::addColumn<QByteArray>("fakeTool");
        QTest::addColumn<QString>("message");
        QTest::newRow("tools missing") << QByteArray() << "update-desktop-database not found";
        QTest::newRow("tool fails") << QByteArray("echo 'cannot parse' >&2; exit 3\n")
                                    << "update-desktop-database failed (3), ignored: cannot parse";
    }
    void cacheToolsNeverFailTheInstall()
    {
        QFETCH(QByteArray, fakeTool);
        QFETCH(QString, message);
        QTemporaryDir tools;
        if (!fakeTool.isEmpty())
            QVERIFY(writeScript(tools.filePath(QStringLiteral("update-desktop-database")), fakeTool));
        // A prefix per row, for example "prefix-tools-missing", so the two rows do not share an
        // install.
        const QString prefix = m_root.filePath(QStringLiteral("prefix-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        // PATH is only the temporary tools folder, so gtk-update-icon-cache is never found in
        // either row.
        const Run result = install(prefix, baseEnvironment(tools.path()));
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY2(result.output.contains(message), qPrintable(result.output));
        QVERIFY2(result.output.contains(QStringLiteral("gtk-update-icon-cache not found")), qPrintable(result.output));
        QVERIFY(QFileInfo::exists(prefix + QStringLiteral("/share/applications/") + kDesktopId));
        // With the tool missing or failing, no MIME cache is written, yet the install still
        // succeeds.
        QVERIFY(!QFileInfo::exists(prefix + QStringLiteral("/share/applications/mimeinfo.cache")));
    }
};

// A QCoreApplication is created before the test object, so the D-Bus calls and event waits have an
// application instance.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tst_QuillonInstall test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuillonInstall.moc"
