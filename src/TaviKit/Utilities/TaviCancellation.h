#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// The cancel request of one task: copies share one state, and once cancelled it stays
// cancelled. Whoever waits on the task's behalf (a sleep, a network request) registers a
// wake-up that cancel() runs, so the wait ends early. One thread: the one the task runs on.
class TaviCancellation
{
public:
    // A fresh token, not cancelled.
    TaviCancellation();

    bool isCancelled() const;
    // Marks the token cancelled and runs the wake-ups registered below (each once). Safe to call
    // more than once.
    void cancel() const;

    // A wake-up run at cancel(); none is run when the token is already cancelled. Returns a key
    // for removeWakeUp() (0 when the token is already cancelled).
    quint64 addWakeUp(std::function<void()> wakeUp) const;
    void removeWakeUp(quint64 key) const;

    // The same shared state.
    bool operator==(const TaviCancellation &other) const { return m_state == other.m_state; }

private:
    struct State;
    std::shared_ptr<State> m_state;
};
