#pragma once

#include "QuillonApp/ViewModels/StudioCancellation.h"
#include "QuillonApp/ViewModels/StudioClock.h"

#include <QPointer>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

class TorStudioViewModel;

// The tasks of one view model. Every StudioTask it makes holds a share of it, and a running
// coroutine keeps its StudioTask in its frame: the number of StudioTask objects alive is the
// number of tasks still running (plus any a caller holds for a moment). endAll() makes every
// task stale and ends every sleep (from the event loop). Main thread only.
class StudioTaskTracker
{
public:
    StudioTaskTracker();

    int runningTasks() const { return int(m_state.use_count()) - 1; }
    // Once ended, every task made before or after is stale.
    void endAll() const { m_state->end.cancel(); }
    bool isEnding() const { return m_state->end.isCancelled(); }

private:
    friend class StudioTask;
    struct State
    {
        StudioCancellation end;
    };
    std::shared_ptr<State> m_state;
};

// What one task (coroutine) of the view model holds across its awaits: the view model behind a
// QPointer, the connection generation it belongs to (if any), its cancellation and the clock.
// Made by TorStudioViewModel::connectionTask() / detachedTask(); passed BY VALUE into the
// coroutine, which checks stale() after every co_await before touching the view model. See
// "Tasks" in TorStudioViewModel.h.
class StudioTask
{
public:
    // The view model is gone, the connection generation moved on (connection tasks), this
    // task's cancellation was cancelled, or the view model ended all its tasks. A stale task
    // writes nothing and returns.
    bool stale() const;
    bool isCancelled() const { return m_cancellation.isCancelled(); }

    // Sleeps on the view model's clock for `seconds`; a cancellation (its own, or the end of all
    // tasks) ends it early. true when the whole time passed. A stale task does not sleep (false
    // at once).
    QCoro::Task<bool> sleep(double seconds) const;

    // Null once the view model is gone.
    TorStudioViewModel *viewModel() const { return m_viewModel.data(); }
    // The generation it belongs to; none for a detached task.
    std::optional<quint64> connectionGeneration() const { return m_generation; }
    const StudioCancellation &cancellation() const { return m_cancellation; }

private:
    friend class TorStudioViewModel;
    StudioTask(TorStudioViewModel *viewModel, StudioClock *clock, std::optional<quint64> generation,
               StudioCancellation cancellation, const StudioTaskTracker &tracker);

    QPointer<TorStudioViewModel> m_viewModel;
    QPointer<StudioClock> m_clock;
    std::optional<quint64> m_generation;
    StudioCancellation m_cancellation;
    // The view model's tracker: this object counts as a running task while it lives.
    std::shared_ptr<const StudioTaskTracker::State> m_tracker;
};

// What an awaited call ended with: its value, or what it threw. A task checks stale() before it
// looks at either.
template <typename T>
struct StudioOutcome
{
    std::optional<T> value;
    std::exception_ptr failure;
};

// Awaits `call` and keeps what it throws instead of unwinding the awaiting task, which then goes
// on to its staleness check. Pass a named task (GCC 12 mishandles temporaries in co_await).
template <typename T>
QCoro::Task<StudioOutcome<T>> studioOutcomeOf(QCoro::Task<T> call)
{
    StudioOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(call);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// The same for a call without a result (value true when it succeeded).
QCoro::Task<StudioOutcome<bool>> studioOutcomeOf(QCoro::Task<> call);
