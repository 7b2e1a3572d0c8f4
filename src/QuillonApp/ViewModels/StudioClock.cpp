/*
 * Turns a sleep into a coroutine suspension that m_sleepers tracks by id. The awaiter either
 * finishes at once or hands its handle to beginSleep, which hooks the cancellation and asks the
 * derived clock to arm a wake-up. Whatever ends the sleep first goes through resumeSleeper:
 * wakeUp, a queued cancelSleep, endAllSleeps or the destructor. resumeSleeper erases the entry
 * before resuming, so anything that arrives later for the same id finds nothing.
 */
#include "QuillonApp/ViewModels/StudioClock.h"

#include <QMetaObject>
#include <QPointer>

#include <cmath>

struct StudioClock::SleepAwaiter
{
    StudioClock *clock;
    std::chrono::milliseconds duration;
    StudioCancellation cancellation;
    bool result = false;

    // A cancelled token or an ending clock is checked before the duration. So sleep(0) on a
    // cancelled token gives false, not true.
    bool await_ready()
    {
        if (cancellation.isCancelled() || clock->m_ending) {
            result = false;
            return true;
        }
        if (duration <= std::chrono::milliseconds::zero()) {
            result = true;
            return true;
        }
        return false;
    }
    void await_suspend(std::coroutine_handle<> handle) { clock->beginSleep(handle, duration, cancellation, &result); }
    bool await_resume() const { return result; }
};

StudioClock::StudioClock(QObject *parent) : QObject(parent) {}

StudioClock::~StudioClock()
{
    // A derived clock has ended its sleeps already; this covers one that did not.
    m_ending = true;
    // Each pass erases the first entry, so the loop ends. Nothing is disarmed here, because the
    // derived clock's overrides can no longer be called from the base destructor.
    while (!m_sleepers.empty())
        resumeSleeper(m_sleepers.begin()->first, false);
}

QCoro::Task<bool> StudioClock::sleep(std::chrono::milliseconds duration, StudioCancellation cancellation)
{
    // Named: GCC 12 mishandles temporaries inside co_await.
    SleepAwaiter awaiter{this, duration, std::move(cancellation)};
    co_return co_await awaiter;
}

std::chrono::milliseconds StudioClock::fromSeconds(double seconds)
{
    // The negated test also sends NaN to zero. For example, 2.5 s gives 2500 ms, and 0.0004 s
    // rounds to 0 ms.
    if (!(seconds > 0))
        return std::chrono::milliseconds::zero();
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

void StudioClock::beginSleep(std::coroutine_handle<> handle, std::chrono::milliseconds duration,
                             const StudioCancellation &cancellation, bool *result)
{
    // Ids start at 1 and only grow. A cancellation still queued for a finished sleep therefore
    // never matches a newer one.
    const quint64 id = m_nextSleep++;
    Sleeper sleeper{handle, cancellation, 0, result};
    // Cancelling resumes the sleeper from the event loop, after the canceller has returned.
    const QPointer<StudioClock> self(this);
    // The QPointer drops the cancel if the clock is destroyed before the callback or the queued
    // call runs.
    sleeper.wakeUpKey = cancellation.addWakeUp([self, id] {
        if (self)
            QMetaObject::invokeMethod(self, [self, id] { self->cancelSleep(id); }, Qt::QueuedConnection);
    });
    // The entry is inserted before the wake-up is armed, so any wake-up the derived clock delivers
    // finds it.
    m_sleepers.emplace(id, sleeper);
    armWakeUp(id, duration);
}

void StudioClock::wakeUp(quint64 id)
{
    resumeSleeper(id, true);
}

void StudioClock::cancelSleep(quint64 id)
{
    // A queued cancel that arrives after the sleep has already ended is ignored.
    if (!m_sleepers.contains(id))
        return;
    disarmWakeUp(id);
    resumeSleeper(id, false);
}

void StudioClock::resumeSleeper(quint64 id, bool elapsed)
{
    const auto found = m_sleepers.find(id);
    if (found == m_sleepers.end())
        return;
    // The sleeper is copied and erased before resuming, so anything the resumed coroutine does for
    // this id finds no entry.
    const Sleeper sleeper = found->second;
    m_sleepers.erase(found);
    // The result is written before resume(), so await_resume reads the final value.
    sleeper.cancellation.removeWakeUp(sleeper.wakeUpKey);
    *sleeper.result = elapsed;
    sleeper.handle.resume();
}

void StudioClock::endAllSleeps()
{
    m_ending = true;
    // Unlike the destructor, cancelSleep also disarms each wake-up while the derived clock still
    // exists.
    while (!m_sleepers.empty())
        cancelSleep(m_sleepers.begin()->first);
}
