#pragma once

#include <QPointF>

#include <optional>

// The drag logic of a floating panel that moves when dragged outside its
// controls: a press arms it, a pointer that has moved 4 points from the press
// starts the drag, and every later position moves the panel by the pointer's
// offset. Points are in desktop coordinates.
class TaviPanelDragTracker
{
public:
    static constexpr qreal startThreshold = 4;

    struct Move
    {
        QPointF origin;     // the panel's new top-left corner
        bool began = false; // this move started the drag
    };

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }

    // A press at `pointer` on a panel whose top-left corner is `origin`. A press
    // on a control that tracks drags itself leaves the tracker idle.
    void press(const QPointF &pointer, const QPointF &origin, bool onDragTrackingControl);
    // The pointer moved with the button held. Nothing means: let the event
    // through (not armed, or still below the threshold).
    std::optional<Move> move(const QPointF &pointer);
    // The button went up. The panel's origin when a drag ended, else nothing.
    std::optional<QPointF> release();
    // The drag is broken off; true when a started drag was cancelled.
    bool cancel();

private:
    bool m_tracking = false;
    bool m_dragging = false;
    QPointF m_startPointer;
    QPointF m_startOrigin;
    QPointF m_origin;
};
