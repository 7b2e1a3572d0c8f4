#include "QuillonApp/ViewModels/StudioTask.h"

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

namespace {

QCoro::Task<bool> notSlept()
{
    co_return false;
}

} // namespace

StudioTask::StudioTask(TorStudioViewModel *viewModel, StudioClock *clock, std::optional<quint64> generation,
                       StudioCancellation cancellation)
    : m_viewModel(viewModel)
    , m_clock(clock)
    , m_generation(generation)
    , m_cancellation(std::move(cancellation))
{
}

bool StudioTask::stale() const
{
    if (!m_viewModel || m_cancellation.isCancelled())
        return true;
    return m_generation && *m_generation != m_viewModel->connectionGeneration();
}

QCoro::Task<bool> StudioTask::sleep(double seconds) const
{
    if (stale() || !m_clock)
        return notSlept();
    return m_clock->sleep(StudioClock::fromSeconds(seconds), m_cancellation);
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
