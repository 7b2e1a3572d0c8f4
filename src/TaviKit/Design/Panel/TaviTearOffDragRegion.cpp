/*
 * Feeds left-button presses, moves and releases, in desktop coordinates, to the tracker and turns
 * its answers into signals: one for each crossing of the window frame, and on a release outside, a
 * return to inside followed by the drop point. The cursor shows a closed hand once the drag passes
 * the start threshold and until the drag ends.
 */
#include "TaviKit/Design/Panel/TaviTearOffDragRegion.h"

#include <QMouseEvent>
#include <QQuickWindow>

TaviTearOffDragRegion::TaviTearOffDragRegion(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::OpenHandCursor);
}

void TaviTearOffDragRegion::mousePressEvent(QMouseEvent *event)
{
    m_tracker.press(event->globalPosition());
    event->accept();
}

void TaviTearOffDragRegion::mouseMoveEvent(QMouseEvent *event)
{
    QQuickWindow *host = window();
    if (!host || !m_tracker.isTracking())
        return;
    const QPointF pointer = event->globalPosition();
    // The frame geometry includes the window's decorations, so the test runs against the whole
    // window as it sits on screen.
    const std::optional<bool> changed = m_tracker.move(pointer, QRectF(host->frameGeometry()));
    if (!m_pushedCursor && m_tracker.hasMoved()) {
        setCursor(Qt::ClosedHandCursor);
        m_pushedCursor = true;
    }
    if (changed)
        Q_EMIT tearOffStateChanged(*changed);
}

void TaviTearOffDragRegion::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<TaviTearOffTracker::Release> release = m_tracker.release(event->globalPosition());
    popCursor();
    if (!release || !release->wasOutside)
        return;
    Q_EMIT tearOffStateChanged(false);
    Q_EMIT tearOffDropped(release->point);
}

void TaviTearOffDragRegion::mouseUngrabEvent()
{
    // A lost grab ends the drag without a drop; if the pointer was outside, listeners are told it
    // is inside again.
    if (m_tracker.cleanup())
        Q_EMIT tearOffStateChanged(false);
    popCursor();
}

void TaviTearOffDragRegion::popCursor()
{
    if (m_pushedCursor) {
        setCursor(Qt::OpenHandCursor);
        m_pushedCursor = false;
    }
}
