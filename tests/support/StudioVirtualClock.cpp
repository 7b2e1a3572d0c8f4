/*
 * Runs the base clock's sleeps on virtual time. armWakeUp files each sleep in a multimap keyed by
 * elapsed plus duration, advance() takes due entries in key order and calls wakeUp, and now() adds
 * the elapsed milliseconds to the start.
 */
#include "StudioVirtualClock.h"

StudioVirtualClock::StudioVirtualClock(const QDateTime &start, QObject *parent) : StudioClock(parent), m_start(start) {}

StudioVirtualClock::~StudioVirtualClock()
{
    endAllSleeps();
}

QDateTime StudioVirtualClock::now() const
{
    return m_start.addMSecs(m_elapsed.count());
}

void StudioVirtualClock::advance(std::chrono::milliseconds by)
{
    // A negative step counts as zero, so time never runs backwards.
    const std::chrono::milliseconds target = m_elapsed + std::max(by, std::chrono::milliseconds::zero());
    while (!m_due.empty() && m_due.begin()->first <= target) {
        const auto first = m_due.begin();
        // max keeps elapsed from going back for a sleep armed with a negative duration: elapsed
        // 500 and due 300 leaves elapsed at 500.
        m_elapsed = std::max(m_elapsed, first->first);
        const quint64 id = first->second;
        m_due.erase(first);
        wakeUp(id);
    }
    m_elapsed = target;
}

std::optional<std::chrono::milliseconds> StudioVirtualClock::nextWakeUp() const
{
    if (m_due.empty())
        return std::nullopt;
    return m_due.begin()->first - m_elapsed;
}

void StudioVirtualClock::armWakeUp(quint64 id, std::chrono::milliseconds duration)
{
    m_due.emplace(m_elapsed + duration, id);
}

void StudioVirtualClock::disarmWakeUp(quint64 id)
{
    for (auto it = m_due.begin(); it != m_due.end(); ++it) {
        if (it->second == id) {
            m_due.erase(it);
            return;
        }
    }
}
