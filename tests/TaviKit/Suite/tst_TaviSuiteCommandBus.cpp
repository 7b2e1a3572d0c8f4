/*
 * Checks the command bus, which keeps at most one pending command per target app as a JSON file in
 * a private Commands folder, wakes the target with a distributed notification, and chooses per
 * command between a command-line tool, a file for a running app, or launching the installed app.
 * Tests cover where the file lives and its permissions, that a newer command replaces an unread
 * one, that peek keeps the file while consume removes it, and which files a reader refuses. They
 * also cover how the writer tightens or refuses the folder, the listener, pid checks, and the
 * fallback order of execute and send. Helpers fake a running sibling by owning its bus name and
 * count notifications per app.
 */
#include "QuillonTestEnvironment.h"
#include "TaviSuiteTestFiles.h"
#include "TaviKit/Suite/TaviSuiteCommandBus.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

using namespace TaviSuiteTestFiles;

using K = TaviSuiteCommandKind;

namespace {

// Every command comes from gallivor with no pid or name. The caller picks the timestamp so a test
// can make a command stale or future-dated.
TaviSuiteCommandEnvelope command(TaviSuiteApp target, K kind, const QDateTime &at,
                                 std::optional<QString> payload = {})
{
    return {QUuid::createUuid(), at, TaviSuiteApp::gallivor, target, kind, {}, {}, payload};
}

// Returns the permission bits including setuid, setgid and sticky (07777 mask), or 0 when stat
// fails, so a missing path never matches an expected mode.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Owns a sibling's bus name for the test, so the sibling counts as running.
class RunningSibling
{
public:
    // Opens a separate session-bus connection named per app and registers the app's bundle
    // identifier on it, so the bus sees that app as running while this object lives.
    explicit RunningSibling(TaviSuiteApp app) : m_app(app), m_name("sibling-" + app.rawValue())
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
        bus.registerService(app.bundleIdentifier());
    }
    // Unregisters and disconnects under the same connection name, so later tests see the app as
    // not running again.
    ~RunningSibling()
    {
        QDBusConnection(m_name).unregisterService(m_app.bundleIdentifier());
        QDBusConnection::disconnectFromBus(m_name);
    }

private:
    TaviSuiteApp m_app;
    QString m_name;
};

// Counts command notifications for one row.
struct NotificationCount
{
    explicit NotificationCount(TaviSuiteApp app)
    {
        // Counts every post of the app's command notification, whatever its payload. The
        // destructor removes the observer so counts cannot leak into another row.
        token = TaviDistributedNotificationCenter::addObserver(TaviSuiteCommandBus::notificationName(app),
                                                               [this](const std::optional<QString> &) { ++count; });
    }
    ~NotificationCount() { TaviDistributedNotificationCenter::removeObserver(token); }
    int count = 0;
    TaviDistributedNotificationCenter::ObserverToken token;
};

} // namespace

