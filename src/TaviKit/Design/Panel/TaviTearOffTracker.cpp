/*
 * Keeps the state of one drag between press and release. Moves that stay within the start
 * threshold of the press change nothing. Later moves compare the pointer with the host frame
 * widened by the margin, and report only when the outside state flips.
 */
#include "TaviKit/Design/Panel/TaviTearOffTracker.h"

#include <cmath>

void TaviTearOffTracker::press(const QPointF &pointer)
{
    m_tracking = true;
    m_outside = false;
    m_moved = false;
    m_start = pointer;
}

std::optional<bool> TaviTearOffTracker::move(const QPointF &pointer, const QRectF &hostFrame)
{
    if (!m_tracking)
        return std::nullopt;
    const QPointF offset = pointer - m_start;
    if (std::hypot(offset.x(), offset.y()) < startThreshold)
        return std::nullopt;
    m_moved = true;
    // Example: a frame at (0,0) with size 100x100 grows to (-4,-4) with size 108x108, so a pointer
    // at x = 103 still counts as inside.
    const QRectF grown = hostFrame.adjusted(-hostMargin, -hostMargin, hostMargin, hostMargin);
    const bool outside = !grown.contains(pointer);
    if (outside == m_outside)
        return std::nullopt;
    m_outside = outside;
    return outside;
}

std::optional<TaviTearOffTracker::Release> TaviTearOffTracker::release(const QPointF &pointer)
{
    if (!m_tracking)
        return std::nullopt;
    const bool wasOutside = cleanup();
    return Release{wasOutside, pointer};
}

bool TaviTearOffTracker::cleanup()
{
    const bool wasOutside = m_outside;
    m_tracking = false;
    m_outside = false;
    m_moved = false;
    return wasOutside;
}
