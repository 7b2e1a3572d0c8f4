#include "PrivateFolderLinks.h"
#include "QuillonFullDisk.h"
#include "QuillonCore/Services/TorFolderError.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "QuillonCore/Engine/TorConfigGenerator.h"
#include "QuillonCore/Services/TorDaemonError.h"
#include "QuillonCore/Services/TorDaemonSupervisor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {
// "exit <code>" or "signal <number>": a daemon killed by a signal never reads as an exit code.
QString describe(const TorDaemonExit &status)
{
    return (status.kind == TorDaemonExit::Kind::signal ? QStringLiteral("signal ") : QStringLiteral("exit "))
        + QString::number(status.number);
}

// Four different free ports: each listener stays open until all four are chosen, so the
// kernel cannot hand the same port out twice.
TorSettings settingsOnFreePorts()
{
    QTcpServer servers[4];
    for (QTcpServer &server : servers)
        server.listen(QHostAddress::LocalHost, 0);
    TorSettings settings;
    settings.socksPort = servers[0].serverPort();
    settings.controlPort = servers[1].serverPort();
    settings.httpBridgePort = servers[2].serverPort();
    settings.dnsPort = servers[3].serverPort();
    return settings;
}

bool processExists(qint64 pid)
{
    // A zombie still answers kill(0); look at its state instead.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

// What the supervisor's signals brought to the thread it lives in.
struct Recorder {
    QObject context;
    QStringList lines;
    QList<int> progress;
    QStringList exits; // "exit <code>" or "signal <number>"
    // While waitForExits() runs: the loop to end once enough exits came.
    QEventLoop *waiting = nullptr;
    qsizetype waitingFor = 0;

    void attach(TorDaemonSupervisor &s)
    {
        QObject::connect(&s, &TorDaemonSupervisor::logLine, &context, [this](const QString &line) { lines << line; });
        QObject::connect(&s, &TorDaemonSupervisor::bootstrapProgress, &context,
                         [this](const TorControlProtocol::BootstrapStatus &status) { progress << status.progress; });
        QObject::connect(&s, &TorDaemonSupervisor::unexpectedTermination, &context, [this](const TorDaemonExit &status) {
            exits << describe(status);
            if (waiting && exits.size() >= waitingFor)
                waiting->quit();
        });
    }
    // Runs this thread's events until `count` exits have been reported (or a
    // generous limit has passed).
    bool waitForExits(qsizetype count)
    {
        if (exits.size() < count) {
            QEventLoop loop;
            QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
            waiting = &loop;
            waitingFor = count;
            loop.exec();
            waiting = nullptr;
        }
        return exits.size() >= count;
    }
    int lineCount() const { return int(lines.size()); }
    int progressCount() const { return int(progress.size()); }
    QStringList exitList() const { return exits; }
};
} // namespace

