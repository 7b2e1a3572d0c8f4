#pragma once

#include <QPointF>
#include <QPoint>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// An area that moves its window: pressing and moving the pointer past the
// desktop's drag distance hands the move to the window manager
// (startSystemMove); where the platform cannot, the window follows the pointer
// itself. A double click does what the desktop's title-bar double-click
// setting says. Put it behind the empty parts of a header.
class TaviWindowDragArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TaviWindowDragArea(QQuickItem *parent = nullptr);

Q_SIGNALS:
    // A double click was handled (after the action ran).
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    enum class State { idle, pressed, systemMove, manualMove };
    State m_state = State::idle;
    QPointF m_pressGlobal;
    QPoint m_windowStart;
};
