#pragma once

#include <QObject>

#include <coroutine>

// One suspended coroutine that is resumed through a queued hop.
//
// A coroutine resumed from inside a signal handler runs the rest of its body, and of every
// coroutine awaiting it, while the signal's sender is still on the stack. When that code destroys
// the sender (a socket whose readyRead woke it, a timer, the object that owns them), the sender
// carries on in freed memory once the handler returns. So no object may be destroyed by a
// coroutine resumed from inside that object's own signal; the simplest way to keep the rule is to
// resume from the event loop, after the signal has returned.
//
// wake() may be called from any signal handler, as often as news comes: the waiting coroutine is
// resumed once, from the event loop of the waiter's thread. A hop still queued when the waiter is
// destroyed is dropped, so an owner that is going resumes its waiter itself with wakeNow() (from
// its destructor) and makes sure no further wait begins. Lives on one thread and is used there.
class TaviQueuedWaiter : public QObject
{
public:
    struct Awaiter
    {
        TaviQueuedWaiter *waiter;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->m_waiting = handle; }
        void await_resume() const noexcept {}
    };

    TaviQueuedWaiter() = default;
    TaviQueuedWaiter(const TaviQueuedWaiter &) = delete;
    TaviQueuedWaiter &operator=(const TaviQueuedWaiter &) = delete;

    // Suspends the awaiting coroutine until wake() or wakeNow(); one coroutine waits at a time.
    // Resumption says only that something may have changed: the caller looks again.
    Awaiter wait() { return Awaiter{this}; }
    bool isWaiting() const { return bool(m_waiting); }

    // Resumes the waiting coroutine (if any) from the event loop.
    void wake();
    // Resumes it at once, on this stack: only where no signal of an object the coroutine may
    // destroy is being delivered (a destructor, a call from the event loop).
    void wakeNow();

private:
    std::coroutine_handle<> m_waiting;
    bool m_hopQueued = false;
};