class TestTorDaemonSupervisor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuillonTestEnvironment> m_env;
    QString m_wrappers;
    // A "tor" that only waits to be stopped.
    QString m_waitingTor;

    // A "tor" in its own folder, found before the system's.
    QString writeTor(const QString &name, const QByteArray &script)
    {
        const QString folder = m_wrappers + "/" + name;
        QDir().mkpath(folder);
        QFile f(folder + "/tor");
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    QString logText()
    {
        QFile f(TaviAppLogger::shared("Quillon").currentLogFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<QuillonTestEnvironment>();
        m_wrappers = m_env->root() + "/bin";
        // The real tor, kept off the network.
        writeTor("real", "exec /usr/bin/tor \"$@\" DisableNetwork 1\n");
        m_waitingTor = writeTor("waiting", "exec sleep 600\n");
    }

    void runtimePathsLayout()
    {
        TorDaemonSupervisor s(m_env->root() + "/base");
        const auto p = s.runtimePaths();
        QCOMPARE(p.runtimeDirectory, m_env->root() + "/base/runtime");
        QCOMPARE(p.dataDirectory, p.runtimeDirectory + "/data");
        QCOMPARE(p.torrcFile, p.runtimeDirectory + "/torrc");
        QCOMPARE(p.cookieAuthFile, p.runtimeDirectory + "/control_auth_cookie");
        QCOMPARE(TorDaemonSupervisor().baseDirectory(), m_env->dataHome() + "/Brimstead/Quillon");
    }

    void startsRealTorAndStopsIt()
    {
        TorDaemonSupervisor s(m_env->root() + "/real base");
        s.setExtraSearchDirectories({m_wrappers + "/real"});
        Recorder recorder;
        recorder.attach(s);

        const auto paths = s.start(settingsOnFreePorts());
        QVERIFY(s.isRunning());
        QVERIFY(s.runningPID().has_value());
        QCOMPARE(QFileInfo(paths.torrcFile).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(paths.dataDirectory).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(paths.cookieAuthFile), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.progressCount() > 0, 30000);
        QVERIFY(recorder.lineCount() > 0);
        QVERIFY(logText().contains("Using tor at " + m_wrappers + "/real/tor"));
        QVERIFY(logText().contains("Tor bootstrap 0% (starting)"));

        const qint64 pid = *s.runningPID();
        s.stop();
        QVERIFY(!s.isRunning());
        QVERIFY(!s.runningPID());
        QTRY_VERIFY(!processExists(pid));
        QTest::qWait(200);
        QCOMPARE(recorder.exitList(), QStringList());
        QVERIFY(logText().contains("Stopped Tor daemon PID " + QString::number(pid)));
    }

    void unexpectedExitIsReportedOnce()
    {
        TorDaemonSupervisor s(m_env->root() + "/crash");
        s.setExtraSearchDirectories({m_wrappers + "/real"});
        Recorder recorder;
        recorder.attach(s);
        s.start(settingsOnFreePorts());
        const qint64 pid = *s.runningPID();
        ::kill(pid, SIGKILL);
        QTRY_COMPARE(recorder.exitList(), QStringList{"signal " + QString::number(SIGKILL)});
        QVERIFY(!s.isRunning());
        s.stop(); // nothing left to stop, nothing more reported
        QTest::qWait(200);
        QCOMPARE(recorder.exitList(), QStringList{"signal " + QString::number(SIGKILL)});
    }

    void restartDoesNotReportTheOldExit()
    {
        TorDaemonSupervisor s(m_env->root() + "/restart");
        s.setExtraSearchDirectories({m_wrappers + "/real"});
        Recorder recorder;
        recorder.attach(s);
        s.start(settingsOnFreePorts());
        const qint64 first = *s.runningPID();
        s.start(settingsOnFreePorts());
        QVERIFY(*s.runningPID() != first);
        QTRY_VERIFY(!processExists(first));
        QTest::qWait(200);
        QCOMPARE(recorder.exitList(), QStringList());
        s.stop();
    }

    // A daemon that ended by itself while its owner was busy, and that the
    // owner replaced before it saw the report, is not reported afterwards:
    // the report would speak of a daemon that is no longer the current one.
    void exitOfAReplacedDaemonIsNotReported()
    {
        const QString folder = writeTor("brief", "exit 5\n");
        TorDaemonSupervisor s(m_env->root() + "/brief");
        s.setExtraSearchDirectories({folder});
        Recorder recorder;
        recorder.attach(s);
        s.start(settingsOnFreePorts());
        // Without running the event loop, so the report stays queued.
        QDeadlineTimer limit(std::chrono::seconds(30));
        while (s.isRunning() && !limit.hasExpired())
            QThread::msleep(5);
        QVERIFY(!s.isRunning());

        s.setExtraSearchDirectories({m_wrappers + "/real"});
        s.start(settingsOnFreePorts());
        QTest::qWait(200);
        QCOMPARE(recorder.exitList(), QStringList());
        s.stop();
    }

    // The instance search and start() find the same executables: the extra folders first.
    void instanceLocateUsesTheExtraFolders()
    {
        const QString folder = writeTor("located", "echo \"launched $0\"\nexit 4\n");
        for (const char *name : {"lyrebird", "snowflake-client", "brew"}) {
            QFile f(folder + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        using Executable = TorDaemonSupervisor::Executable;
        TorDaemonSupervisor s(m_env->root() + "/located");
        s.setExtraSearchDirectories({folder});
        QCOMPARE(s.extraSearchDirectories(), QStringList{folder});
        QCOMPARE(s.locateExecutable(Executable::tor), std::optional<QString>(folder + "/tor"));
        QCOMPARE(s.locateExecutable(Executable::obfs4), std::optional<QString>(folder + "/lyrebird"));
        QCOMPARE(s.locateExecutable(Executable::snowflake), std::optional<QString>(folder + "/snowflake-client"));
        QCOMPARE(s.locateExecutable(Executable::homebrew), std::optional<QString>(folder + "/brew"));
        QVERIFY(TorDaemonSupervisor::locateTorBinary() != std::optional<QString>(folder + "/tor"));

        Recorder recorder;
        recorder.attach(s);
        s.start(settingsOnFreePorts());
        QVERIFY(recorder.waitForExits(1));
        QVERIFY(recorder.lines.contains("launched " + folder + "/tor"));
    }

    // Lines still queued for a daemon that a later start() replaced are dropped: every signal
    // speaks of the latest launch, which launchNumber() counts.
    void linesOfAReplacedDaemonAreNotDelivered()
    {
        const QString first = writeTor("first", "echo 'line of the first daemon'\nexit 0\n");
        const QString second = writeTor("second", "echo 'line of the second daemon'\nexec sleep 30\n");
        TorDaemonSupervisor s(m_env->root() + "/replaced");
        QCOMPARE(s.launchNumber(), quint64(0));
        Recorder recorder;
        recorder.attach(s);
        s.setExtraSearchDirectories({first});
        s.start(settingsOnFreePorts());
        QCOMPARE(s.launchNumber(), quint64(1));
        // Without running the event loop, so the first daemon's line stays queued.
        QDeadlineTimer limit(std::chrono::seconds(30));
        while (s.isRunning() && !limit.hasExpired())
            QThread::msleep(5);
        QVERIFY(!s.isRunning());

        s.setExtraSearchDirectories({second});
        s.start(settingsOnFreePorts());
        QCOMPARE(s.launchNumber(), quint64(2));
        QTRY_VERIFY(recorder.lines.contains("line of the second daemon"));
        QVERIFY(!recorder.lines.contains("line of the first daemon"));
        QCOMPARE(recorder.exitList(), QStringList());
        s.stop();
    }

    void stopKillsADaemonThatIgnoresTerm()
    {
        // Ignores SIGTERM, and leaves a child holding its output pipes open.
        const QString folder = writeTor("stubborn", "trap '' TERM\necho 'Dec 12 [notice] Bootstrapped 0% (starting): Starting'\n"
                                                    "sleep 30 &\nwhile :; do sleep 0.05; done\n");
        TorDaemonSupervisor s(m_env->root() + "/stubborn");
        s.setExtraSearchDirectories({folder});
        Recorder recorder;
        recorder.attach(s);
        s.start(settingsOnFreePorts());
        QTRY_VERIFY(recorder.progressCount() > 0);
        const qint64 pid = *s.runningPID();
        s.stop();
        QTRY_VERIFY(!processExists(pid));
        QCOMPARE(recorder.exitList(), QStringList());
    }

    void lastLineWithoutNewlineIsDelivered()
    {
        const QString folder = writeTor("short", "printf 'first\\n'\nprintf 'to stderr\\n' >&2\nprintf 'last words'\nexit 3\n");
        TorDaemonSupervisor s(m_env->root() + "/short");
        s.setExtraSearchDirectories({folder});
        Recorder recorder;
        recorder.attach(s);
        s.start(settingsOnFreePorts());
        QTRY_COMPARE(recorder.exitList(), QStringList{"exit 3"});
        QVERIFY(recorder.lines.contains("first"));
        QVERIFY(recorder.lines.contains("to stderr"));
        QVERIFY(recorder.lines.contains("last words"));
    }

    // The signals come on the thread the supervisor lives in (here a worker
    // thread, neither the test's nor a reader's), in the order tor wrote its
    // lines, with each bootstrap phase right after its line and the exit last.
    void signalsArriveOnTheOwnersThreadInOrder()
    {
        const QString folder = writeTor("chatty", "printf 'one\\ntwo\\n'\n"
                                                  "printf 'Dec 12 [notice] Bootstrapped 5%% (conn): Connecting\\n'\n"
                                                  "printf 'three\\n'\nexit 4\n");
        QThread owner;
        owner.start();
        auto *s = new TorDaemonSupervisor(m_env->root() + "/chatty");
        s->setExtraSearchDirectories({folder});
        s->moveToThread(&owner);

        std::mutex lock;
        QStringList events;
        QStringList threads;
        auto record = [&](const QString &event) {
            std::lock_guard g(lock);
            events << event;
            if (QThread::currentThread() != &owner)
                threads << event;
        };
        connect(s, &TorDaemonSupervisor::logLine, s, [&](const QString &line) { record("line " + line); });
        connect(s, &TorDaemonSupervisor::bootstrapProgress, s,
                [&](const TorControlProtocol::BootstrapStatus &status) { record("progress " + QString::number(status.progress)); });
        connect(s, &TorDaemonSupervisor::unexpectedTermination, s, [&](const TorDaemonExit &status) { record(describe(status)); });

        s->start(settingsOnFreePorts());
        QTRY_VERIFY([&] { std::lock_guard g(lock); return events.contains("exit 4"); }());
        s->deleteLater();
        owner.quit();
        owner.wait();
        QCOMPARE(events, (QStringList{"line one", "line two", "line Dec 12 [notice] Bootstrapped 5% (conn): Connecting",
                                      "progress 5", "line three", "exit 4"}));
        QCOMPARE(threads, QStringList());
    }

    // Destroying the supervisor while its reader is still handing lines over
    // ends the signals at once: nothing queued before reaches anyone after.
    void noSignalAfterTheSupervisorIsGone()
    {
        const QString folder = writeTor("endless", "while :; do echo 'a line'; done\n");
        auto s = std::make_unique<TorDaemonSupervisor>(m_env->root() + "/endless");
        s->setExtraSearchDirectories({folder});
        QObject receiver;
        int lines = 0;
        bool ended = false;
        connect(s.get(), &TorDaemonSupervisor::logLine, &receiver, [&] { QVERIFY(!ended); ++lines; });
        s->start(settingsOnFreePorts());
        const qint64 pid = *s->runningPID();
        QTRY_VERIFY(lines > 100);

        s.reset();
        ended = true;
        const int seen = lines;
        QTest::qWait(200);
        QCOMPARE(lines, seen);
        ::kill(pid, SIGKILL);
        QTRY_VERIFY(!processExists(pid));
    }

    // A tor that ends at once (its port taken, a bad torrc) may be reported
    // on its reader thread while start() is still recording it; every such
    // exit must still be reported, exactly once. Eight supervisors start side
    // by side (as many threads as most machines have cores, or more), so a
    // start is often interrupted at any point of the hand-over.
    void daemonEndingAtOnceIsAlwaysReported()
    {
        const QString folder = writeTor("instant", "exit 7\n");
        constexpr int supervisors = 8;
        constexpr int starts = 250;
        const TorSettings settings = settingsOnFreePorts();
        QStringList failures;
        std::mutex failuresLock;
        std::vector<std::thread> threads;
        for (int n = 0; n < supervisors; ++n) {
            threads.emplace_back([&, n] {
                TorDaemonSupervisor s(m_env->root() + "/instant-" + QString::number(n));
                s.setExtraSearchDirectories({folder});
                Recorder recorder;
                recorder.attach(s);
                QString failure;
                for (int i = 1; i <= starts && failure.isEmpty(); ++i) {
                    try {
                        s.start(settings);
                    } catch (const std::exception &e) {
                        failure = QStringLiteral("supervisor %1: start %2 failed: %3").arg(n).arg(i).arg(e.what());
                        break;
                    }
                    if (!recorder.waitForExits(i))
                        failure = QStringLiteral("supervisor %1: exit of start %2 not reported").arg(n).arg(i);
                }
                if (failure.isEmpty() && recorder.exitList() != QStringList(starts, QStringLiteral("exit 7")))
                    failure = QStringLiteral("supervisor %1: exits reported more than once or with the wrong status").arg(n);
                if (failure.isEmpty() && s.isRunning())
                    failure = QStringLiteral("supervisor %1: still running").arg(n);
                if (!failure.isEmpty()) {
                    std::lock_guard g(failuresLock);
                    failures << failure;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    }

    void rejectedSettingsLaunchNothing()
    {
        TorDaemonSupervisor s(m_env->root() + "/rejected");
        s.setExtraSearchDirectories({m_wrappers + "/real"});
        TorSettings settings = settingsOnFreePorts();
        settings.socksPort = 80;
        QVERIFY_THROWS_EXCEPTION(TorConfigValidationError, s.start(settings));
        QVERIFY(!s.isRunning());
        QVERIFY(!QFile::exists(s.runtimePaths().torrcFile));
        QVERIFY(QDir(s.runtimePaths().dataDirectory).exists());
    }

    // A torrc that cannot be written (a full disk) stops the start with its cause: tor is never
    // started on an empty or partial torrc (which left it without a control port, reported
    // later as "Could not authenticate").
    void unwritableTorrcLaunchesNothing()
    {
        TorDaemonSupervisor s(m_env->root() + "/full");
        s.setExtraSearchDirectories({m_wrappers + "/real"});
        QString error;
        {
            QuillonFullDisk full;
            try {
                s.start(settingsOnFreePorts());
            } catch (const std::runtime_error &e) {
                error = QString::fromUtf8(e.what());
            }
        }
        QCOMPARE(error, "Could not write " + s.runtimePaths().torrcFile + ": File too large");
        QVERIFY(!s.isRunning());
        QVERIFY(!QFile::exists(s.runtimePaths().torrcFile));
    }

    // A product folder that is there but cannot be written (this process's folder in /proc,
    // whose mode nobody may change) stops the start with exactly that, in the interface
    // language; tor never runs.
    void unwritableProductFolderLaunchesNothing()
    {
        const QString folder = QStringLiteral("/proc/%1").arg(::getpid());
        TorDaemonSupervisor s(folder);
        s.setExtraSearchDirectories({m_wrappers + "/real"});
        std::optional<TorFolderError> error;
        try {
            s.start(settingsOnFreePorts());
        } catch (const TorFolderError &e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), TorFolderError::Kind::notWritable);
        QVERIFY(error->description(TaviLanguage::en).startsWith("The folder " + folder + " cannot be written ("));
        QVERIFY(error->description(TaviLanguage::tr).startsWith(folder + QStringLiteral(" klasörüne yazılamıyor (")));
        QVERIFY(!s.isRunning());
    }

    // A link in the product folder's place: the user's own link leads to the folder that is made
    // private and holds tor's files, and tor starts. A link to another user's (sticky) folder
    // stops the start with whose folder it is, and one that leads nowhere as a folder that could
    // not be created; tor never runs, and the folder named keeps its mode and gets nothing.
    void aLinkInTheProductFolderPlace_data()
    {
        PrivateFolderLinks::addRows();
    }
    void aLinkInTheProductFolderPlace()
    {
        QFETCH(PrivateFolderLinks::Kind, link);
        QTemporaryDir scratch(m_env->root() + "/links-XXXXXX");
        const QString folder = scratch.path() + "/Quillon";
        const PrivateFolderLinks::Made made = PrivateFolderLinks::make(link, folder, scratch.path());
        TorDaemonSupervisor s(folder);
        s.setExtraSearchDirectories({m_waitingTor});
        std::optional<TorFolderError> error;
        try {
            const auto paths = s.start(settingsOnFreePorts());
            QVERIFY(s.isRunning());
            s.stop();
            QCOMPARE(paths.torrcFile, folder + "/runtime/torrc");
        } catch (const TorFolderError &e) {
            error = e;
        }
        QCOMPARE(error.has_value(), !made.followed);
        if (made.followed) {
            QCOMPARE(PrivateFolderLinks::modeOf(made.target), 0700);
            QVERIFY(QFileInfo::exists(made.target + "/runtime/torrc"));
            return;
        }
        QVERIFY(!s.isRunning());
        QCOMPARE(PrivateFolderLinks::modeOf(made.target), made.mode);
        QVERIFY(!QFileInfo::exists(made.target + "/runtime"));
        if (link == PrivateFolderLinks::Kind::toOtherUsersFolder) {
            QCOMPARE(error->kind(), TorFolderError::Kind::linkedToOtherUser);
            QCOMPARE(error->payload().owner, made.owner);
            QVERIFY(!error->description(TaviLanguage::en).contains("writable"));
        } else {
            QCOMPARE(error->kind(), TorFolderError::Kind::notCreated);
            QCOMPARE(error->payload().reason, QStringLiteral("is a symbolic link to %1, which does not exist").arg(made.target));
        }
    }

    // Whatever the umask: the product folder 0700, the torrc (it may hold bridge lines) 0600.
    void privateFilesWhateverTheUmask()
    {
        TorDaemonSupervisor s(m_env->root() + "/umask");
        s.setExtraSearchDirectories({m_waitingTor});
        const mode_t before = ::umask(0);
        const auto paths = s.start(settingsOnFreePorts());
        ::umask(before);
        s.stop();
        const auto mode = [](const QString &path) {
            struct stat status {};
            return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
        };
        QCOMPARE(mode(s.baseDirectory()), 0700);
        QCOMPARE(mode(paths.torrcFile), 0600);
        QCOMPARE(mode(paths.dataDirectory), 0700);
    }

    void homebrewInstallation()
    {
        // A stand-in brew: fails with empty standard error unless asked to succeed.
        const QString folder = m_wrappers + "/brew";
        QDir().mkpath(folder);
        QFile brew(folder + "/brew");
        QVERIFY(brew.open(QIODevice::WriteOnly));
        brew.write("#!/bin/sh\n[ \"$1 $2\" = 'install tor' ] || exit 9\n"
                   "[ \"$HOMEBREW_NO_AUTO_UPDATE\" = 1 ] || exit 8\n"
                   "echo \"==> Pouring tor\"\n[ -f \"$(dirname \"$0\")/ok\" ] || exit 1\n");
        brew.close();
        brew.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        TorDaemonSupervisor s(m_env->root() + "/brew-base");
        s.setExtraSearchDirectories({folder, m_wrappers + "/real"});
        try {
            s.installTorViaHomebrew();
            QFAIL("brew failure not reported");
        } catch (const TorDaemonError &e) {
            QCOMPARE(e.kind(), TorDaemonError::Kind::homebrewInstallFailed);
            QCOMPARE(e.detail(), QString("exit 1"));
        }
        QFile(folder + "/ok").open(QIODevice::WriteOnly);
        QStringList output;
        const QString tor = s.installTorViaHomebrew({}, [&](const QString &chunk) { output << chunk; });
        QCOMPARE(tor, m_wrappers + "/real/tor");
        QVERIFY(output.join(QString()).contains("Pouring tor"));
        QVERIFY(logText().contains("Tor installed successfully at " + tor));
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        QTest::newRow("launch failed") << int(TorDaemonError::Kind::launchFailed) << "Failed to start Tor daemon: x"
                                       << "Tor servisi başlatılamadı: x";
        QTest::newRow("install failed") << int(TorDaemonError::Kind::homebrewInstallFailed)
                                        << "Homebrew Tor installation failed: x"
                                        << "Homebrew Tor kurulumu başarısız oldu: x";
        // On Linux the usual way to get tor is apt-get; Homebrew stays as the second way.
        QTest::newRow("no tor") << int(TorDaemonError::Kind::binaryNotFound)
                                << "Tor executable was not found. Install it with `sudo apt-get install tor` or with "
                                   "Homebrew (`brew install tor`)."
                                << "Tor çalıştırılabilir dosyası bulunamadı. `sudo apt-get install tor` ile ya da "
                                   "Homebrew ile kurun (`brew install tor`).";
        QTest::newRow("no brew") << int(TorDaemonError::Kind::homebrewNotFound)
                                 << "Homebrew (`brew`) was not found on this computer. Visit https://brew.sh to install "
                                    "it first, or install Tor with `sudo apt-get install tor`."
                                 << "Bu bilgisayarda Homebrew (`brew`) bulunamadı. Önce https://brew.sh adresinden "
                                    "Homebrew kurun ya da Tor'u `sudo apt-get install tor` ile kurun.";
    }

    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        const auto errorKind = TorDaemonError::Kind(kind);
        const TorDaemonError error = errorKind == TorDaemonError::Kind::launchFailed ? TorDaemonError::launchFailed("x")
            : errorKind == TorDaemonError::Kind::homebrewInstallFailed ? TorDaemonError::homebrewInstallFailed("x")
            : errorKind == TorDaemonError::Kind::binaryNotFound        ? TorDaemonError::binaryNotFound()
                                                                       : TorDaemonError::homebrewNotFound();
        QCOMPARE(error.kind(), errorKind);
        QCOMPARE(error.description(TaviLanguage::en), english);
        QCOMPARE(error.description(TaviLanguage::tr), turkish);
    }

    void cleanupTestCase() { m_env.reset(); }
};

QTEST_GUILESS_MAIN(TestTorDaemonSupervisor)
#include "tst_TorDaemonSupervisor.moc"
