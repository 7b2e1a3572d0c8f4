#pragma once

#include "TaviKit/Design/Panel/TaviTearOffTracker.h"

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A region that can be dragged out of its window: it reports when the pointer,
// dragged from it, leaves the window (true) or comes back (false), and where
// it was let go outside. It tracks its drags itself, so a draggable floating
// panel leaves its presses alone.
class TaviTearOffDragRegion : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool taviTracksDrag READ tracksDrag CONSTANT)

public:
    explicit TaviTearOffDragRegion(QQuickItem *parent = nullptr);

    static bool tracksDrag() { return true; }
    bool isTracking() const { return m_tracker.isTracking(); }

Q_SIGNALS:
    void tearOffStateChanged(bool outside);
    void tearOffDropped(const QPointF &screenPoint);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void popCursor();

    TaviTearOffTracker m_tracker;
    bool m_pushedCursor = false;
};
