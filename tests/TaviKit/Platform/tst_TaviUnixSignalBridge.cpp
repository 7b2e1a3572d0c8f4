/*
 * Tests TaviUnixSignalBridge from inside this process and, when started with --signal-child,
 * serves as a small program that quits on the bridge's signals. The in-process tests raise or send
 * SIGTERM, SIGINT and SIGHUP to this process and watch the bridge's received signal through
 * QSignalSpy. They check the delivery thread, the order of a burst, the return of earlier
 * sigaction handlers, respect for an inherited SIG_IGN, the one-active-bridge rule and the result
 * of a failed sigaction. ScopedAction and currentAction set and read actions with sigaction
 * directly, so handlers can be compared before and after a bridge lives. The last test starts this
 * executable again as a child with chosen dispositions, signals it once it prints its ready line,
 * and compares its exact output and exit code.
 */
#include "TaviKit/Platform/TaviUnixSignalBridge.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <array>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

// The child mode of this executable: a program that quits on the signals, runs its
// teardown after the event loop and exits 0.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TaviUnixSignalBridge bridge;
    // A refused bridge exits with 2, so the parent's exit-code check fails. The reason goes to
    // stderr because the parent compares stdout byte for byte.
    if (!bridge.isActive()) {
        std::fprintf(stderr, "bridge: %s\n", qPrintable(bridge.errorString()));
        return 2;
    }
    // The printed line names the signal, and the parent matches that text. exit(0) makes exec
    // return 0, which becomes the process's exit code.
    QObject::connect(&bridge, &TaviUnixSignalBridge::received, &app, [&](int number) {
        std::printf("quit on %s\n", qPrintable(TaviUnixSignalBridge::signalName(number)));
        app.exit(0);
    });
    QStringList ignored;
    for (int number : bridge.inheritedIgnoredSignals())
        ignored << TaviUnixSignalBridge::signalName(number);
    // The ready line tells the parent it may start sending signals. fflush pushes it out at once,
    // because stdout to a pipe is block-buffered.
    std::printf("ready, ignoring [%s]\n", qPrintable(ignored.join(QLatin1Char(','))));
    std::fflush(stdout);
    const int status = app.exec();
    // Printed after exec returns, this line shows the parent that the program ended through its
    // event loop and was not killed by the signal.
    std::printf("teardown ran\n");
    return status;
}

// Counts calls of customHandler, so a test can tell whether a signal reached the earlier handler
// or the bridge.
int g_customHandlerCalls = 0;
void customHandler(int) { ++g_customHandlerCalls; }

// Passing a null new action makes sigaction only report the present one. The zeroed struct is what
// is returned if the call fails.
struct sigaction currentAction(int number)
{
    struct sigaction action = {};
    ::sigaction(number, nullptr, &action);
    return action;
}

// Sets a signal's action for the scope and puts the earlier one back after it.
class ScopedAction
{
public:
    // Installs handler with an empty mask and no flags, and keeps the action it replaces in
    // m_saved for the destructor.
    ScopedAction(int number, void (*handler)(int)) : m_number(number)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, &m_saved);
    }
    // In the tests that use it, this object is declared before the bridge, so it is destroyed
    // after the bridge has put back its own actions.
    ~ScopedAction() { ::sigaction(m_number, &m_saved, nullptr); }

private:
    int m_number;
    struct sigaction m_saved = {};
};

// Collects the first argument of each recorded emission, which is the signal number, in arrival
// order.
QList<int> numbers(const QSignalSpy &spy)
{
    QList<int> result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toInt();
    return result;
}

} // namespace

