#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

// The tear-off logic of a region dragged out of its window: after the pointer
// has moved 8 points from the press, it reports whenever the pointer leaves or
// re-enters the host window (grown by 4 points on every side), and on release
// outside, the drop. Points are in desktop coordinates.
class TaviTearOffTracker
{
public:
    static constexpr qreal startThreshold = 8;
    static constexpr qreal hostMargin = 4;

    struct Release
    {
        bool wasOutside = false; // the pointer was outside: "inside again", then a drop at `point`
        QPointF point;
    };

    bool isTracking() const { return m_tracking; }
    bool isOutsideHost() const { return m_outside; }
    // The pointer has left the 8-point circle around the press.
    bool hasMoved() const { return m_moved; }

    void press(const QPointF &pointer);
    // The new outside state when it changed, else nothing.
    std::optional<bool> move(const QPointF &pointer, const QRectF &hostFrame);
    // Nothing when no press was tracked.
    std::optional<Release> release(const QPointF &pointer);
    // Back to idle; true when the pointer was outside (report "inside" again).
    bool cleanup();

private:
    bool m_tracking = false;
    bool m_outside = false;
    bool m_moved = false;
    QPointF m_start;
};
