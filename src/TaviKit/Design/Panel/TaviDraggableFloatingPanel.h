#pragma once

#include "TaviKit/Design/Panel/TaviPanelDragTracker.h"

#include <QPointF>
#include <QQuickWindow>
#include <QRectF>

#include <functional>

// A frameless tool window above other windows that moves when dragged
// anywhere outside the controls inside it. Text fields and areas, sliders,
// scroll bars and items with a true `taviTracksDrag` property (the tear-off
// region among them) keep their presses. After a drag the control under the
// first press gets its release far outside itself, so it does not click.
class TaviDraggableFloatingPanel : public QQuickWindow
{
    Q_OBJECT

public:
    explicit TaviDraggableFloatingPanel(QWindow *parent = nullptr);

    // Where the pointer is, in desktop coordinates (QCursor::pos() unless
    // replaced, for example to drive the panel in tests).
    void setScreenPointerProvider(std::function<QPointF()> provider);
    bool isDragging() const { return m_tracker.isDragging(); }

    // True for an item that tracks drags itself, or one inside such an item.
    static bool isDragTrackingControl(const QQuickItem *item);

Q_SIGNALS:
    void escapePressed();
    void dragBegan(const QRectF &frame);
    void dragMoved(const QRectF &frame);
    void dragEnded(const QPointF &origin);
    void dragCancelled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void resetDrag(bool notifyCancelled);
    QQuickItem *itemAt(const QPointF &windowPoint) const;

    TaviPanelDragTracker m_tracker;
    std::function<QPointF()> m_pointer;
    bool m_pushedCursor = false;
};
