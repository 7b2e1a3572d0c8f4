/*
 * Holds a shared cancel flag and a key-ordered map of wake-up callbacks. cancel() sets the flag
 * once and runs the callbacks it took out of the map. After that, addWakeUp() stores nothing.
 */
#include "TaviKit/Utilities/TaviCancellation.h"

#include <map>
#include <utility>

struct TaviCancellation::State
{
    bool cancelled = false;
    // Keys start at 1, so 0 is free to mean "already cancelled".
    quint64 nextKey = 1;
    std::map<quint64, std::function<void()>> wakeUps;
};

TaviCancellation::TaviCancellation() : m_state(std::make_shared<State>()) {}

bool TaviCancellation::isCancelled() const
{
    return m_state->cancelled;
}

void TaviCancellation::cancel() const
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // A wake-up may register or remove others; run the ones present now.
    std::map<quint64, std::function<void()>> wakeUps = std::exchange(m_state->wakeUps, {});
    // The map runs the callbacks in ascending key order, which is their registration order.
    for (auto &[key, wakeUp] : wakeUps)
        wakeUp();
}

quint64 TaviCancellation::addWakeUp(std::function<void()> wakeUp) const
{
    if (m_state->cancelled)
        return 0;
    const quint64 key = m_state->nextKey++;
    m_state->wakeUps.emplace(key, std::move(wakeUp));
    return key;
}

void TaviCancellation::removeWakeUp(quint64 key) const
{
    m_state->wakeUps.erase(key);
}
