/*
 * Exercises the floating-panel stack from pure helpers up to live windows. The placement function
 * and the two pointer trackers get plain points and are checked value by value. The controller is
 * then shown, toggled and dismissed as a real QQuickWindow, and the draggable panel receives
 * synthesized mouse and key events. In the draggable test, panel motion comes from a swapped-in
 * screen-pointer provider, so the local points passed to sendMouse only choose which item is hit.
 * Window tests wait for exposure or activation before they send input or read geometry.
 */
#include "TaviKit/Design/Panel/TaviDraggableFloatingPanel.h"
#include "TaviKit/Design/Panel/TaviFloatingPanelController.h"
#include "TaviKit/Design/Panel/TaviFloatingPanelPlacement.h"
#include "TaviKit/Design/Panel/TaviPanelDragTracker.h"
#include "TaviKit/Design/Panel/TaviTearOffDragRegion.h"
#include "TaviKit/Design/Panel/TaviTearOffTracker.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using Screen = TaviFloatingPanelPlacement::Screen;
using OptPoint = std::optional<QPointF>;
using OptRect = std::optional<QRectF>;
// QTest columns and QFETCH need these types registered with the meta-type system; the optionals
// let a row expect no position at all.
Q_DECLARE_METATYPE(OptPoint)
Q_DECLARE_METATYPE(OptRect)
Q_DECLARE_METATYPE(QList<Screen>)

namespace {

// Sends a mouse event to a window as the platform would, with the pointer at
// `local` inside it.
void sendMouse(QWindow *window, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    // The global point is derived from the window's current position, so it follows the window if
    // the window has moved between events.
    const QPointF global = local + QPointF(window->position());
    // The changing button is always LeftButton, while `buttons` carries the held state, so a
    // release passes NoButton.
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

class tst_TaviFloatingPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<OptRect>("anchor");
        QTest::addColumn<bool>("centered");
        QTest::addColumn<QList<Screen>>("screens");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<OptPoint>("expected");
        const Screen left{QRectF(0, 0, 1000, 800), QRectF(0, 30, 1000, 770)};
        const Screen right{QRectF(1000, 0, 800, 600), QRectF(1000, 0, 800, 600)};
        const Screen shortScreen{QRectF(0, 0, 1000, 150), QRectF(0, 0, 1000, 150)};
        // Panel 400 x 200.
        QTest::newRow("anchor wins over centring")
            << OptRect(QRectF(50, 60, 300, 20)) << true << QList<Screen>{left} << QPointF(10, 10)
            << OptPoint(QPointF(50, -120));
        // The centred rows are measured against each Screen's second rect: x = (1000 - 400) / 2 =
        // 300, y = 30 + (770 - 200) / 2 - 40 = 275.
        QTest::newRow("centred 40 above the middle")
            << OptRect() << true << QList<Screen>{left, right} << QPointF(10, 10) << OptPoint(QPointF(300, 275));
        // The pointer at x 1500 lies on the right screen: x = 1000 + (800 - 400) / 2 = 1200, y =
        // (600 - 200) / 2 - 40 = 160.
        QTest::newRow("screen under the pointer")
            << OptRect() << true << QList<Screen>{left, right} << QPointF(1500, 100) << OptPoint(QPointF(1200, 160));
        // With the pointer off both screens, the expected point is the right screen's, the same as
        // in the row before.
        QTest::newRow("pointer off every screen: primary")
            << OptRect() << true << QList<Screen>{left, right} << QPointF(-50, -50) << OptPoint(QPointF(1200, 160));
        // Centring alone would give y = (150 - 200) / 2 - 40 = -65; keeping the bottom edge 24
        // above 150 gives 150 - 24 - 200 = -74, the lower of the two.
        QTest::newRow("short area keeps 24 above the bottom")
            << OptRect() << true << QList<Screen>{shortScreen} << QPointF(10, 10) << OptPoint(QPointF(300, -74));
        // With no screen here, and with neither centring nor an anchor in the next row, nothing
        // can be placed and no point is expected.
        QTest::newRow("no screen") << OptRect() << true << QList<Screen>{} << QPointF() << OptPoint();
        QTest::newRow("not centred, no anchor") << OptRect() << false << QList<Screen>{left} << QPointF() << OptPoint();
    }

