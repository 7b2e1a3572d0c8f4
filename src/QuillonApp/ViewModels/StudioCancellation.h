#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// The cancel request of one task of the view model: copies share one state, and once cancelled
// it stays cancelled. A sleep on the StudioClock given this token ends early when it is
// cancelled. Main thread only.
class StudioCancellation
{
public:
    // A fresh token, not cancelled.
    StudioCancellation();

    bool isCancelled() const;
    // Marks the token cancelled and runs the wake-ups registered below (each once). Safe to call
    // more than once.
    void cancel() const;

    // A wake-up run at cancel(); none is run when the token is already cancelled. Returns a key
    // for removeWakeUp().
    quint64 addWakeUp(std::function<void()> wakeUp) const;
    void removeWakeUp(quint64 key) const;

    // The same shared state.
    bool operator==(const StudioCancellation &other) const { return m_state == other.m_state; }

private:
    struct State;
    std::shared_ptr<State> m_state;
};
