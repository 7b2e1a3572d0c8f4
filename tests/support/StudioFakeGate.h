#pragma once

#include <coroutine>
#include <exception>
#include <vector>

// A door that a fake's call waits at until the test opens it: a call "in flight". open()
// resumes the waiting calls at once, in the order they came; fail() does the same but makes each
// of them (and any later one) throw `error`; destroying a closed gate opens it, so no caller
// stays suspended. Main thread only.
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
    void fail(std::exception_ptr error);

    struct Awaiter
    {
        StudioFakeGate *gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.push_back(handle); }
        void await_resume() const
        {
            if (gate->m_failure)
                std::rethrow_exception(gate->m_failure);
        }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    bool m_open = false;
    std::exception_ptr m_failure;
    std::vector<std::coroutine_handle<>> m_waiting;
};
