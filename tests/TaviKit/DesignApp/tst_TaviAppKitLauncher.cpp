// The kit's launcher around a recording delegate run in a child process (this executable in
// child mode): the end of the main loop tells the delegate once, by a quit or by exit() from
// inside the loop (as Qt's xcb plugin ends a process whose X server went away); and the single
// instance: a launch that finds the instance lock held hands its links, as given, over to the
// owner of the bus name, runs as the instance once that owner has gone, or ends with a message
// (and a desktop notification) without starting its delegate.
#include "FakeNotificationServer.h"

#include "QuillonCore/Engine/TorURLCommand.h"

#include "TaviKit/Design/App/TaviAppKitLauncher.h"
#include "TaviKit/Platform/TaviDesktopNotifier.h"
#include "TaviKit/Platform/TaviInstanceLock.h"
#include "TaviKit/Platform/TaviSingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

const QString kName = QStringLiteral("com.brimstead.launchertest");

// The command Quillon runs for a quillon:// link ("country NL"): its delegate parses each link so.
QByteArray describeCommand(const std::optional<TorURLCommand> &command)
{
    if (!command)
        return "none";
    switch (command->kind()) {
    case TorURLCommand::Connect:
        return "connect";
    case TorURLCommand::Disconnect:
        return "disconnect";
    case TorURLCommand::Toggle:
        return "toggle";
    case TorURLCommand::NewIdentity:
        return "newIdentity";
    case TorURLCommand::Country:
        return "country " + command->code().toUtf8();
    case TorURLCommand::Open:
        return "open";
    }
    return "?";
}

// The "command …" lines a child printed.
QByteArrayList commandsSaid(const QByteArray &output)
{
    QByteArrayList commands;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("command "))
            commands << line.mid(8);
    }
    return commands;
}

// Blocks the calling thread until the file `TAVI_LAUNCHER_RELEASE` names exists: a main thread
// held up by work of its own.
void holdUntilReleased()
{
    const QString release = qEnvironmentVariable("TAVI_LAUNCHER_RELEASE");
    while (!QFileInfo::exists(release))
        ::usleep(10000);
}

// Prints every call it gets, one per line, at once.
class RecordingDelegate final : public TaviApplicationDelegate
{
public:
    explicit RecordingDelegate(QString end) : m_end(std::move(end)) {}

    void applicationWillFinishLaunching() override
    {
        say("willFinish");
        if (m_end == QLatin1String("hold before the loop")) {
            // Work before the main loop has ever run (a renderer probed on a busy machine).
            say("holding");
            holdUntilReleased();
        }
    }
    void applicationDidFinishLaunching() override
    {
        say("didFinish");
        if (m_end == QLatin1String("hold")) {
            // Launching takes long (a window built on a busy machine).
            say("holding");
            holdUntilReleased();
        }
        const QString end = m_end;
        QTimer::singleShot(0, [end] {
            if (end == QLatin1String("exit"))
                std::exit(7); // from inside the main loop, as the xcb plugin does
            if (end == QLatin1String("display lost")) {
                // What Qt's xcb plugin does when the X server goes away.
                qWarning("The X11 connection broke (error 1). Did the X11 server die?");
                say("warned");
                std::exit(1);
            }
            if (end == QLatin1String("quit") || end == QLatin1String("slow quit"))
                QCoreApplication::exit(0);
        });
    }
    bool applicationShouldHandleReopen(bool) override
    {
        say("reopen");
        return true;
    }
    void applicationOpenURLs(const QList<QUrl> &urls) override
    {
        for (const QUrl &url : urls) {
            say("open " + url.toString().toUtf8());
            if (url.scheme() == QLatin1String("quillon"))
                say("command " + describeCommand(TorURLCommand::parse(url)));
        }
    }
    void applicationWillTerminate() override
    {
        say("willTerminate");
        if (m_end == QLatin1String("slow quit"))
            holdUntilReleased(); // a teardown that waits on a settings store that does not answer
    }
    void applicationWillExit() override { say("willExit"); }

private:
    static void say(const QByteArray &line)
    {
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    }
    QString m_end;
};

