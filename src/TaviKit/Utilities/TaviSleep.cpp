#include "TaviKit/Utilities/TaviSleep.h"

#include "TaviKit/Utilities/TaviLaterDeleter.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

QCoro::Task<bool> taviSleep(std::chrono::milliseconds duration, TaviCancellation cancellation)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    // A QTimer counts in int milliseconds: longer sleeps are taken in pieces. A pause of more
    // than a century is a century (the clock counts nanoseconds in 64 bits).
    constexpr milliseconds longestPiece{std::numeric_limits<int>::max()};
    constexpr milliseconds longestPause = std::chrono::hours(24 * 365 * 100);
    const Clock::time_point deadline = Clock::now() + std::min(duration, longestPause);
    bool cancelled = cancellation.isCancelled();
    // Resumed from the timer's own signal, the sleeper must not delete it there.
    const std::unique_ptr<QTimer, TaviLaterDeleter> timer(new QTimer);
    // A coarse timer may fire up to 5 % early; a precise one may still end a hair short, so the
    // rest is waited out against the steady clock.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    const quint64 wakeUp = cancellation.addWakeUp([&timer, &cancelled] {
        cancelled = true;
        timer->start(0);
    });
    while (!cancelled) {
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            break;
        timer->start(std::min(std::chrono::ceil<milliseconds>(left), longestPiece));
        co_await qCoro(timer.get()).waitForTimeout();
    }
    cancellation.removeWakeUp(wakeUp);
    co_return !cancelled;
}
