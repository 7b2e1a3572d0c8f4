/*
 * Checks that notifications posted through the distributed notification center reach observers in
 * other processes and threads. To post from a separate process, the test binary relaunches itself
 * with --post, and main runs the post instead of the tests. Observers must be called on the main
 * thread, receive the optional object unchanged, and never fire for another name. Delivery is
 * asynchronous, so results are awaited with QTRY_COMPARE or a timed wait.
 */
#include "TaviKit/Platform/TaviDistributedNotificationCenter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstring>

// Run as a child with "--post <name> [object]": posts once and exits.
class TestTaviDistributedNotificationCenter : public QObject
{
    Q_OBJECT
    QString uniqueName(const char *what) const
    {
        // The process id keeps names unique per run, so two test runs at once cannot deliver to
        // each other.
        return QStringLiteral("com.brimstead.test.%1.%2").arg(what).arg(QCoreApplication::applicationPid());
    }

private Q_SLOTS:
    void signalFromAnotherProcessReachesObserver()
    {
        const QString name = uniqueName("crossprocess");
        QList<std::optional<QString>> seen;
        bool onMain = true;
        const auto token = TaviDistributedNotificationCenter::addObserver(name, [&](const std::optional<QString> &o) {
            onMain = onMain && QThread::currentThread() == qApp->thread();
            seen.append(o);
        });
        // An observer for a neighbouring name that also appends to seen, so any wrong delivery
        // changes the count of two.
        const auto other = TaviDistributedNotificationCenter::addObserver(name + ".other",
                                                                          [&](const std::optional<QString> &) {
                                                                              seen.append(QStringLiteral("wrong"));
                                                                          });

        QProcess child;
        // The first child posts without an object, which must arrive as an empty optional.
        child.start(QCoreApplication::applicationFilePath(), {"--post", name});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        child.start(QCoreApplication::applicationFilePath(), {"--post", name, "studio"});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);

        // Waits while spinning the event loop, because the notifications arrive after the children
        // have exited.
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0), std::optional<QString>());
        QCOMPARE(seen.at(1), std::optional<QString>(QStringLiteral("studio")));
        QVERIFY(onMain);
        TaviDistributedNotificationCenter::removeObserver(token);
        TaviDistributedNotificationCenter::removeObserver(other);
    }

    void postFromWorkerThreadRunsHandlerOnMainThreadLater()
    {
        const QString name = uniqueName("worker");
        int calls = 0;
        bool onMain = false;
        const auto token = TaviDistributedNotificationCenter::addObserver(name, [&](const std::optional<QString> &) {
            ++calls;
            onMain = QThread::currentThread() == qApp->thread();
        });
        // Posted from a worker thread, yet the handler must still run later on the main thread.
        QThread *worker = QThread::create([&] { TaviDistributedNotificationCenter::post(name); });
        worker->start();
        worker->wait();
        delete worker;
        QTRY_COMPARE(calls, 1);
        QVERIFY(onMain);

        // A removed observer is not called again.
        TaviDistributedNotificationCenter::removeObserver(token);
        TaviDistributedNotificationCenter::post(name);
        // Flushes and then waits so that a delivery to the removed observer would have time to
        // happen.
        TaviDistributedNotificationCenter::flush();
        QTest::qWait(200);
        QCOMPARE(calls, 1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Child mode needs at least a notification name and returns before any test runs.
    if (argc >= 3 && std::strcmp(argv[1], "--post") == 0) {
        std::optional<QString> object;
        if (argc >= 4)
            object = QString::fromLocal8Bit(argv[3]);
        TaviDistributedNotificationCenter::post(QString::fromLocal8Bit(argv[2]), object);
        // Flushes before returning so the post is not lost when the child exits right away.
        TaviDistributedNotificationCenter::flush();
        return 0;
    }
    TestTaviDistributedNotificationCenter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TaviDistributedNotificationCenter.moc"
