/*
 * Tests the unified title bar pieces: the metrics calculation, the store that recomputes metrics
 * for a live window, the mapping from the desktop's double-click setting to an action, and the
 * drag area that moves the window or acts on a double click. The double-click tests change the
 * real gsettings key through a child process and read it back. That is why initTestCase must
 * select the keyfile backend before any of them runs. Each window test shows a QQuickWindow and
 * waits until it is exposed before sending input.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/TitleBar/TaviTitlebarDoubleClick.h"
#include "TaviKit/Design/TitleBar/TaviTitlebarMetricsStore.h"
#include "TaviKit/Design/TitleBar/TaviUnifiedTitlebarMetrics.h"
#include "TaviKit/Design/TitleBar/TaviWindowDragArea.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using Metrics = TaviUnifiedTitlebarMetrics;
// Registering the alias as a metatype lets QTest::addColumn and QFETCH carry whole Metrics values
// through the data table.
Q_DECLARE_METATYPE(Metrics)

class tst_TaviTitlebar : public QObject
{
    Q_OBJECT

private:
    // Sets the desktop's double-click action through the real gsettings
    // (keyfile backend inside the private config folder); empty resets it.
    static void setDesktopAction(const QString &value)
    {
        // An empty value builds "gsettings reset <schema> <key>" with no value argument; anything
        // else builds "set" and appends the value.
        QStringList args{value.isEmpty() ? QStringLiteral("reset") : QStringLiteral("set"),
                         QStringLiteral("org.gnome.desktop.wm.preferences"),
                         QStringLiteral("action-double-click-titlebar")};
        if (!value.isEmpty())
            args << value;
        QProcess process;
        process.start(QStringLiteral("gsettings"), args);
        // Waits up to 10 seconds, so a hung or missing gsettings fails here; a rejected value
        // fails on the exit-code check.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
    }

    QuillonTestEnvironment m_env;

private Q_SLOTS:
    void initTestCase()
    {
        // Set in the test process so that every gsettings child started by setDesktopAction
        // inherits it.
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    void calculate_data()
    {
        QTest::addColumn<qreal>("maxX");
        QTest::addColumn<qreal>("centerY");
        QTest::addColumn<qreal>("bottomY");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<Metrics>("expected");
        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        // The rows expect leading clearance to be the button edge rounded up plus 14, so 70.3
        // gives 85 and 70.0 gives 84. Sidebar clearance is bottom plus 14, rounded up, so 33 gives
        // 47 and 26.5 gives 41.
        QTest::newRow("measured buttons") << 70.3 << 20.0 << 33.0 << false << Metrics{85, 20, 33, 47, false};
        QTest::newRow("whole right edge stays") << 70.0 << 20.0 << 26.5 << false << Metrics{84, 20, 26.5, 41, false};
        // Zero, negative and NaN measurements all expect the same fallback row: 93, 26, 23, 37.
        QTest::newRow("nothing measured") << 0.0 << 0.0 << 0.0 << false << Metrics{93, 26, 23, 37, false};
        QTest::newRow("negative and NaN") << -5.0 << nan << nan << false << Metrics{93, 26, 23, 37, false};
        // In full screen the measured values are ignored, and the row expects 16, 26, 0, 16.
        QTest::newRow("full screen ignores buttons") << 70.3 << 20.0 << 33.0 << true << Metrics{16, 26, 0, 16, true};
    }

    void calculate()
    {
        QFETCH(qreal, maxX);
        QFETCH(qreal, centerY);
        QFETCH(qreal, bottomY);
        QFETCH(bool, fullScreen);
        QFETCH(Metrics, expected);
        const Metrics metrics = Metrics::calculate(maxX, centerY, bottomY, fullScreen, 16, 14, 14);
        QCOMPARE(metrics.leadingClearance, expected.leadingClearance);
        QCOMPARE(metrics.trafficLightCenterY, expected.trafficLightCenterY);
        QCOMPARE(metrics.trafficLightBottomY, expected.trafficLightBottomY);
        QCOMPARE(metrics.sidebarTopClearance, expected.sidebarTopClearance);
        QCOMPARE(metrics.isFullScreen, expected.isFullScreen);
    }

    void defaultsBeforeAnyReport()
    {
        const Metrics metrics;
        // A default-constructed value differs from the nothing-measured fallback only in
        // trafficLightBottomY: 33 here, 23 there.
        QCOMPARE(metrics, (Metrics{93, 26, 33, 37, false}));
    }

    // Our windows keep the desktop's decorations: a plain window reports the
    // fallbacks, full screen the full-screen row; equal reports are not repeated.
    void storeFollowsWindow()
    {
        QQuickWindow window;
        window.resize(640, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        TaviTitlebarMetricsStore store;
        QSignalSpy changed(&store, &TaviTitlebarMetricsStore::metricsChanged);
        store.setWindow(&window);
        // setWindow computes metrics at once and emits metricsChanged exactly once; a plain window
        // gets the nothing-measured row.
        QCOMPARE(store.metrics(), (Metrics{93, 26, 23, 37, false}));
        QCOMPARE(changed.count(), 1);

        window.resize(700, 420);
        // Resizing leaves the metrics equal, so an explicit report must not emit again.
        store.reportCurrentMetrics();
        QCOMPARE(changed.count(), 1);

        window.showFullScreen();
        // Polls because the full-screen state reaches the store only after the window system
        // answers.
        QTRY_VERIFY(store.isFullScreen());
        QCOMPARE(store.metrics(), (Metrics{16, 26, 0, 16, true}));
        // The number of signals during the full-screen change isn't fixed, so only the change
        // caused by the next call is counted.
        const int afterFullScreen = changed.count();
        store.setFullscreenLeading(20);
        QCOMPARE(store.leadingClearance(), 20.0);
        QCOMPARE(changed.count(), afterFullScreen + 1);

        window.showNormal();
        QTRY_VERIFY(!store.isFullScreen());
        // Back in normal state the leading clearance is the fallback 93, not the 20 set for full
        // screen.
        QCOMPARE(store.leadingClearance(), 93.0);
    }

    void desktopValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("action");
        using A = TaviTitlebarDoubleClick::Action;
        // Surrounding single quotes, as gsettings prints strings, are ignored. Both maximize
        // variants map to zoom, "menu" maps to none, and empty or unknown values fall back to
        // zoom.
        QTest::newRow("gsettings quoting") << "'toggle-maximize'" << int(A::zoom);
        QTest::newRow("maximize vertically") << "toggle-maximize-vertically" << int(A::zoom);
        QTest::newRow("minimize") << "'minimize'" << int(A::minimize);
        QTest::newRow("lower") << "lower" << int(A::lower);
        QTest::newRow("none") << "'none'" << int(A::none);
        QTest::newRow("menu") << "menu" << int(A::none);
        QTest::newRow("absent") << "" << int(A::zoom);
        QTest::newRow("unknown") << "'spin'" << int(A::zoom);
    }

    void desktopValue()
    {
        QFETCH(QString, value);
        QFETCH(int, action);
        QCOMPARE(int(TaviTitlebarDoubleClick::fromDesktopValue(value)), action);
    }

    void doubleClickFollowsDesktopSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<Qt::WindowState>("expected");
        QTest::newRow("default zooms") << QString() << Qt::WindowMaximized;
        QTest::newRow("minimize") << "minimize" << Qt::WindowMinimized;
        QTest::newRow("none") << "none" << Qt::WindowNoState;
    }

    void doubleClickFollowsDesktopSetting()
    {
        QFETCH(QString, setting);
        QFETCH(Qt::WindowState, expected);
        setDesktopAction(setting);
        // After a reset the key reads back as "toggle-maximize", so the empty row checks the
        // default.
        QCOMPARE(TaviTitlebarDoubleClick::readDesktopValue(), setting.isEmpty() ? QStringLiteral("toggle-maximize") : setting);

        QQuickWindow window;
        window.resize(400, 200);
        TaviWindowDragArea area(window.contentItem());
        // The area covers the top 52 pixels of the 400-wide window, so the double click at (200,
        // 20) lands inside it.
        area.setSize(QSizeF(400, 52));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy handled(&area, &TaviWindowDragArea::doubleClicked);

        QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(handled.count(), 1);
        QTRY_COMPARE(window.windowStates(), Qt::WindowStates(expected));
        // Resets the key so later rows and tests start from the default.
        setDesktopAction(QString());
    }

    // Without a window manager to hand the move to, the window follows the pointer.
    void dragMovesWindow()
    {
        QQuickWindow window;
        window.setGeometry(100, 100, 400, 200);
        TaviWindowDragArea area(window.contentItem());
        area.setSize(QSizeF(400, 52));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.position();

        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 20));
        QTest::mouseMove(&window, QPoint(52, 20));
        // A 2-pixel move after the press must not move the window yet; the later move of 40 by 30
        // pixels must move it.
        QCOMPARE(window.position(), start);
        QTest::mouseMove(&window, QPoint(90, 50));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(90, 50));
        QVERIFY(window.position() != start);
    }
};

QTEST_MAIN(tst_TaviTitlebar)
#include "tst_TaviTitlebar.moc"
