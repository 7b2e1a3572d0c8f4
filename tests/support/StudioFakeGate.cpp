#include "StudioFakeGate.h"

#include <utility>

StudioFakeGate::~StudioFakeGate()
{
    open();
}

void StudioFakeGate::open()
{
    m_open = true;
    // A resumed call may wait at another gate; take the list first.
    const std::vector<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
    for (const std::coroutine_handle<> handle : waiting)
        handle.resume();
}

void StudioFakeGate::fail(std::exception_ptr error)
{
    if (m_open)
        return;
    m_failure = std::move(error);
    open();
}