    void placement()
    {
        QFETCH(OptRect, anchor);
        QFETCH(bool, centered);
        QFETCH(QList<Screen>, screens);
        QFETCH(QPointF, pointer);
        QFETCH(OptPoint, expected);
        // The panel is 400 x 200 in every row; in the anchor row the expected x is the anchor's
        // left edge and y is the anchor's bottom, 80, minus the panel height, giving -120.
        QCOMPARE(TaviFloatingPanelPlacement::topLeft(QSizeF(400, 200), anchor, centered, screens, 1, pointer), expected);
    }

    void dragTracker()
    {
        TaviPanelDragTracker tracker;
        // The press records screen point (100, 100) and panel origin (10, 20); false means the
        // press is not on a control that tracks drags.
        tracker.press(QPointF(100, 100), QPointF(10, 20), false);
        // A 3.9-point move stays under the threshold and reports nothing; a 4-point move starts
        // the drag.
        QVERIFY(!tracker.move(QPointF(103.9, 100)));
        QVERIFY(!tracker.isDragging());
        const auto began = tracker.move(QPointF(104, 100));
        QVERIFY(began && began->began);
        // The origin shifts by the pointer's offset from the press: (10, 20) + (4, 0) = (14, 20).
        QCOMPARE(began->origin, QPointF(14, 20));
        const auto moved = tracker.move(QPointF(101, 130));
        QVERIFY(moved && !moved->began);
        // Offsets are still measured from the press, not from the last move: (10, 20) + (1, 30) =
        // (11, 50).
        QCOMPARE(moved->origin, QPointF(11, 50));
        // Release returns the final origin and ends tracking.
        QCOMPARE(tracker.release(), OptPoint(QPointF(11, 50)));
        QVERIFY(!tracker.isTracking());

        // A press on a control that tracks drags never drags.
        tracker.press(QPointF(0, 0), QPointF(0, 0), true);
        QVERIFY(!tracker.move(QPointF(50, 50)));
        QCOMPARE(tracker.release(), OptPoint());

        // Breaking off reports only a started drag.
        tracker.press(QPointF(0, 0), QPointF(0, 0), false);
        // Cancel before the threshold returns false; once a 10-point move has started a drag,
        // cancel returns true and later moves report nothing.
        QVERIFY(!tracker.cancel());
        tracker.press(QPointF(0, 0), QPointF(0, 0), false);
        tracker.move(QPointF(10, 0));
        QVERIFY(tracker.cancel());
        QVERIFY(!tracker.move(QPointF(20, 0)));
    }

    void tearOffTracker()
    {
        // The host spans x 100 to 500 and y 100 to 400.
        const QRectF host(100, 100, 400, 300);
        TaviTearOffTracker tracker;
        // Within 8 points of a press near the edge nothing is reported.
        tracker.press(QPointF(102, 200));
        // At x 95 the pointer is already 5 past the left edge, beyond the 4-point margin, yet only
        // 7 from the press, so nothing is reported and hasMoved stays false.
        QCOMPARE(tracker.move(QPointF(95, 200), host), std::optional<bool>());
        QVERIFY(!tracker.hasMoved());
        // Out (past the 4-point margin), out again, back in.
        QCOMPARE(tracker.move(QPointF(90, 200), host), std::optional<bool>(true));
        // Moves report only a change of side, so staying outside gives an empty optional and
        // coming back in gives false.
        QCOMPARE(tracker.move(QPointF(50, 200), host), std::optional<bool>());
        QCOMPARE(tracker.move(QPointF(110, 200), host), std::optional<bool>(false));
        const auto inside = tracker.release(QPointF(110, 200));
        QVERIFY(inside && !inside->wasOutside);

        tracker.press(QPointF(300, 200));
        // This time the pointer leaves through the bottom: 420 is 20 below the host's edge at 400.
        QCOMPARE(tracker.move(QPointF(300, 420), host), std::optional<bool>(true));
        const auto outside = tracker.release(QPointF(300, 430));
        QVERIFY(outside && outside->wasOutside);
        // The reported point is the release point, not the last move.
        QCOMPARE(outside->point, QPointF(300, 430));
        // Release resets the tracker, so a second release with no press returns nothing.
        QVERIFY(!tracker.isOutsideHost());
        QVERIFY(!tracker.release(QPointF()));
    }

