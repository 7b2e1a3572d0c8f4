#pragma once

#include <QImage>
#include <QQuickItem>
#include <QString>
#include <QStringList>

class QQuickWidget;
class QWidget;

// Drives the Studio window of a running Quillon as a user would: finds the root view's items by
// objectName (also those a Loader or a Repeater made), scrolls a named item into view and clicks
// its centre with the mouse, reads what items show, and saves screenshots of the whole window.
// It also records every warning the views log while it lives (a QML error is a fault of the
// window under test) and restores the previous message handler when it goes.
class StudioWindowDriver
{
public:
    StudioWindowDriver();
    ~StudioWindowDriver();

    StudioWindowDriver(const StudioWindowDriver &) = delete;
    StudioWindowDriver &operator=(const StudioWindowDriver &) = delete;

    // The window and its root view (TorStudioWindowController's QQuickWidget).
    void attach(QWidget *window, QQuickWidget *rootView);

    // The first item named `objectName` in the view, shown or not; null when there is none.
    QQuickItem *find(const QString &objectName) const;
    // Named, visible and enabled: something a user can reach.
    QQuickItem *findShown(const QString &objectName) const;
    // Renders a frame now, so that layouts, bindings and positions are current.
    void settle();
    // Scrolls every Flickable around `item` until its centre is inside the view, then clicks
    // that centre. Fails the current test (and returns false) when it cannot.
    bool click(QQuickItem *item, const QString &what);
    bool click(const QString &objectName) { return click(findShown(objectName), objectName); }

    // The `text` of `item` and of every item below it, in tree order.
    static QStringList texts(const QQuickItem *item);

    // The whole window as drawn now, saved as <folder>/<shot>.png; fails the test on error.
    QString saveScreenshot(const QString &folder, const QString &shot);

    // Warnings the views logged so far (QML errors, binding loops, missing files).
    QStringList viewWarnings() const;

private:
    void scrollIntoView(QQuickItem *item);

    QWidget *m_window = nullptr;
    QQuickWidget *m_rootView = nullptr;
};