// Child mode: TAVI_LAUNCHER_CHILD=<exit|display lost|quit|slow quit|hold|hold before the loop|stay>,
// TAVI_LAUNCHER_LOCK=<lock file>; a short hand-over unless TAVI_LAUNCHER_OWN_LIMIT is set (then
// the launcher's own) or TAVI_LAUNCHER_LIMIT_MS gives one.
int runChild(int &argc, char **argv)
{
    TaviAppKitLauncher::LaunchOptions options;
    options.menu.appName = QStringLiteral("Launcher Test");
    options.delegate = std::make_shared<RecordingDelegate>(qEnvironmentVariable("TAVI_LAUNCHER_CHILD"));
    options.singleInstanceName = kName;
    options.singleInstanceLockFile = qEnvironmentVariable("TAVI_LAUNCHER_LOCK");
    if (qEnvironmentVariableIsSet("TAVI_LAUNCHER_LIMIT_MS"))
        options.handOverLimit = std::chrono::milliseconds(qEnvironmentVariableIntValue("TAVI_LAUNCHER_LIMIT_MS"));
    else if (!qEnvironmentVariableIsSet("TAVI_LAUNCHER_OWN_LIMIT"))
        options.handOverLimit = std::chrono::milliseconds(500);
    return TaviAppKitLauncher::run(argc, argv, options);
}

QProcessEnvironment childEnvironment(const QString &end, const QString &lockFile)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVI_LAUNCHER_CHILD"), end);
    environment.insert(QStringLiteral("TAVI_LAUNCHER_LOCK"), lockFile);
    return environment;
}

struct ChildRun
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

ChildRun runChildProcess(const QString &end, const QString &lockFile, const QStringList &arguments = {})
{
    QProcess child;
    child.setProcessEnvironment(childEnvironment(end, lockFile));
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildRun run;
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = child.exitCode();
    run.output = child.readAllStandardOutput();
    run.errors = child.readAllStandardError();
    return run;
}

// A first instance in a child process, ended (and woken, should it be stopped) when the test ends.
struct Owner
{
    QProcess process;
    QByteArray output;

    Owner(const QString &end, const QString &lockFile, const QString &release = {})
    {
        QProcessEnvironment environment = childEnvironment(end, lockFile);
        environment.insert(QStringLiteral("TAVI_LAUNCHER_RELEASE"), release);
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Owner()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGCONT);
        process.kill();
        process.waitForFinished();
    }
    bool said(const QByteArray &line)
    {
        return QTest::qWaitFor([&] { return (output += process.readAllStandardOutput()).contains(line + '\n'); }, 60000);
    }
};

// dbus-monitor on the session bus with one match rule, ended when the test ends.
struct BusMonitor
{
    QProcess process;
    QByteArray seen;

    explicit BusMonitor(const QString &rule)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--session"), rule});
    }
    ~BusMonitor()
    {
        process.kill();
        process.waitForFinished();
    }
    // Whether it has shown `text` by now ("NameLost" once it monitors).
    bool saw(const QByteArray &text) { return (seen += process.readAll()).contains(text); }
};

// A later launch in a child process that opens `link` and quits, with a hand-over limit of
// `limitMs`; ended when the test ends.
struct LaterLaunch
{
    QProcess process;