    void controllerShowsHidesToggles()
    {
        int dismissals = 0;
        // The arguments are the panel size, the dismiss-on-resign-key flag and a callback counted
        // on each dismissal.
        TaviFloatingPanelController controller(QSize(300, 120), false, [&] { ++dismissals; });
        // Hiding a panel that was never shown still runs the dismissal callback.
        controller.hide();
        QCOMPARE(dismissals, 1);
        QVERIFY(!controller.isVisible());

        int built = 0;
        const auto content = [&] {
            ++built;
            return new QQuickItem;
        };
        // The first toggle shows the panel; the anchor's left edge, 40, and its bottom, 330, minus
        // the 120 height give position (40, 210).
        controller.toggle(true, QRectF(40, 300, 100, 30), content);
        QVERIFY(controller.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(controller.panel()));
        QCOMPARE(controller.panel()->position(), QPoint(40, 210));
        QCOMPARE(controller.panel()->size(), QSize(300, 120));
        QVERIFY(controller.panel()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(controller.panel()->flags().testFlag(Qt::FramelessWindowHint));
        // The content item is sized to fill the panel.
        QCOMPARE(controller.content()->size(), QSizeF(300, 120));

        // Toggling while visible hides the panel whatever the anchor, and counts a second
        // dismissal.
        controller.toggle(true, std::nullopt, content);
        QVERIFY(!controller.isVisible());
        QCOMPARE(dismissals, 2);

        // Each show builds new content in the same window; Escape closes it.
        QQuickWindow *window = controller.panel();
        // show reuses the same QQuickWindow but calls the factory again, so built reaches 2.
        controller.show(false, std::nullopt, content);
        QCOMPARE(controller.panel(), window);
        QCOMPARE(built, 2);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!controller.isVisible());
        QCOMPARE(dismissals, 3);
    }

