#pragma once

#include "QuillonApp/ViewModels/StudioCancellation.h"

#include <QDateTime>
#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <map>

// Time as the view model sees it: the current date, and sleeps on the continuous (monotonic)
// clock that a cancellation ends early. Every pause of the view model's tasks goes through it,
// so tests run them on virtual time (tests/support/StudioVirtualClock).
//
// A sleeper is always resumed exactly once: when its time is up, after its cancellation (from
// the event loop, never inside cancel()), or when the clock is destroyed; so no coroutine frame
// is left suspended on a clock. Main thread only.
class StudioClock : public QObject
{
    Q_OBJECT

public:
    explicit StudioClock(QObject *parent = nullptr);
    ~StudioClock() override;

    virtual QDateTime now() const = 0;

    // Suspends the caller for `duration`, or until `cancellation` is cancelled. true when the
    // whole time passed, false when the sleep ended early (cancelled, or the clock went away).
    // On a cancelled token it returns false at once; a duration of zero or less returns true at
    // once.
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, StudioCancellation cancellation = {});

    // Whole milliseconds of a duration in seconds (0.9 → 900 ms).
    static std::chrono::milliseconds fromSeconds(double seconds);

    // Sleeps not yet resumed.
    int pendingSleeps() const { return int(m_sleepers.size()); }

protected:
    // Arms the wake-up of sleep `id`, due after `duration`; when it is due the clock calls
    // wakeUp(id).
    virtual void armWakeUp(quint64 id, std::chrono::milliseconds duration) = 0;
    // Drops the wake-up of `id` (a sleep that ended early).
    virtual void disarmWakeUp(quint64 id) = 0;
    // Resumes sleep `id` (true: its time is up) on the calling stack. Unknown ids are ignored.
    void wakeUp(quint64 id);
    // Resumes every sleep with false and refuses new ones. A derived clock calls it first in its
    // destructor, while its wake-ups can still be disarmed.
    void endAllSleeps();

private:
    struct Sleeper
    {
        std::coroutine_handle<> handle;
        StudioCancellation cancellation;
        quint64 wakeUpKey = 0;
        bool *result = nullptr;
    };
    struct SleepAwaiter;

    void beginSleep(std::coroutine_handle<> handle, std::chrono::milliseconds duration,
                    const StudioCancellation &cancellation, bool *result);
    // Ends sleep `id` early: its wake-up disarmed, resumed with false.
    void cancelSleep(quint64 id);
    void resumeSleeper(quint64 id, bool elapsed);

    std::map<quint64, Sleeper> m_sleepers;
    quint64 m_nextSleep = 1;
    bool m_ending = false;
};
