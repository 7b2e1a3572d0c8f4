#include "TaviKit/Utilities/TaviSleep.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <limits>

QCoro::Task<bool> taviSleep(std::chrono::milliseconds duration, TaviCancellation cancellation)
{
    using std::chrono::milliseconds;
    // A QTimer counts in int milliseconds: longer sleeps are taken in pieces.
    constexpr milliseconds longestPiece{std::numeric_limits<int>::max()};
    bool cancelled = cancellation.isCancelled();
    QTimer timer;
    timer.setSingleShot(true);
    const quint64 wakeUp = cancellation.addWakeUp([&timer, &cancelled] {
        cancelled = true;
        timer.start(0);
    });
    for (milliseconds left = duration; !cancelled && left > milliseconds::zero();) {
        const milliseconds piece = std::min(left, longestPiece);
        left -= piece;
        timer.start(piece);
        co_await qCoro(timer).waitForTimeout();
    }
    cancellation.removeWakeUp(wakeUp);
    co_return !cancelled;
}
