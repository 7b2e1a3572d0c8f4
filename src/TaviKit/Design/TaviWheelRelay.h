#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QWheelEvent;

// Passes the mouse wheel on from a scrolling view inside another one: a wheel turn that the
// inner Flickable (a ScrollView's contentItem, a ListView) cannot follow, because its content
// fits or it already stands at the end the wheel turns towards, goes to the nearest Flickable
// around it that can follow, so the page around it scrolls. While the inner view can move, it
// scrolls as usual.
//
//   ScrollView { id: console; ... }
//   TaviWheelRelay { flickable: console.contentItem }
class TaviWheelRelay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)

public:
    explicit TaviWheelRelay(QObject *parent = nullptr);
    ~TaviWheelRelay() override;

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);

    // Whether the Flickable `flickable` can move in the direction `event` turns the wheel.
    static bool canFollow(const QQuickItem &flickable, const QWheelEvent &event);
    // The nearest Flickable around `flickable` that can follow `event`, or null.
    static QQuickItem *nextFlickable(const QQuickItem &flickable, const QWheelEvent &event);

Q_SIGNALS:
    void flickableChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> m_flickable;
};
