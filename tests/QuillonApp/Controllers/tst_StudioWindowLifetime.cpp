// The Studio window on an X server without a window manager, as the launch makes it (menu bar,
// root view, delegate): it outlives the version-and-logs sheet and whatever the views' garbage
// collector ends afterwards, and a quillon://open afterwards shows the same window.
#include "ShellLaunch.h"

#include "QuillonApp/App/QuillonApp.h"

#include <QApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

namespace {

// The first item named `name` in the view's item tree (also one a Repeater or Loader made).
QQuickItem *itemNamed(QQuickWidget *view, const QString &name)
{
    QList<QQuickItem *> pending{view->quickWindow()->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == name)
            return item;
        pending << item->childItems();
    }
    return nullptr;
}

QWindow *shownSheet()
{
    for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->objectName() == QLatin1String("versionSheet") && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

} // namespace

class tst_StudioWindowLifetime : public QObject
{
    Q_OBJECT

    // Clicks the middle of the named item of the root view with the mouse.
    static bool click(QQuickWidget *view, const QString &name)
    {
        QQuickItem *item = itemNamed(view, name);
        if (!item || !item->isVisible())
            return false;
        QTest::mouseClick(view, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }

    // One turn of the mouse wheel down over the middle of the view.
    static void turnWheel(QQuickWidget *view)
    {
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &event);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuillonApp::setApplicationIdentity();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    // Badge, sheet, Escape, the Leak Shield tab, two turns of the wheel: the window stays shown,
    // also once the collector has run and what it ended is gone; hidden, quillon://open brings
    // the same window back.
    void windowOutlivesTheVersionSheet()
    {
        ShellLaunch launch;
        launch.launch();
        QPointer<TorStudioWindow> window = launch.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        window->resize(window->minimumSize());
        QQuickWidget *view = launch.delegate->studioWindowController()->rootView();
        QTRY_COMPARE_WITH_TIMEOUT(view->size(), TorStudioWindowController::minimumSize, 60000);

        QVERIFY(click(view, QStringLiteral("versionBadge")));
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet(), 60000);
        QPointer<QWindow> sheet = shownSheet();
        QVERIFY(QTest::qWaitForWindowExposed(sheet, 60000));
        sheet->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(sheet, 60000));
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 60000);

        QVERIFY(click(view, QStringLiteral("tab_leakShield")));
        QTRY_VERIFY_WITH_TIMEOUT(itemNamed(view, QStringLiteral("leakShieldAndProfilesView")), 60000);
        turnWheel(view);
        turnWheel(view);
        // The collector runs when the views' scripts allocate enough (a new tab, the wheel): here
        // now, and what it ends goes with the deferred deletes.
        launch.delegate->qmlEngine()->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(window);
        QCOMPARE(launch.window(), window.data());
        QVERIFY(window->isVisible());
        QVERIFY(window->windowHandle() && window->windowHandle()->isExposed());

        window->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!window->windowHandle()->isExposed(), 60000);
        launch.delegate->applicationOpenURLs({QUrl(QStringLiteral("quillon://open"))});
        QVERIFY(window);
        QCOMPARE(launch.window(), window.data());
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        QCOMPARE(itemNamed(view, QStringLiteral("tab_leakShield"))->property("selected"), QVariant(true));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_StudioWindowLifetime test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StudioWindowLifetime.moc"