class tst_TaviUnixSignalBridge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The first three rows raise each quit signal on the test thread. The last row sends SIGTERM
    // with kill from a separate thread, so the process-directed signal may be handled on any
    // thread.
    void signalArrivesOnTheBridgeThread_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("fromOtherThread");
        QTest::newRow("SIGTERM raised") << int(SIGTERM) << false;
        QTest::newRow("SIGINT raised") << int(SIGINT) << false;
        QTest::newRow("SIGHUP raised") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM sent from another thread") << int(SIGTERM) << true;
    }
    void signalArrivesOnTheBridgeThread()
    {
        QFETCH(int, number);
        QFETCH(bool, fromOtherThread);
        TaviUnixSignalBridge bridge;
        QVERIFY2(bridge.isActive(), qPrintable(bridge.errorString()));
        // A default-built bridge with nothing ignored catches exactly quitSignals, in the same
        // order.
        QCOMPARE(bridge.caughtSignals(), TaviUnixSignalBridge::quitSignals());
        QThread *deliveredOn = nullptr;
        // The slot has this as its context and both objects live on the test thread, so the
        // connection is direct. The recorded thread is therefore the one the bridge emitted on.
        connect(&bridge, &TaviUnixSignalBridge::received, this, [&] { deliveredOn = QThread::currentThread(); });
        QSignalSpy spy(&bridge, &TaviUnixSignalBridge::received);

        // join waits for kill to return but not for the bridge to report the signal, so the check
        // below polls.
        if (fromOtherThread)
            std::thread([number] { ::kill(::getpid(), number); }).join();
        else
            QCOMPARE(::raise(number), 0);

        // QTRY_COMPARE keeps running the event loop until the count matches or the timeout passes,
        // so an emission the bridge makes later is still counted.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), number);
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    // i % 3 walks the three entries of quitSignals in turn, so each kind is raised 20 times. Every
    // raise must give its own emission in the same order, so none may be merged or dropped.
    void burstArrivesWholeAndInOrder()
    {
        TaviUnixSignalBridge bridge;
        QVERIFY(bridge.isActive());
        QSignalSpy spy(&bridge, &TaviUnixSignalBridge::received);
        QList<int> sent;
        for (int i = 0; i < 60; ++i) {
            const int number = TaviUnixSignalBridge::quitSignals().at(i % 3);
            QCOMPARE(::raise(number), 0);
            sent << number;
        }
        QTRY_COMPARE(spy.count(), sent.size());
        QCOMPARE(numbers(spy), sent);
    }

    void destroyingPutsBackThePreviousActions()
    {
        // SIGHUP gets a custom handler before the bridge exists. While the bridge lives, SIGHUP
        // must reach the bridge and not that handler. Once the bridge is gone, both SIGHUP's
        // handler and SIGTERM's earlier action must be back.
        ScopedAction custom(SIGHUP, customHandler);
        const auto before = currentAction(SIGTERM).sa_handler;
        g_customHandlerCalls = 0;
        {
            TaviUnixSignalBridge bridge;
            QVERIFY(bridge.isActive());
            QSignalSpy spy(&bridge, &TaviUnixSignalBridge::received);
            QCOMPARE(::raise(SIGHUP), 0);
            QTRY_COMPARE(spy.count(), 1);
            QCOMPARE(g_customHandlerCalls, 0);
        }
        QVERIFY(currentAction(SIGHUP).sa_handler == &customHandler);
        QVERIFY(currentAction(SIGTERM).sa_handler == before);
        // POSIX raise does not return until the handler has run, so the counter can be read
        // without waiting.
        QCOMPARE(::raise(SIGHUP), 0);
        QCOMPARE(g_customHandlerCalls, 1);
    }

    // A program started under nohup keeps ignoring the hang-up.
    void ignoredSignalStaysIgnored()
    {
        // SIGHUP is ignored before the bridge is built, as nohup would leave it. The bridge must
        // then leave it out of caughtSignals, report it in inheritedIgnoredSignals and keep it
        // ignored.
        ScopedAction ignored(SIGHUP, SIG_IGN);
        TaviUnixSignalBridge bridge;
        QVERIFY(bridge.isActive());
        QCOMPARE(bridge.caughtSignals(), (QList<int>{SIGTERM, SIGINT}));
        QCOMPARE(bridge.inheritedIgnoredSignals(), QList<int>{SIGHUP});
        QVERIFY(currentAction(SIGHUP).sa_handler == SIG_IGN);
        QSignalSpy spy(&bridge, &TaviUnixSignalBridge::received);
        // The ignored SIGHUP is dropped. The single emission and the list check show that only
        // SIGINT reached the bridge.
        QCOMPARE(::raise(SIGHUP), 0);
        QCOMPARE(::raise(SIGINT), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(numbers(spy), QList<int>{SIGINT});
    }

    void oneBridgeAtATime()
    {
        auto first = std::make_unique<TaviUnixSignalBridge>();
        QVERIFY(first->isActive());
        const auto installed = currentAction(SIGTERM).sa_handler;
        {
            // A second bridge built while the first is active must refuse: it is inactive, shows
            // the fixed message, catches nothing, and its destructor must not touch the first
            // bridge's handlers.
            TaviUnixSignalBridge second;
            QVERIFY(!second.isActive());
            QCOMPARE(second.errorString(), QStringLiteral("another signal bridge is active in this process"));
            QVERIFY(second.caughtSignals().isEmpty());
        }
        // The refused bridge left the first one's handlers alone.
        QVERIFY(currentAction(SIGTERM).sa_handler == installed);
        QSignalSpy spy(first.get(), &TaviUnixSignalBridge::received);
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(spy.count(), 1);
        // Destroying the first bridge frees the one-active slot, which lets the third bridge
        // become active.
        first.reset();
        TaviUnixSignalBridge third;
        QVERIFY(third.isActive());
    }

    void invalidSignalInstallsNothing()
    {
        const auto before = currentAction(SIGTERM).sa_handler;
        // SIGKILL's action cannot be changed, so sigaction fails for it. The bridge must report
        // the failure with a "sigaction: " prefix and leave SIGTERM's action as it was before.
        TaviUnixSignalBridge bridge({SIGTERM, SIGKILL});
        QVERIFY(!bridge.isActive());
        QVERIFY2(bridge.errorString().startsWith(QStringLiteral("sigaction: ")), qPrintable(bridge.errorString()));
        QVERIFY(currentAction(SIGTERM).sa_handler == before);
        // The failed bridge must not keep the one-active slot, so a later bridge still becomes
        // active.
        TaviUnixSignalBridge next;
        QVERIFY(next.isActive());
    }

    void childProcessRunsItsTeardown_data()
    {
        // Each row gives the signals ignored at the child's start, the signals sent in order and
        // the exact stdout expected. In the nohup row SIGHUP is sent first but ignored, so SIGTERM
        // is the signal that quits.
        QTest::addColumn<QList<int>>("ignoredAtStart");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QByteArray>("output");
        const QList<int> none;
        QTest::newRow("SIGTERM") << none << QList<int>{SIGTERM} << QByteArray("ready, ignoring []\nquit on SIGTERM\nteardown ran\n");
        QTest::newRow("SIGINT") << none << QList<int>{SIGINT} << QByteArray("ready, ignoring []\nquit on SIGINT\nteardown ran\n");
        QTest::newRow("SIGHUP") << none << QList<int>{SIGHUP} << QByteArray("ready, ignoring []\nquit on SIGHUP\nteardown ran\n");
        QTest::newRow("under nohup") << QList<int>{SIGHUP} << QList<int>{SIGHUP, SIGTERM}
                                     << QByteArray("ready, ignoring [SIGHUP]\nquit on SIGTERM\nteardown ran\n");
    }
    void childProcessRunsItsTeardown()
    {
        QFETCH(QList<int>, ignoredAtStart);
        QFETCH(QList<int>, sent);
        QFETCH(QByteArray, output);
        QProcess child;
        // The child starts from default actions whatever this process inherited, then
        // ignores what the row asks for, as nohup would.
        // (Worked out before the fork: the modifier runs in the forked child, where only
        // async-signal-safe calls belong.)
        struct Disposition
        {
            int number;
            void (*action)(int);
        };
        // SIG_IGN is chosen for signals in the row's list and SIG_DFL for the rest, so the
        // modifier only walks a fixed array and calls signal.
        std::array<Disposition, 3> dispositions{};
        for (int i = 0; i < 3; ++i) {
            const int number = TaviUnixSignalBridge::quitSignals().at(i);
            dispositions[i] = {number, ignoredAtStart.contains(number) ? SIG_IGN : SIG_DFL};
        }
        // The lambda captures the array by value, so it holds no reference into this stack frame
        // when it runs in the forked child.
        child.setChildProcessModifier([dispositions] {
            for (const Disposition &d : dispositions)
                ::signal(d.number, d.action);
        });
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--signal-child")});
        QVERIFY(child.waitForStarted());
        // The first full line is the ready line. A signal sent before it could reach the child
        // before its bridge exists, and the default action would end the child.
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 60000);
        for (int number : sent)
            QCOMPARE(::kill(pid_t(child.processId()), number), 0);
        QVERIFY(child.waitForFinished(60000));
        // A normal exit with code 0, together with the teardown line, shows the child quit through
        // its event loop and did not die from the signal.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), output);
    }
};

int main(int argc, char **argv)
{
    // The child branch returns before this function's QCoreApplication is built, because runChild
    // creates its own.
    if (argc > 1 && qstrcmp(argv[1], "--signal-child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_TaviUnixSignalBridge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TaviUnixSignalBridge.moc"
