/*
 * Relays wheel events from an inner Flickable to an enclosing one. setFlickable installs the relay
 * as an event filter on the watched item. eventFilter lets a turn through when canFollow says the
 * item can still move that way; otherwise it walks the ancestors with nextFlickable and sends the
 * first match a copy of the event. canFollow reads the at-beginning and at-end properties by name,
 * so it works on any item that exposes them.
 */
#include "TaviKit/Design/TaviWheelRelay.h"

#include <QCoreApplication>
#include <QWheelEvent>

TaviWheelRelay::TaviWheelRelay(QObject *parent)
    : QObject(parent)
{
}

TaviWheelRelay::~TaviWheelRelay()
{
    // The QPointer becomes null if the item is destroyed first, so the filter is only removed from
    // a live item.
    if (m_flickable)
        m_flickable->removeEventFilter(this);
}

void TaviWheelRelay::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    // Unhooks the old item before hooking the new one, so one relay never filters two items.
    if (m_flickable)
        m_flickable->removeEventFilter(this);
    m_flickable = flickable;
    if (m_flickable)
        m_flickable->installEventFilter(this);
    Q_EMIT flickableChanged();
}

bool TaviWheelRelay::canFollow(const QQuickItem &flickable, const QWheelEvent &event)
{
    const QPoint angle = event.angleDelta();
    const QPoint pixels = event.pixelDelta();
    // A positive delta turns towards the beginning (up, or left).
    const int dy = angle.y() != 0 ? angle.y() : pixels.y();
    const int dx = angle.x() != 0 ? angle.x() : pixels.x();
    const auto flag = [&](const char *name) { return flickable.property(name).toBool(); };
    // For example, dy = 120 (towards the top) on a view already at its top: atYBeginning is true,
    // so there is no vertical movement. A zero component never counts.
    const bool vertical = dy != 0 && !(dy > 0 ? flag("atYBeginning") : flag("atYEnd"));
    const bool horizontal = dx != 0 && !(dx > 0 ? flag("atXBeginning") : flag("atXEnd"));
    return vertical || horizontal;
}

QQuickItem *TaviWheelRelay::nextFlickable(const QQuickItem &flickable, const QWheelEvent &event)
{
    for (QQuickItem *item = flickable.parentItem(); item; item = item->parentItem()) {
        // Only interactive Flickables that can move count, and the nearest one going up the parent
        // chain wins.
        if (item->inherits("QQuickFlickable") && item->property("interactive").toBool() && canFollow(*item, event))
            return item;
    }
    return nullptr;
}

bool TaviWheelRelay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != m_flickable)
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (canFollow(*m_flickable, *wheel))
        return false;
    // Handed straight to the view that can follow: the controls between the two (a ScrollView
    // is one) would otherwise take the turn and drop it.
    QQuickItem *next = nextFlickable(*m_flickable, *wheel);
    if (!next) {
        // No view can follow, so the turn is stopped here and left unaccepted. The filtered item
        // does not scroll.
        wheel->ignore();
        return true;
    }
    // The position is remapped into the target's coordinates. Deltas, buttons, phase and device
    // are copied, so the outer view scrolls as if it had received the turn itself.
    QWheelEvent relayed(m_flickable->mapToItem(next, wheel->position()), wheel->globalPosition(), wheel->pixelDelta(),
                        wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                        wheel->source(), wheel->pointingDevice());
    relayed.setTimestamp(wheel->timestamp());
    QCoreApplication::sendEvent(next, &relayed);
    // Accepting the original ends its delivery now that the copy has been handled.
    wheel->accept();
    return true;
}
