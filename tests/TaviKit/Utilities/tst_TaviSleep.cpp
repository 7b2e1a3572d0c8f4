// Pauses on the event loop: measured against their own deadline, never shorter; a cancellation
// ends one early.
#include "TaviKit/Utilities/TaviSleep.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Pause
{
    std::chrono::milliseconds duration;
    QElapsedTimer clock;
    std::chrono::nanoseconds slept{0};
    bool whole = false;
    bool done = false;
};

QCoro::Task<> sleepThrough(Pause &pause)
{
    pause.clock.start();
    pause.whole = co_await taviSleep(pause.duration);
    pause.slept = std::chrono::nanoseconds(pause.clock.nsecsElapsed());
    pause.done = true;
}

} // namespace

class TestTaviSleep : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A timer of the coarse kind may fire up to 5 % early (about one pause in three of a second
    // or more): a dozen pauses side by side, each measured against its own length.
    void pausesAreNeverShort()
    {
        std::vector<Pause> pauses(12);
        std::vector<QCoro::Task<>> running;
        for (size_t i = 0; i < pauses.size(); ++i) {
            pauses[i].duration = 1000ms + 100ms * int(i);
            running.push_back(sleepThrough(pauses[i]));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(pauses.begin(), pauses.end(), [](const Pause &p) { return p.done; }), 60000);
        for (const Pause &pause : pauses) {
            QVERIFY(pause.whole);
            QVERIFY2(pause.slept >= pause.duration, qPrintable(QStringLiteral("%1 ms slept for a pause of %2 ms")
                                                                   .arg(double(pause.slept.count()) / 1e6)
                                                                   .arg(pause.duration.count())));
        }
    }

    void cancellationEndsAPause()
    {
        TaviCancellation cancellation;
        QTimer::singleShot(50ms, [&cancellation] { cancellation.cancel(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!taviWaitFor(taviSleep(std::chrono::hours(1), cancellation)));
        QVERIFY(clock.elapsed() < 30000);
        // Cancelled already, or nothing to wait: at once.
        QVERIFY(!taviWaitFor(taviSleep(10s, cancellation)));
        QVERIFY(taviWaitFor(taviSleep(0ms)));
    }
};

QTEST_GUILESS_MAIN(TestTaviSleep)
#include "tst_TaviSleep.moc"
