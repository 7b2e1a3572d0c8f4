/*
 * A StudioTask is stale when its view model or tracker is gone, its own or the tracker's end token
 * is cancelled, or a connection task's generation differs from the view model's. Its sleep joins
 * its own token and the end token into one fresh token that the clock waits on. studioOutcomeOf
 * catches what a call without a result throws and reports it as a failure, or as value true on
 * success.
 */
#include "QuillonApp/ViewModels/StudioTask.h"

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

namespace {

QCoro::Task<bool> notSlept()
{
    co_return false;
}

// A sleep that either token ends early.
QCoro::Task<bool> sleepUntilEither(StudioClock *clock, std::chrono::milliseconds duration, StudioCancellation own,
                                   StudioCancellation end)
{
    // Each token's wake-up cancels the shared token, so the clock waits on a single token; both
    // wake-ups are removed once the sleep returns, whatever its result.
    const StudioCancellation either;
    const quint64 ownKey = own.addWakeUp([either] { either.cancel(); });
    const quint64 endKey = end.addWakeUp([either] { either.cancel(); });
    const bool elapsed = co_await clock->sleep(duration, either);
    own.removeWakeUp(ownKey);
    end.removeWakeUp(endKey);
    co_return elapsed;
}

} // namespace

StudioTaskTracker::StudioTaskTracker() : m_state(std::make_shared<State>()) {}

StudioTask::StudioTask(TorStudioViewModel *viewModel, StudioClock *clock, std::optional<quint64> generation,
                       StudioCancellation cancellation, const StudioTaskTracker &tracker)
    : m_viewModel(viewModel)
    , m_clock(clock)
    , m_generation(generation)
    , m_cancellation(std::move(cancellation))
    , m_tracker(tracker.m_state)
{
}

bool StudioTask::stale() const
{
    if (!m_viewModel || !m_tracker || m_cancellation.isCancelled() || m_tracker->end.isCancelled())
        return true;
    return m_generation && *m_generation != m_viewModel->connectionGeneration();
}

QCoro::Task<bool> StudioTask::sleep(double seconds) const
{
    // stale() is also true when m_tracker is null, which keeps the m_tracker->end dereference
    // below valid; a stale task or missing clock gets an already-finished false.
    if (stale() || !m_clock)
        return notSlept();
    return sleepUntilEither(m_clock, StudioClock::fromSeconds(seconds), m_cancellation, m_tracker->end);
}

QCoro::Task<StudioOutcome<bool>> studioOutcomeOf(QCoro::Task<> call)
{
    StudioOutcome<bool> outcome;
    try {
        co_await std::move(call);
        outcome.value = true;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}