    LaterLaunch(const QString &lockFile, const QString &limitMs, const QString &link)
    {
        QProcessEnvironment environment = childEnvironment(QStringLiteral("quit"), lockFile);
        environment.insert(QStringLiteral("TAVI_LAUNCHER_LIMIT_MS"), limitMs);
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {link});
    }
    ~LaterLaunch()
    {
        process.kill();
        process.waitForFinished();
    }
};

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class tst_TaviAppKitLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // exit() while the loop runs: willExit once, no willTerminate, the exit code stays.
    void exitFromInsideTheLoopEndsTheDelegateOnce()
    {
        QTemporaryDir root;
        const ChildRun run = runChildProcess(QStringLiteral("exit"), root.filePath(QStringLiteral("App.lock")));
        QCOMPARE(run.exitCode, 7);
        QCOMPARE(run.output, QByteArray("willFinish\ndidFinish\nwillExit\n"));
    }

    // The X server gone: the delegate hears of it at Qt's warning, before exit() begins.
    void lostDisplayEndsTheDelegateBeforeExit()
    {
        QTemporaryDir root;
        const ChildRun run = runChildProcess(QStringLiteral("display lost"), root.filePath(QStringLiteral("App.lock")));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.output, QByteArray("willFinish\ndidFinish\nwillExit\nwarned\n"));
        QVERIFY(run.errors.contains("The X11 connection broke"));
    }

    // A quit: willTerminate once; the process's own exit after main() adds nothing.
    void quitEndsTheDelegateOnce()
    {
        QTemporaryDir root;
        const ChildRun run = runChildProcess(QStringLiteral("quit"), root.filePath(QStringLiteral("App.lock")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray("willFinish\ndidFinish\nwillTerminate\n"));
    }

    // The lock held and nobody answering on the bus (a frozen instance, or one on another bus):
    // no delegate, the message, its own exit code.
    void heldLockWithoutAnAnswerEndsWithAMessage()
    {
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        TaviInstanceLock held;
        QCOMPARE(held.acquire(lockFile), TaviInstanceLock::Result::acquired);
        const ChildRun run = runChildProcess(QStringLiteral("quit"), lockFile, {QStringLiteral("tavi://open")});
        QCOMPARE(run.exitCode, TaviAppKitLauncher::exitCodeInstanceNotAnswering);
        QCOMPARE(run.output, QByteArray());
        const QString expected =
            TaviAppKitLauncher::instanceNotAnsweringMessage(QStringLiteral("Launcher Test"), ::getpid());
        QVERIFY2(QString::fromUtf8(run.errors).contains(expected), run.errors.constData());
        QVERIFY(expected.contains(QStringLiteral("(process %1)").arg(::getpid())));
    }

    // A link that was not handed over is named on the terminal with its control characters
    // escaped (a link may come from a web page; a valid URL may hold C1 controls as they are).
    void linkNotHandedOverIsEscapedOnTheTerminal()
    {
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        TaviInstanceLock held;
        QCOMPARE(held.acquire(lockFile), TaviInstanceLock::Result::acquired);
        const QString link = QStringLiteral("tavi://open?x=") + QChar(0x9b) + QStringLiteral("2J");
        const ChildRun run = runChildProcess(QStringLiteral("quit"), lockFile, {link});
        QCOMPARE(run.exitCode, TaviAppKitLauncher::exitCodeInstanceNotAnswering);
        const QString errors = QString::fromUtf8(run.errors);
        QVERIFY2(errors.contains(QStringLiteral(" The link tavi://open?x=\\u009b2J was not opened.")),
                 run.errors.constData());
        QVERIFY(!errors.contains(QChar(0x9b)));
    }

    // The first instance frozen (SIGSTOP: its lock and bus name stay, nothing answers): a second
    // launch gives up after the launcher's limit (about 5 s, not the 20 s and more of calls that
    // each waited out the bus's time-out), and says so on standard error and as a desktop
    // notification that names the link it could not hand over.
    void frozenOwnerIsGivenUpAfterTheLimitWithANotification()
    {
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        FakeNotificationServer notifications;
        QVERIFY(notifications.serve(TaviDesktopNotifier::defaultService));

        QProcess owner;
        owner.setProcessEnvironment(childEnvironment(QStringLiteral("stay"), lockFile));
        owner.start(QCoreApplication::applicationFilePath(), {});
        const auto endOwner = qScopeGuard([&owner] {
            ::kill(pid_t(owner.processId()), SIGCONT);
            owner.kill();
            owner.waitForFinished();
        });
        QByteArray started;
        QTRY_VERIFY_WITH_TIMEOUT((started += owner.readAllStandardOutput()).contains("didFinish"), 60000);
        QCOMPARE(::kill(pid_t(owner.processId()), SIGSTOP), 0);

        QProcess second;
        QProcessEnvironment environment = childEnvironment(QStringLiteral("quit"), lockFile);
        environment.insert(QStringLiteral("TAVI_LAUNCHER_OWN_LIMIT"), QStringLiteral("1"));
        second.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tavi://open?code=NL")});
        // The event loop turns meanwhile: the notification server answers.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 120000);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), TaviAppKitLauncher::exitCodeInstanceNotAnswering);
        QVERIFY2(elapsed >= 5000 && elapsed < 15000, qPrintable(QString::number(elapsed)));

        const QString message = TaviAppKitLauncher::instanceNotAnsweringMessage(
            QStringLiteral("Launcher Test"), owner.processId(), {QStringLiteral("tavi://open?code=NL")});
        QVERIFY(message.endsWith(QStringLiteral(" The link tavi://open?code=NL was not opened.")));
        QVERIFY2(QString::fromUtf8(second.readAllStandardError()).contains(message), qPrintable(message));
        QTRY_COMPARE(notifications.calls.size(), 1);
        QCOMPARE(notifications.calls.first().appName, QStringLiteral("Launcher Test"));
        QCOMPARE(notifications.calls.first().summary, QStringLiteral("Launcher Test does not answer"));
        QCOMPARE(notifications.calls.first().body, message);
    }

    // The lock held by an instance that answers: the launch is handed over and ends.
    void heldLockWithAnAnsweringOwnerHandsOver()
    {
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        TaviInstanceLock held;
        QCOMPARE(held.acquire(lockFile), TaviInstanceLock::Result::acquired);
        TaviSingleInstance owner;
        QVERIFY(owner.claim(kName));
        QSignalSpy urls(&owner, &TaviSingleInstance::openURLsRequested);
        QProcess child;
        child.setProcessEnvironment(childEnvironment(QStringLiteral("quit"), lockFile));
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tavi://open")});
        // The owner answers from its event loop: wait for the call, then for the child's end.
        QVERIFY(urls.wait(60000));
        QCOMPARE(urls.first().first().value<QList<QUrl>>(), QList<QUrl>{QUrl(QStringLiteral("tavi://open"))});
        QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 60000);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), QByteArray());
    }

    // The first instance's main thread held up past the hand-over limit while it launches, before
    // its main loop has ever run or while it builds its window on a busy machine: the link is
    // taken at once all the same, the second launch ends with 0, and the link is opened once
    // launching is done.
    void busyOwnerTakesTheLinkAtOnce_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("before the main loop") << "hold before the loop"
                                              << QByteArray("willFinish\nholding\ndidFinish\nopen tavi://connect\n");
        QTest::newRow("launching in the main loop") << "hold"
                                                    << QByteArray("willFinish\ndidFinish\nholding\nopen tavi://connect\n");
    }
    void busyOwnerTakesTheLinkAtOnce()
    {
        QFETCH(QString, hold);
        QFETCH(QByteArray, said);
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        const QString release = root.filePath(QStringLiteral("release"));
        Owner owner(hold, lockFile, release);
        QVERIFY(owner.said("holding"));

        const ChildRun second = runChildProcess(QStringLiteral("quit"), lockFile, {QStringLiteral("tavi://connect")});
        QVERIFY2(second.exitCode == 0, second.errors.constData());
        QCOMPARE(second.output, QByteArray());

        QVERIFY(touch(release));
        QVERIFY(owner.said("open tavi://connect"));
        QCOMPARE(owner.output, said);
    }

    // Links refused while the first instance was stopped (SIGSTOP) are never run when it wakes;
    // a link handed over afterwards is run, once.
    void refusedLinksNeverRunLater()
    {
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        Owner owner(QStringLiteral("stay"), lockFile);
        QVERIFY(owner.said("didFinish"));
        QCOMPARE(::kill(pid_t(owner.process.processId()), SIGSTOP), 0);
        for (const QStringList &arguments : {QStringList{QStringLiteral("tavi://one")}, QStringList{},
                                             QStringList{QStringLiteral("tavi://two"), QStringLiteral("tavi://three")}}) {
            const ChildRun refused = runChildProcess(QStringLiteral("quit"), lockFile, arguments);
            QCOMPARE(refused.exitCode, TaviAppKitLauncher::exitCodeInstanceNotAnswering);
        }
        QCOMPARE(::kill(pid_t(owner.process.processId()), SIGCONT), 0);

        const ChildRun accepted = runChildProcess(QStringLiteral("quit"), lockFile, {QStringLiteral("tavi://last")});
        QVERIFY2(accepted.exitCode == 0, accepted.errors.constData());
        // The refused calls reached the owner before this one: they were dropped by now.
        QVERIFY(owner.said("open tavi://last"));
        QCOMPARE(owner.output, QByteArray("willFinish\ndidFinish\nopen tavi://last\n"));
    }

    // A launch while the first instance is ending (its teardown waits on something that does not
    // answer): the instance refuses the hand-over as ending, and once it has gone the launch runs
    // as the instance and opens its link.
    void launchDuringASlowQuitTakesOver()
    {
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        const QString release = root.filePath(QStringLiteral("release"));
        // Sees the owner's refusal on the bus.
        BusMonitor monitor(QStringLiteral("type='error'"));
        QTRY_VERIFY_WITH_TIMEOUT(monitor.saw("NameLost"), 60000);

        Owner owner(QStringLiteral("slow quit"), lockFile, release);
        QVERIFY(owner.said("willTerminate"));

        LaterLaunch launch(lockFile, QStringLiteral("60000"), QStringLiteral("tavi://connect"));
        QProcess &second = launch.process;
        QTRY_VERIFY_WITH_TIMEOUT(monitor.saw("com.brimstead.Application.Error.Ending")
                                     || second.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(second.state() != QProcess::NotRunning, second.readAllStandardError().constData());

        QVERIFY(touch(release));
        QVERIFY(owner.process.waitForFinished(60000));
        QCOMPARE(owner.process.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray("willFinish\ndidFinish\nopen tavi://connect\nwillTerminate\n"));
    }

    // A link handed to the running instance reaches it as it was given: the instance reads the
    // same command from it as a first launch given the same link does.
    void handedOverLinkGivesTheFirstLaunchsCommand_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("escaped spaces") << "quillon://country?lang=en&code=%20nl%20" << QByteArray("country NL");
        QTest::newRow("escaped slash") << "quillon:///connect%2F" << QByteArray("connect");
        QTest::newRow("escaped slash in the code") << "quillon://country?code=%2Fde" << QByteArray("none");
        QTest::newRow("escaped non-ASCII") << "quillon://country?city=Z%C3%BCrich&code=de" << QByteArray("country DE");
        QTest::newRow("non-ASCII as typed") << "quillon://country?city=Zürich&code=fr" << QByteArray("country FR");
        QTest::newRow("plus") << "quillon://country?code=+nl" << QByteArray("none");
        QTest::newRow("escaped plus and space") << "quillon://country?q=a%2Bb+c%20d&code=se"
                                                << QByteArray("country SE");
        QTest::newRow("upper-case scheme") << "QUILLON://Country?code=%20De" << QByteArray("country DE");
        QTest::newRow("escaped space in the fragment") << "quillon://newnym#now%20please" << QByteArray("newIdentity");
    }
    void handedOverLinkGivesTheFirstLaunchsCommand()
    {
        QFETCH(QString, link);
        QFETCH(QByteArray, command);
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));

        const ChildRun first = runChildProcess(QStringLiteral("quit"), lockFile, {link});
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(commandsSaid(first.output), QByteArrayList{command});

        Owner owner(QStringLiteral("stay"), lockFile);
        QVERIFY(owner.said("didFinish"));
        // A last link after it: once that one is open, the instance has read all it will.
        const ChildRun second = runChildProcess(QStringLiteral("quit"), lockFile, {link, QStringLiteral("tavi://end")});
        QVERIFY2(second.exitCode == 0, second.errors.constData());
        QVERIFY(owner.said("open tavi://end"));
        QCOMPARE(commandsSaid(owner.output), QByteArrayList{command});
    }

    // The first instance frozen, then killed while a second launch's hand-over waits for its
    // answer: the owner has left the bus and its lock is free, so the launch runs as the instance
    // and opens its link, once (the killed owner never read it).
    void ownerKilledDuringTheHandOverLeavesTheLaunchTheInstance()
    {
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        // Sees the hand-over on its way to the owner.
        BusMonitor monitor(QStringLiteral("type='method_call',member='HandOver'"));
        QTRY_VERIFY_WITH_TIMEOUT(monitor.saw("NameLost"), 60000);

        Owner owner(QStringLiteral("stay"), lockFile);
        QVERIFY(owner.said("didFinish"));
        const pid_t ownerId = pid_t(owner.process.processId());
        QCOMPARE(::kill(ownerId, SIGSTOP), 0);

        // A limit longer than the test waits: the frozen owner is never given up as silent.
        LaterLaunch launch(lockFile, QStringLiteral("600000"), QStringLiteral("tavi://connect"));
        QProcess &second = launch.process;
        QTRY_VERIFY_WITH_TIMEOUT(monitor.saw("member=HandOver") || second.state() == QProcess::NotRunning, 60000);
        QVERIFY2(second.state() != QProcess::NotRunning, second.readAllStandardError().constData());

        QCOMPARE(::kill(ownerId, SIGKILL), 0);
        QVERIFY(owner.process.waitForFinished(60000));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QCOMPARE(second.readAllStandardOutput(),
                 QByteArray("willFinish\ndidFinish\nopen tavi://connect\nwillTerminate\n"));
        QVERIFY(!(owner.output + owner.process.readAllStandardOutput()).contains("open"));
    }

    // Nobody holds the lock: the launch takes it and runs as the instance.
    void freeLockIsTaken()
    {
        QTemporaryDir root;
        const QString lockFile = root.filePath(QStringLiteral("App.lock"));
        const ChildRun run = runChildProcess(QStringLiteral("quit"), lockFile);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray("willFinish\ndidFinish\nwillTerminate\n"));
        TaviInstanceLock after;
        QCOMPARE(after.acquire(lockFile), TaviInstanceLock::Result::acquired);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("TAVI_LAUNCHER_CHILD"))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_TaviAppKitLauncher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TaviAppKitLauncher.moc"
