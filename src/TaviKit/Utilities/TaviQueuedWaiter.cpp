/*
 * wake queues at most one hop while a coroutine waits; wakeNow takes the handle before resuming
 * it, so the resumed coroutine may wait again.
 */
#include "TaviKit/Utilities/TaviQueuedWaiter.h"

#include <utility>

void TaviQueuedWaiter::wake()
{
    if (!m_waiting || m_hopQueued)
        return;
    m_hopQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_hopQueued = false;
            wakeNow();
        },
        Qt::QueuedConnection);
}

void TaviQueuedWaiter::wakeNow()
{
    if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, nullptr))
        waiting.resume();
}