class TestTaviSuiteCommandBus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filesLiveInTheCommandsFolder()
    {
        QuillonTestEnvironment env;
        const TaviSuiteCommandBus defaultBus;
        // The default bus lives under the XDG data home in SuiteTelemetry/Commands, and
        // notification names follow the same prefix-plus-raw-value pattern.
        QCOMPARE(defaultBus.commandsDirectory(), env.dataHome() + "/Brimstead/SuiteTelemetry/Commands");
        QCOMPARE(TaviSuiteCommandBus::notificationName(TaviSuiteApp::quillon),
                 QStringLiteral("com.brimstead.suite.command.quillon"));

        QTemporaryDir dir;
        const TaviSuiteCommandBus bus(dir.path() + "/root");
        // Constructing a bus creates nothing; the first enqueue creates the root, the Commands
        // folder and "<raw app>-cmd.json".
        QVERIFY(!QFileInfo::exists(dir.path() + "/root"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(bus.enqueue(command(TaviSuiteApp::quillon, K::torNewIdentity, now)));
        QVERIFY(QFile::exists(dir.path() + "/root/Commands/quillon-cmd.json"));
        // 0x7000 masks the owner bits, which must be read, write and execute.
        QCOMPARE(int(QFileInfo(dir.path() + "/root/Commands").permissions() & 0x7000), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // 0x0077 masks the group and other bits, which must all be clear on the root.
        QCOMPARE(int(QFileInfo(dir.path() + "/root").permissions() & 0x0077), 0);
    }

    void peekKeepsConsumeTakes()
    {
        QTemporaryDir dir;
        const TaviSuiteCommandBus bus(dir.path());
        // The time is cut to whole seconds so the command read back compares equal to the one
        // written.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        const auto first = command(TaviSuiteApp::quillon, K::torNewIdentity, now);
        const auto second = command(TaviSuiteApp::quillon, K::torToggleConnection, now);
        QVERIFY(bus.enqueue(first));
        QVERIFY(bus.enqueue(second)); // replaces the unread first one
        // 25 is the age limit in seconds. Peeking twice returns the same command, and only the
        // second enqueue survives.
        QCOMPARE(bus.peekPendingCommand(TaviSuiteApp::quillon, now, 25), std::optional(second));
        QCOMPARE(bus.peekPendingCommand(TaviSuiteApp::quillon, now, 25), std::optional(second));
        QCOMPARE(bus.consumePendingCommand(TaviSuiteApp::quillon, now, 25), std::optional(second));
        // After one consume the slot is empty.
        QCOMPARE(bus.consumePendingCommand(TaviSuiteApp::quillon, now, 25), std::nullopt);
    }

    void readerDropsWhatItCannotUse_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("usable");
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1777627800, Qt::UTC);
        // A command 20 s in the future is still accepted. With a limit of 25, an age of 25 s
        // passes and 26 s does not.
        QTest::newRow("20 s ahead") << *command(TaviSuiteApp::quillon, K::torNewIdentity, now.addSecs(20)).toJson()
                                    << true;
        QTest::newRow("25 s old") << *command(TaviSuiteApp::quillon, K::torNewIdentity, now.addSecs(-25)).toJson()
                                  << true;
        QTest::newRow("26 s old") << *command(TaviSuiteApp::quillon, K::torNewIdentity, now.addSecs(-26)).toJson()
                                  << false;
        // A command addressed to gallivor but found in quillon's file is refused.
        QTest::newRow("for another tool")
            << *command(TaviSuiteApp::gallivor, K::taskAdd, now).toJson() << false;
        QTest::newRow("broken") << QByteArray("{\"id\":") << false;
    }
    void readerDropsWhatItCannotUse()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, usable);
        QTemporaryDir dir;
        const TaviSuiteCommandBus bus(dir.path());
        const QString path = dir.path() + "/Commands/quillon-cmd.json";
        // The file is written by hand instead of through enqueue, inside a 0700 folder, so only
        // the content decides.
        QVERIFY(QDir().mkdir(dir.path() + "/Commands", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1777627800, Qt::UTC);
        QCOMPARE(bus.peekPendingCommand(TaviSuiteApp::quillon, now, 25).has_value(), usable);
        QVERIFY(QFile::exists(path)); // peek never removes
        QCOMPARE(bus.consumePendingCommand(TaviSuiteApp::quillon, now, 25).has_value(), usable);
        // Consume deletes even what it refused: stale, misaddressed or broken files.
        QVERIFY(!QFile::exists(path)); // consume removes whatever it read
    }

    // Only a command this user wrote counts: in this user's own folder (or the one the user's own
    // link leads to), closed to everybody else, a regular file of this user's, not a link, of at
    // most 64 KiB. A refused file is left alone.
    void readerTakesOnlyWhatThisUserWrote_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("usable");
        QTest::newRow("own folder and file") << "" << true;
        // Exactly 65536 bytes is accepted; 65537 is refused.
        QTest::newRow("file of 64 KiB") << "64 KiB" << true;
        QTest::newRow("file over 64 KiB") << "64 KiB + 1" << false;
        QTest::newRow("folder open to all (0777)") << "folder 0777" << false;
        QTest::newRow("folder others may read (0755)") << "folder 0755" << false;
        QTest::newRow("another user's folder") << "foreign folder" << false;
        QTest::newRow("another user's file") << "foreign file" << false;
        QTest::newRow("folder is this user's link to a folder of theirs") << "linked folder" << true;
        QTest::newRow("file is a link") << "linked file" << false;
    }
    void readerTakesOnlyWhatThisUserWrote()
    {
        QFETCH(QString, setup);
        QFETCH(bool, usable);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/Commands";
        const QString path = folder + "/quillon-cmd.json";
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1777627800, Qt::UTC);
        QByteArray content = *command(TaviSuiteApp::quillon, K::torNewIdentity, now).toJson();
        // Pads the JSON with trailing spaces, which keep it valid, up to 64 KiB or one byte more.
        // A 300-byte envelope gets 65236 spaces, or 65237.
        if (setup.startsWith("64 KiB"))
            content += QByteArray(64 * 1024 - content.size() + (setup.endsWith("+ 1") ? 1 : 0), ' ');

        QString target = folder;
        // For "linked folder", Commands becomes this user's symlink to a real folder named
        // "elsewhere".
        if (setup == "linked folder") {
            target = dir.path() + "/elsewhere";
            QVERIFY(QFile::link(target, folder));
        }
        // The real folder is always created as 0700.
        QVERIFY(QDir().mkdir(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // For "linked file" the JSON is written outside the folder, and Commands/quillon-cmd.json
        // becomes a symlink to it.
        const QString file = setup == "linked file" ? dir.path() + "/written-elsewhere.json" : target + "/quillon-cmd.json";
        writeFile(file, content);
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        if (setup == "linked file")
            QVERIFY(QFile::link(file, path));
        if (setup.startsWith("folder 0"))
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(setup.mid(7).toUInt(nullptr, 8))), 0);
        if (setup.startsWith("foreign")) {
            // Only root can give a file away.
            const QString given = setup == "foreign folder" ? folder : path;
            // Only root can chown to another owner; otherwise the row is skipped rather than
            // failed.
            if (::geteuid() != 0 || ::chown(QFile::encodeName(given).constData(), 65534, 65534) != 0)
                QSKIP("cannot be made by this user");
        }

        const TaviSuiteCommandBus bus(dir.path());
        QCOMPARE(bus.peekPendingCommand(TaviSuiteApp::quillon, now, 25).has_value(), usable);
        QCOMPARE(bus.consumePendingCommand(TaviSuiteApp::quillon, now, 25).has_value(), usable);
        // Checks the real file (for "linked file", the link's target): a usable one is removed by
        // consume, a refused one stays.
        QCOMPARE(QFileInfo::exists(file), !usable);
    }

    // The sender makes this user's commands folder private, also the one the user's own link
    // leads to; another user's folder, or one a link leads to, is never written into.
    void writerKeepsTheFolderPrivate_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("written");
        // A 0777 folder of this user's is narrowed to 0700 and then written.
        QTest::newRow("folder open to all (0777)") << "folder 0777" << true;
        QTest::newRow("folder is this user's link") << "linked folder" << true;
        QTest::newRow("another user's folder") << "foreign folder" << false;
        QTest::newRow("folder is a link to another user's folder") << "linked foreign folder" << false;
    }
    void writerKeepsTheFolderPrivate()
    {
        QFETCH(QString, setup);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/Commands";
        const bool linked = setup.startsWith("linked");
        // Linked rows create the real folder "shared" and make Commands a symlink to it.
        const QString target = linked ? dir.path() + "/shared" : folder;
        QVERIFY(QDir().mkdir(target));
        // 01777 is world-writable with the sticky bit. It is the starting mode, and it must remain
        // when the write is refused.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 01777), 0);
        if (linked)
            QVERIFY(QFile::link(target, folder));
        // The foreign rows need root to chown; otherwise they are skipped.
        if (setup.endsWith("foreign folder") && (::geteuid() != 0 || ::chown(QFile::encodeName(target).constData(), 65534, 65534) != 0))
            QSKIP("cannot be made by this user");

        const TaviSuiteCommandBus bus(dir.path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(bus.enqueue(command(TaviSuiteApp::quillon, K::torNewIdentity, now)), written);
        QCOMPARE(QFileInfo::exists(target + "/quillon-cmd.json"), written);
        // A write leaves the folder at 0700; a refusal leaves it at 01777.
        QCOMPARE(modeOf(target), written ? mode_t(0700) : mode_t(01777));
        if (written) {
            // A written file is 0600 and can be read back.
            QCOMPARE(modeOf(target + "/quillon-cmd.json"), mode_t(0600));
            QVERIFY(bus.peekPendingCommand(TaviSuiteApp::quillon, now, 25));
        }
    }

    void listenerTakesEarlierAndLaterCommands()
    {
        QTemporaryDir dir;
        const TaviSuiteCommandBus bus(dir.path());
        // Written before anyone listened, as a sender that launches its target does.
        const auto early = command(TaviSuiteApp::orrivane, K::taskAdd, QDateTime::currentDateTimeUtc(), "early");
        // Enqueued before startListening is called, so the listener must pick it up on start
        // without any notification.
        QVERIFY(bus.enqueue({early.id, early.timestamp, early.sourceApp, TaviSuiteApp::orrivane, early.kind, {}, {},
                             early.payload}));
        QList<TaviSuiteCommandEnvelope> handled;
        bool onMain = true;
        const auto token = bus.startListening(TaviSuiteApp::orrivane, [&](const TaviSuiteCommandEnvelope &e) {
            // Stays true only if every handler call happens on the main thread.
            onMain = onMain && QThread::currentThread() == qApp->thread();
            handled.append(e);
        });
        QTRY_COMPARE(handled.size(), 1);
        QCOMPARE(handled.at(0).payload, std::optional<QString>("early"));

        // A stale command is dropped without calling the handler.
        QVERIFY(bus.enqueue(command(TaviSuiteApp::orrivane, K::taskAdd, QDateTime::currentDateTimeUtc().addSecs(-26))));
        // Posting by hand wakes the listener. It drops the stale file without calling the handler,
        // so the file's removal is the only visible sign.
        TaviDistributedNotificationCenter::post(TaviSuiteCommandBus::notificationName(TaviSuiteApp::orrivane));
        QTRY_VERIFY(!QFile::exists(dir.path() + "/Commands/orrivane-cmd.json"));

        // A fresh command plus a post reaches the handler as the second call.
        QVERIFY(bus.enqueue(command(TaviSuiteApp::orrivane, K::taskAdd, QDateTime::currentDateTimeUtc(), "late")));
        TaviDistributedNotificationCenter::post(TaviSuiteCommandBus::notificationName(TaviSuiteApp::orrivane));
        QTRY_COMPARE(handled.size(), 2);
        QCOMPARE(handled.at(1).payload, std::optional<QString>("late"));
        QVERIFY(onMain);
        TaviDistributedNotificationCenter::removeObserver(token);
    }

    void executeRefusesABadTargetProcess_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("refused");
        // Pids 1, 0 and -4 are refused with exit code 2, but 2 passes the pid check.
        QTest::newRow("1") << 1 << true;
        QTest::newRow("0") << 0 << true;
        QTest::newRow("negative") << -4 << true;
        QTest::newRow("2") << 2 << false;
    }
    void executeRefusesABadTargetProcess()
    {
        QFETCH(int, pid);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const TaviSuiteCommandBus bus(dir.path());
        // No extra tool folders and a limit of 5.
        const auto result = QCoro::waitFor(bus.execute(
            {.kind = K::pellucidFreezeApp, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::pellucid,
             .targetPID = pid}, {}, 5));
        // The refusal is identified by exit code 2, so pid 2 must end with any other code.
        QCOMPARE(result.exitCode == 2, refused);
        if (refused) {
            QCOMPARE(result.stderrText, QStringLiteral("Invalid target PID."));
            QCOMPARE(result.summary, QStringLiteral("Invalid target process ID."));
        }
        // send is false in every row: either the pid is refused, or for pid 2 there is no tool and
        // pellucid is not running.
        QCOMPARE(bus.send({.kind = K::pellucidFreezeApp, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::pellucid,
                           .targetPID = pid}),
                 false); // refused, or no tool and not running
    }

    void headlessWithoutToolNeedsARunningTarget()
    {
        QuillonTestEnvironment env;
        QTemporaryDir dir;
        const TaviSuiteCommandBus bus(dir.path());
        NotificationCount notified(TaviSuiteApp::ondrel);

        // Not running: nothing written, nothing launched.
        const auto offline = QCoro::waitFor(bus.execute(
            {.kind = K::musicPlayPause, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::ondrel,
             .launchIfNeeded = true, .bringToFront = true}, {}, 5));
        // No tool and no running app give 127 with the unavailable transport. launchIfNeeded does
        // not launch anything for this kind, and no file is written.
        QCOMPARE(offline, (TaviSuiteCommandResult{false, 127, "", "Ondrel CLI is unavailable and Ondrel is not running.",
                                                  TaviSuiteCommandTransport::unavailable(),
                                                  "Ondrel CLI not found and app is not running in background."}));
        QVERIFY(!QFile::exists(dir.path() + "/Commands/ondrel-cmd.json"));

        // Owning ondrel's bus name makes the bus treat it as running.
        RunningSibling running(TaviSuiteApp::ondrel);
        const auto online = QCoro::waitFor(bus.execute(
            {.kind = K::musicPlayPause, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::ondrel}, {}, 5));
        // A running target gets a file plus a notification, reported as silent IPC with success
        // and empty output.
        QCOMPARE(online, (TaviSuiteCommandResult{true, 0, "", "", TaviSuiteCommandTransport::liveDaemonSilentIPC(),
                                                 "Sent musicPlayPause silently to running Ondrel."}));
        QVERIFY(bus.peekPendingCommand(TaviSuiteApp::ondrel, QDateTime::currentDateTimeUtc(), 25));
        // Exactly one notification came from execute.
        QTRY_COMPARE(notified.count, 1);
        // send uses the same route. The second command replaces the first, so the pending kind is
        // musicNextTrack.
        QVERIFY(bus.send({.kind = K::musicNextTrack, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::ondrel}));
        QTRY_COMPARE(notified.count, 2);
        QCOMPARE(bus.peekPendingCommand(TaviSuiteApp::ondrel, QDateTime::currentDateTimeUtc(), 25)->kind,
                 TaviSuiteCommandKind(K::musicNextTrack));
    }

    void headlessRunsTheCommandLineTool()
    {
        QuillonTestEnvironment env;
        QTemporaryDir dir;
        const TaviSuiteCommandBus bus(dir.path());
        const QString extra = env.root() + "/bin";
        writeExecutable(extra + "/quillon-cli", "echo '{\"summary\":\"New identity requested.\"}'\n");
        // With a tool present, execute runs it, takes its JSON summary and writes no command file.
        const auto result = QCoro::waitFor(bus.execute(
            {.kind = K::torNewIdentity, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::quillon}, {extra}, 10));
        QCOMPARE(result.transport, TaviSuiteCommandTransport::cli("quillon-cli"));
        QCOMPARE(result.summary, QStringLiteral("New identity requested."));
        QVERIFY(!QFile::exists(dir.path() + "/Commands/quillon-cmd.json"));

        // send starts the tool found in ~/.local/bin and returns at once.
        const QString marker = env.root() + "/ran";
        // The script writes its arguments into the marker file. send is given no extra folders, so
        // it finds the tool in ~/.local/bin.
        writeExecutable(env.home() + "/.local/bin/quillon-cli", "echo \"$*\" > '" + marker.toUtf8() + "'\n");
        QVERIFY(bus.send({.kind = K::torNewIdentity, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::quillon}));
        // send does not wait for the tool, so the marker is polled until echo's output appears.
        QTRY_COMPARE(readFile(marker), QByteArray("newnym --json\n"));

        // The toggle has no command line: offline it is unavailable.
        const auto toggle = QCoro::waitFor(bus.execute(
            {.kind = K::torToggleConnection, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::quillon,
             .launchIfNeeded = true, .bringToFront = true}, {extra}, 10));
        // torToggleConnection has no tool mapping and quillon is not running, so the result is 127
        // even with launchIfNeeded.
        QCOMPARE(toggle.exitCode, 127);
    }

    void windowCommandsLaunchTheInstalledTarget()
    {
        QuillonTestEnvironment env;
        // Pointing XDG_DATA_DIRS at an empty location leaves only the home Applications bundle as
        // a possible install.
        qputenv("XDG_DATA_DIRS", (env.root() + "/none").toLocal8Bit());
        QTemporaryDir dir;
        const TaviSuiteCommandBus bus(dir.path());
        NotificationCount notified(TaviSuiteApp::foldwright);

        const auto missing = QCoro::waitFor(bus.execute(
            {.kind = K::filesOpenFolder, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::foldwright,
             .payload = "/tmp", .launchIfNeeded = true, .bringToFront = true}, {}, 5));
        // Nothing is installed: exit 1 with the unavailable transport.
        QCOMPARE(missing, (TaviSuiteCommandResult{false, 1, "", "Foldwright is not installed or unavailable.",
                                                  TaviSuiteCommandTransport::unavailable(),
                                                  "Foldwright is not installed."}));

        const QString marker = env.root() + "/launched";
        // A fake app executable whose only effect is to touch the marker.
        writeExecutable(env.home() + "/Applications/Foldwright.app/Contents/MacOS/Foldwright",
                        "touch '" + marker.toUtf8() + "'\n");
        // Installed but not running, and without launchIfNeeded: exit 1 and nothing is launched.
        const auto notAllowed = QCoro::waitFor(bus.execute(
            {.kind = K::filesOpenFolder, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::foldwright,
             .payload = "/tmp", .bringToFront = true}, {}, 5));
        QCOMPARE(notAllowed.exitCode, 1);
        QVERIFY(!QFile::exists(marker));

        const auto launched = QCoro::waitFor(bus.execute(
            {.kind = K::filesOpenFolder, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::foldwright,
             .payload = "/tmp", .launchIfNeeded = true, .bringToFront = true}, {}, 5));
        // With launchIfNeeded the app is launched and the command is left in its file with the
        // payload, so the launched app can read it on start.
        QCOMPARE(launched, (TaviSuiteCommandResult{true, 0, "", "", TaviSuiteCommandTransport::guiLaunch(),
                                                   "Dispatched filesOpenFolder to Foldwright."}));
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(bus.peekPendingCommand(TaviSuiteApp::foldwright, QDateTime::currentDateTimeUtc(), 25)->payload,
                 std::optional<QString>("/tmp"));

        // Running: delivered by file and notification.
        RunningSibling running(TaviSuiteApp::foldwright);
        // Once the app is running, the command goes by file and notification.
        QVERIFY(bus.send(
            {.kind = K::filesShowQuickLook, .from = TaviSuiteApp::gallivor, .to = TaviSuiteApp::foldwright,
             .bringToFront = true}));
        QTRY_COMPARE(notified.count, 1);
        // Exactly one notification arrives, showing that the launch path above posted none.
        QCOMPARE(notified.count, 1); // the launch above posted nothing
        // Clears the override so later tests see the default data folders.
        qunsetenv("XDG_DATA_DIRS");
    }
};

// The bus needs an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestTaviSuiteCommandBus)
#include "tst_TaviSuiteCommandBus.moc"

