/*
 * Moves the window from a title-bar area with a small state machine. A left press records the
 * pointer's global position and the window's position. Moves past the drag threshold either hand
 * the move to the window manager or set the window's position directly. Release, ungrab or double
 * click return it to idle.
 */
#include "TaviKit/Design/TitleBar/TaviWindowDragArea.h"

#include "TaviKit/Design/TitleBar/TaviTitlebarDoubleClick.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

TaviWindowDragArea::TaviWindowDragArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void TaviWindowDragArea::mousePressEvent(QMouseEvent *event)
{
    m_state = State::pressed;
    // Global coordinates are used because the item moves with the window during a manual move, so
    // local positions would shift under the pointer.
    m_pressGlobal = event->globalPosition();
    if (window())
        m_windowStart = window()->position();
    event->accept();
}

void TaviWindowDragArea::mouseMoveEvent(QMouseEvent *event)
{
    QQuickWindow *host = window();
    // In systemMove the window manager drives the window, so later moves are ignored until release
    // or ungrab resets the state.
    if (!host || m_state == State::idle || m_state == State::systemMove)
        return;
    const QPointF offset = event->globalPosition() - m_pressGlobal;
    if (m_state == State::pressed) {
        // A press alone moves nothing, so a double click stays a double click.
        if (offset.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        if (host->startSystemMove()) {
            m_state = State::systemMove;
            return;
        }
        // startSystemMove returned false, so the window follows the pointer here for the rest of
        // the drag.
        m_state = State::manualMove;
    }
    // Example: window pressed at (100, 50), pointer now 30 right and 10 down, so the window goes
    // to (130, 60).
    host->setPosition(m_windowStart + offset.toPoint());
}

void TaviWindowDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_state = State::idle;
    event->accept();
}

void TaviWindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_state = State::idle;
    event->accept();
    TaviTitlebarDoubleClick::perform(window(), TaviTitlebarDoubleClick::desktopAction());
    Q_EMIT doubleClicked();
}

void TaviWindowDragArea::mouseUngrabEvent()
{
    m_state = State::idle;
}