    void resignKeyDismissesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("dismissOnResignKey");
        QTest::newRow("stays open") << false;
        QTest::newRow("dismissed") << true;
    }

    void resignKeyDismissesOnlyWhenAsked()
    {
        QFETCH(bool, dismissOnResignKey);
        int dismissals = 0;
        TaviFloatingPanelController controller(QSize(200, 100), dismissOnResignKey, [&] { ++dismissals; });
        controller.show(true, std::nullopt, [] { return new QQuickItem; });
        // The panel must be active, not just exposed, so that another window can take key focus
        // from it.
        QVERIFY(QTest::qWaitForWindowActive(controller.panel()));

        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // QTRY_COMPARE polls because the change of activation is delivered asynchronously.
        QTRY_COMPARE(controller.isVisible(), !dismissOnResignKey);
        QCOMPARE(dismissals, dismissOnResignKey ? 1 : 0);
    }

    void draggablePanel()
    {
        // The panel is 300 x 200 at (200, 150); a drag-tracking field covers its top-left 100 x
        // 40, and a tear-off region covers 100 x 40 at y 150.
        TaviDraggableFloatingPanel panel;
        panel.setGeometry(200, 150, 300, 200);
        auto *field = new QQuickItem(panel.contentItem());
        field->setProperty("taviTracksDrag", true);
        field->setSize(QSizeF(100, 40));
        auto *tearOff = new TaviTearOffDragRegion(panel.contentItem());
        tearOff->setPosition(QPointF(0, 150));
        tearOff->setSize(QSizeF(100, 40));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QPointF pointer(400, 300);
        // Panel motion is computed from this provider's screen pointer, which each step sets
        // before it sends the event.
        panel.setScreenPointerProvider([&] { return pointer; });
        QSignalSpy began(&panel, &TaviDraggableFloatingPanel::dragBegan);
        QSignalSpy moved(&panel, &TaviDraggableFloatingPanel::dragMoved);
        QSignalSpy ended(&panel, &TaviDraggableFloatingPanel::dragEnded);
        QSignalSpy cancelled(&panel, &TaviDraggableFloatingPanel::dragCancelled);
        QSignalSpy escape(&panel, &TaviDraggableFloatingPanel::escapePressed);

        // 3.9 points leave the panel still; 4 start the drag.
        sendMouse(&panel, QEvent::MouseButtonPress, QPointF(200, 100), Qt::LeftButton);
        // The local and screen points move together, first by 3.9 and then by 4, to match the
        // tracker's threshold.
        pointer = QPointF(403.9, 300);
        sendMouse(&panel, QEvent::MouseMove, QPointF(203.9, 100), Qt::LeftButton);
        QCOMPARE(began.count(), 0);
        QCOMPARE(panel.position(), QPoint(200, 150));
        pointer = QPointF(404, 300);
        sendMouse(&panel, QEvent::MouseMove, QPointF(204, 100), Qt::LeftButton);
        QCOMPARE(began.count(), 1);
        QCOMPARE(moved.count(), 1);
        // The window follows the 4-point offset from the press: x 200 + 4 = 204.
        QCOMPARE(panel.position(), QPoint(204, 150));
        pointer = QPointF(450, 340);
        sendMouse(&panel, QEvent::MouseMove, QPointF(246, 140), Qt::LeftButton);
        QCOMPARE(moved.count(), 2);
        // The pointer has moved (50, 40) from its press at (400, 300), so the geometry becomes
        // (250, 190) with the size unchanged.
        QCOMPARE(moved.last().at(0).toRectF(), QRectF(250, 190, 300, 200));
        sendMouse(&panel, QEvent::MouseButtonRelease, QPointF(200, 100), Qt::NoButton);
        QCOMPARE(ended.count(), 1);
        // dragEnded carries the final top-left corner.
        QCOMPARE(ended.first().at(0).toPointF(), QPointF(250, 190));
        QCOMPARE(cancelled.count(), 0);

        // Presses on a drag-tracking item or the tear-off region never move the panel.
        for (const QPointF at : {QPointF(20, 20), QPointF(20, 170)}) {
            // (20, 20) hits the drag-tracking field and (20, 170) hits the tear-off region; the
            // pointer still moves 60 on each pass, but no drag begins.
            sendMouse(&panel, QEvent::MouseButtonPress, at, Qt::LeftButton);
            pointer += QPointF(60, 60);
            sendMouse(&panel, QEvent::MouseMove, at + QPointF(60, 60), Qt::LeftButton);
            sendMouse(&panel, QEvent::MouseButtonRelease, at + QPointF(60, 60), Qt::NoButton);
        }
        QCOMPARE(began.count(), 1);
        QCOMPARE(panel.position(), QPoint(250, 190));

        // Escape during a drag cancels it first; without a drag it only escapes.
        sendMouse(&panel, QEvent::MouseButtonPress, QPointF(200, 100), Qt::LeftButton);
        // Ten points is past the threshold, so this press starts a real drag.
        pointer += QPointF(10, 0);
        sendMouse(&panel, QEvent::MouseMove, QPointF(210, 100), Qt::LeftButton);
        QVERIFY(panel.isDragging());
        bool cancelledBeforeEscape = false;
        // The lambda samples the cancel count at the moment escapePressed fires, which shows that
        // the cancel signal came first.
        connect(&panel, &TaviDraggableFloatingPanel::escapePressed, this,
                [&] { cancelledBeforeEscape = cancelled.count() == 1; });
        QTest::keyClick(&panel, Qt::Key_Escape);
        QVERIFY(cancelledBeforeEscape);
        QCOMPARE(escape.count(), 1);
        // With no drag running, a second Escape emits escapePressed alone.
        QTest::keyClick(&panel, Qt::Key_Escape);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(escape.count(), 2);
    }
};

QTEST_MAIN(tst_TaviFloatingPanel)
#include "tst_TaviFloatingPanel.moc"
