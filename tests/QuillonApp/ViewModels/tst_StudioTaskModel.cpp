// The task model of the Studio view model: the clock's sleeps (virtual and real), cancellation,
// and the StudioTask checks every coroutine of the view model makes after each await.
#include "StudioViewModelFixture.h"
#include "StudioViewModelProbe.h"
#include "StudioVirtualClock.h"

#include "QuillonApp/ViewModels/StudioSystemClock.h"
#include "QuillonApp/ViewModels/TorStudioTab.h"

#include <QCoroTask>
#include <QTest>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Sleeps and appends `name` and whether the whole time passed.
QCoro::Task<> sleeper(StudioClock &clock, std::chrono::milliseconds duration, StudioCancellation cancellation,
                      QString name, std::shared_ptr<QStringList> log)
{
    const bool elapsed = co_await clock.sleep(duration, cancellation);
    log->append(name + (elapsed ? QStringLiteral(":done") : QStringLiteral(":early")));
}

// Sleeps twice in a row; the second sleep begins when the first ends.
QCoro::Task<> twoSleeps(StudioClock &clock, std::shared_ptr<QStringList> log)
{
    co_await clock.sleep(1000ms);
    log->append(QStringLiteral("first"));
    co_await clock.sleep(500ms);
    log->append(QStringLiteral("second"));
}

// What a view-model coroutine does: sleep, then check the task before writing.
QCoro::Task<> guarded(StudioTask task, double seconds, std::shared_ptr<QStringList> log)
{
    const bool elapsed = co_await task.sleep(seconds);
    log->append(QStringLiteral("%1 %2").arg(elapsed ? "slept" : "woken", task.stale() ? "stale" : "current"));
}

} // namespace

class TestStudioTaskModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("valid");
        QTest::newRow("circuitMap") << "circuitMap" << true;
        QTest::newRow("streamsTraffic") << "streamsTraffic" << true;
        QTest::newRow("leakShield") << "leakShield" << true;
        QTest::newRow("bridgesLogs") << "bridgesLogs" << true;
        QTest::newRow("other case") << "CircuitMap" << false;
        QTest::newRow("blank around") << " leakShield" << false;
        QTest::newRow("empty") << "" << false;
    }
    void tabRawValues()
    {
        QFETCH(QString, raw);
        QFETCH(bool, valid);
        const std::optional<TorStudioTab> tab = TorStudioTab::fromRaw(raw);
        QCOMPARE(tab.has_value(), valid);
        if (tab)
            QCOMPARE(tab->toRaw(), raw);
    }

    void tabCasesInOrder()
    {
        QStringList raws;
        for (const TorStudioTab tab : TorStudioTab::allCases())
            raws << tab.toRaw();
        QCOMPARE(raws, QStringList({"circuitMap", "streamsTraffic", "leakShield", "bridgesLogs"}));
        QCOMPARE(TorStudioTab().toRaw(), QString("circuitMap"));
    }

    void virtualSleepsResumeInDueOrder()
    {
        StudioVirtualClock clock;
        auto log = std::make_shared<QStringList>();
        const QDateTime start = clock.now();
        sleeper(clock, 3000ms, {}, "c", log);
        sleeper(clock, 1000ms, {}, "a", log);
        sleeper(clock, 1000ms, {}, "b", log); // same due time: after a, which began first
        twoSleeps(clock, log);
        QCOMPARE(clock.pendingSleeps(), 4);
        QCOMPARE(clock.nextWakeUp(), std::optional<std::chrono::milliseconds>(1000ms));

        clock.advance(999ms);
        QVERIFY(log->isEmpty());
        clock.advance(1ms);
        QCOMPARE(*log, QStringList({"a:done", "b:done", "first"}));
        // The second sleep began at 1 s and falls due within the next advance, before c.
        clock.advance(2000ms);
        QCOMPARE(*log, QStringList({"a:done", "b:done", "first", "second", "c:done"}));
        QCOMPARE(clock.now(), start.addSecs(3));
        QCOMPARE(clock.pendingSleeps(), 0);
    }

    void zeroAndCancelledSleepsReturnAtOnce()
    {
        StudioVirtualClock clock;
        auto log = std::make_shared<QStringList>();
        sleeper(clock, 0ms, {}, "zero", log);
        StudioCancellation cancelled;
        cancelled.cancel();
        sleeper(clock, 1000ms, cancelled, "cancelled", log);
        QCOMPARE(*log, QStringList({"zero:done", "cancelled:early"}));
        QCOMPARE(clock.pendingSleeps(), 0);
    }

    // A cancelled sleep resumes from the event loop, after the canceller returned.
    void cancellationEndsASleepEarly()
    {
        StudioVirtualClock clock;
        auto log = std::make_shared<QStringList>();
        StudioCancellation token;
        sleeper(clock, 3600ms, token, "toast", log);
        sleeper(clock, 3600ms, {}, "other", log);
        token.cancel();
        QVERIFY(log->isEmpty());
        StudioViewModelFixture::processEvents();
        QCOMPARE(*log, QStringList({"toast:early"}));
        QCOMPARE(clock.pendingSleeps(), 1);
        token.cancel(); // twice is harmless
        clock.advance(3600ms);
        QCOMPARE(*log, QStringList({"toast:early", "other:done"}));
    }

    void destroyedClockEndsItsSleeps()
    {
        auto clock = std::make_unique<StudioVirtualClock>();
        auto log = std::make_shared<QStringList>();
        StudioCancellation token;
        sleeper(*clock, 1000ms, token, "a", log);
        sleeper(*clock, 2000ms, {}, "b", log);
        clock.reset();
        QCOMPARE(*log, QStringList({"a:early", "b:early"}));
        token.cancel(); // no clock left to tell
        StudioViewModelFixture::processEvents();
        QCOMPARE(log->size(), 2);
    }

    void systemClockSleepsAndWakesEarly()
    {
        StudioSystemClock clock;
        auto log = std::make_shared<QStringList>();
        sleeper(clock, 20ms, {}, "short", log);
        QTRY_COMPARE_WITH_TIMEOUT(*log, QStringList({"short:done"}), 60000);

        StudioCancellation token;
        sleeper(clock, std::chrono::hours(1), token, "long", log);
        QCOMPARE(clock.pendingSleeps(), 1);
        token.cancel();
        QTRY_COMPARE_WITH_TIMEOUT(*log, QStringList({"short:done", "long:early"}), 60000);
        QCOMPARE(clock.pendingSleeps(), 0);
        QVERIFY(qAbs(clock.now().secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }

    void fromSecondsRoundsToMilliseconds()
    {
        QCOMPARE(StudioClock::fromSeconds(0.9), 900ms);
        QCOMPARE(StudioClock::fromSeconds(3.6), 3600ms);
        QCOMPARE(StudioClock::fromSeconds(0.25), 250ms);
        QCOMPARE(StudioClock::fromSeconds(-1), 0ms);
        QCOMPARE(StudioClock::fromSeconds(qQNaN()), 0ms);
    }

    // A connection task goes stale when the generation moves on; a detached one does not.
    void connectionGenerationMakesTasksStale()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        auto log = std::make_shared<QStringList>();
        const StudioTask connection = StudioViewModelProbe::connectionTask(vm);
        const StudioTask detached = StudioViewModelProbe::detachedTask(vm);
        QCOMPARE(connection.connectionGeneration(), std::optional<quint64>(vm.connectionGeneration()));
        QVERIFY(!detached.connectionGeneration());
        guarded(connection, 0.9, log);
        guarded(detached, 0.9, log);

        f.advance(0.5);
        StudioViewModelProbe::advanceConnectionGeneration(vm);
        QVERIFY(connection.stale());
        QVERIFY(!detached.stale());
        f.advance(0.4);
        QCOMPARE(*log, QStringList({"slept stale", "slept current"}));

        // A stale task does not sleep at all.
        guarded(connection, 5, log);
        QCOMPARE(log->last(), QString("woken stale"));
    }

    void cancelledTaskWakesEarlyAndIsStale()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        auto log = std::make_shared<QStringList>();
        StudioCancellation polling;
        guarded(StudioViewModelProbe::connectionTask(vm, polling), 1.5, log);
        polling.cancel();
        f.processEvents();
        QCOMPARE(*log, QStringList({"woken stale"}));
    }

    // A task that outlives the view model finds it gone and touches nothing: its sleep ends with
    // the view model.
    void taskOutlivingTheViewModelIsStale()
    {
        StudioViewModelFixture f;
        f.make();
        auto log = std::make_shared<QStringList>();
        guarded(StudioViewModelProbe::detachedTask(f.vm()), 2, log);
        f.viewModel.reset();
        f.processEvents();
        QCOMPARE(*log, QStringList({"woken stale"}));
        QCOMPARE(f.clock.pendingSleeps(), 0);
    }

    // Every task holds a share of the view model's count while its coroutine runs; ending them
    // wakes every sleep at once, also of a task with a cancellation of its own, and leaves each
    // one stale.
    void runningTasksAreCountedAndEnded()
    {
        StudioViewModelFixture f;
        TorStudioViewModel &vm = f.make();
        f.processEvents();
        QCOMPARE(vm.runningTasks(), 0);
        auto log = std::make_shared<QStringList>();
        StudioCancellation own;
        guarded(StudioViewModelProbe::connectionTask(vm, own), 5, log);
        guarded(StudioViewModelProbe::detachedTask(vm), 5, log);
        QCOMPARE(vm.runningTasks(), 2);
        f.advance(1);
        QCOMPARE(vm.runningTasks(), 2);
        vm.shutdownSynchronously();
        QCOMPARE(*log, QStringList({"woken stale", "woken stale"}));
        QCOMPARE(vm.runningTasks(), 0);
        QCOMPARE(f.clock.pendingSleeps(), 0);
        // Made after the end: stale at once.
        QVERIFY(StudioViewModelProbe::detachedTask(vm).stale());
    }
};

QTEST_GUILESS_MAIN(TestStudioTaskModel)
#include "tst_StudioTaskModel.moc"
