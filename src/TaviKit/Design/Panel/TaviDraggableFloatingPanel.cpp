/*
 * Makes a frameless, always-on-top Quick window that moves when dragged anywhere except on a
 * control. Each left press checks the item under the point and arms TaviPanelDragTracker unless
 * that item tracks drags itself. Moves past the threshold reposition the window and emit dragBegan
 * and dragMoved. After a drag, the release hands the underlying control a release far away, then
 * emits dragEnded. Deactivation, hiding, Escape and a new press all end a drag through resetDrag,
 * which also pops the closed-hand cursor pushed during the drag.
 */
#include "TaviKit/Design/Panel/TaviDraggableFloatingPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

TaviDraggableFloatingPanel::TaviDraggableFloatingPanel(QWindow *parent)
    : QQuickWindow(parent)
    , m_pointer([] { return QPointF(QCursor::pos()); })
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setColor(Qt::transparent);
    // Losing activation cancels a drag in progress and emits dragCancelled.
    connect(this, &QWindow::activeChanged, this, [this] {
        if (!isActive())
            resetDrag(true);
    });
}

void TaviDraggableFloatingPanel::setScreenPointerProvider(std::function<QPointF()> provider)
{
    // An empty provider falls back to QCursor::pos, so m_pointer is never empty.
    m_pointer = provider ? std::move(provider) : [] { return QPointF(QCursor::pos()); };
}

bool TaviDraggableFloatingPanel::isDragTrackingControl(const QQuickItem *item)
{
    static const char *const kTrackingClasses[] = {"QQuickTextInput", "QQuickTextEdit", "QQuickSlider",
                                                   "QQuickRangeSlider", "QQuickScrollBar"};
    // Walks from the hit item up through its parents, so a press on a child of a slider, or of an
    // item with taviTracksDrag set, still counts.
    for (; item; item = item->parentItem()) {
        for (const char *className : kTrackingClasses) {
            if (item->inherits(className))
                return true;
        }
        if (item->property("taviTracksDrag").toBool())
            return true;
    }
    return false;
}

QQuickItem *TaviDraggableFloatingPanel::itemAt(const QPointF &windowPoint) const
{
    QQuickItem *item = contentItem();
    // Descends from the content item through the child at the point on each level, and stops at
    // the deepest item that has no child there.
    while (item) {
        const QPointF local = item->mapFromScene(windowPoint);
        QQuickItem *child = item->childAt(local.x(), local.y());
        if (!child)
            break;
        item = child;
    }
    return item;
}

void TaviDraggableFloatingPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A leftover drag whose release never arrived is dropped silently; passing false means no
        // dragCancelled is emitted.
        resetDrag(false);
        const bool onControl = isDragTrackingControl(itemAt(event->scenePosition()));
        // Pointer and window position are both in desktop coordinates, so the tracker can add the
        // pointer's offset to the starting position.
        m_tracker.press(m_pointer(), QPointF(position()), onControl);
    }
    QQuickWindow::mousePressEvent(event);
}

void TaviDraggableFloatingPanel::mouseMoveEvent(QMouseEvent *event)
{
    // Without the left button held, or while the tracker returns nothing (not armed, or moved less
    // than 4 points), the event reaches the Quick items unchanged.
    const std::optional<TaviPanelDragTracker::Move> move =
        event->buttons().testFlag(Qt::LeftButton) ? m_tracker.move(m_pointer()) : std::nullopt;
    if (!move) {
        QQuickWindow::mouseMoveEvent(event);
        return;
    }
    // The override cursor is pushed once per drag; m_pushedCursor pairs it with exactly one
    // restore.
    if (move->began && !m_pushedCursor) {
        QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        m_pushedCursor = true;
    }
    // From a start origin of (100,100), a pointer offset of (10,-5) places the window at (110,95).
    setPosition(move->origin.toPoint());
    const QRectF frame(move->origin, QSizeF(size()));
    if (move->began)
        Q_EMIT dragBegan(frame);
    Q_EMIT dragMoved(frame);
    event->accept();
}

void TaviDraggableFloatingPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that never became a drag still clears the tracker and gets the normal release, so
    // ordinary clicks work.
    if (event->button() != Qt::LeftButton || !m_tracker.isDragging()) {
        if (event->button() == Qt::LeftButton)
            m_tracker.release();
        QQuickWindow::mouseReleaseEvent(event);
        return;
    }
    // isDragging was true here, so release returns a value.
    const QPointF origin = *m_tracker.release();
    if (m_pushedCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_pushedCursor = false;
    }
    // The control under the press gets its release far outside itself.
    const QPointF away(-10000, -10000);
    QMouseEvent release(QEvent::MouseButtonRelease, away, away, away, event->button(), event->buttons(),
                        event->modifiers(), event->pointingDevice());
    release.setTimestamp(event->timestamp());
    QQuickWindow::mouseReleaseEvent(&release);
    // dragEnded comes only after the cursor is restored and the moved release has been delivered.
    Q_EMIT dragEnded(origin);
}

void TaviDraggableFloatingPanel::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels a drag before escapePressed is emitted, and it is not passed on to the items.
    if (event->key() == Qt::Key_Escape) {
        resetDrag(true);
        Q_EMIT escapePressed();
        event->accept();
        return;
    }
    QQuickWindow::keyPressEvent(event);
}

void TaviDraggableFloatingPanel::hideEvent(QHideEvent *event)
{
    resetDrag(true);
    QQuickWindow::hideEvent(event);
}

void TaviDraggableFloatingPanel::resetDrag(bool notifyCancelled)
{
    // cancel reports whether a drag had started; a press that was only armed is dropped without a
    // signal.
    const bool wasDragging = m_tracker.cancel();
    if (m_pushedCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_pushedCursor = false;
    }
    if (notifyCancelled && wasDragging)
        Q_EMIT dragCancelled();
}
