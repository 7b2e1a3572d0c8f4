#pragma once

#include <coroutine>
#include <vector>

// A door that a fake's call waits at until the test opens it: a call "in flight". open()
// resumes the waiting calls at once, in the order they came; destroying a closed gate opens it,
// so no caller stays suspended. Main thread only.
class StudioFakeGate
{
public:
    StudioFakeGate() = default;
    ~StudioFakeGate();
    StudioFakeGate(const StudioFakeGate &) = delete;
    StudioFakeGate &operator=(const StudioFakeGate &) = delete;

    bool isOpen() const { return m_open; }
    int waitingCount() const { return int(m_waiting.size()); }
    void open();

    struct Awaiter
    {
        StudioFakeGate *gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};
