/*
 * Keeps drag state between a press and a release. The tracker is tracking once armed and dragging
 * once the pointer passes startThreshold; release and cancel both return it to idle.
 */
#include "TaviKit/Design/Panel/TaviPanelDragTracker.h"

#include <cmath>

void TaviPanelDragTracker::press(const QPointF &pointer, const QPointF &origin, bool onDragTrackingControl)
{
    // Every press clears the previous state, so no earlier drag carries over.
    m_tracking = false;
    m_dragging = false;
    if (onDragTrackingControl)
        return;
    m_tracking = true;
    m_startPointer = pointer;
    m_startOrigin = origin;
    m_origin = origin;
}

std::optional<TaviPanelDragTracker::Move> TaviPanelDragTracker::move(const QPointF &pointer)
{
    if (!m_tracking)
        return std::nullopt;
    const QPointF offset = pointer - m_startPointer;
    bool began = false;
    if (!m_dragging) {
        // The threshold is a straight-line distance: an offset of (3,3) is about 4.24 and starts
        // the drag, while (2,3) is about 3.6 and does not.
        if (std::hypot(offset.x(), offset.y()) < startThreshold)
            return std::nullopt;
        m_dragging = true;
        began = true;
    }
    // Each origin is computed from the start origin rather than added step by step, so rounding
    // never accumulates.
    m_origin = m_startOrigin + offset;
    return Move{m_origin, began};
}

std::optional<QPointF> TaviPanelDragTracker::release()
{
    const bool dragged = m_dragging;
    m_tracking = false;
    m_dragging = false;
    // A plain click with no drag yields nothing.
    if (!dragged)
        return std::nullopt;
    return m_origin;
}

bool TaviPanelDragTracker::cancel()
{
    const bool dragged = m_dragging;
    m_tracking = false;
    m_dragging = false;
    return dragged;
}
