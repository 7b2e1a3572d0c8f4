// Quillon on an X server without any tray (no StatusNotifierWatcher on its bus, no XEmbed
// manager): the Studio window stands in. It opens at launch even when the settings ask to
// start in the tray alone, closing it minimises it, and the taskbar entry is never hidden.
#include "ShellLaunch.h"

#include "QuillonApp/App/QuillonApp.h"
#include "QuillonApp/Controllers/MenuBarTorController.h"
#include "QuillonApp/Controllers/StudioTaskbarHint.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

class tst_QuillonWithoutTray : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QuillonApp::setApplicationIdentity();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void theWindowStandsInForTheTray()
    {
        ShellLaunch launch;
        TorSettings settings;
        settings.startInMenuBarOnly = true;
        settings.hideDockIcon = true;
        launch.fixture.saveSettings(settings);
        launch.launch();
        QVERIFY(!launch.delegate->hasTrayHost());
        QVERIFY(!launch.delegate->menuBarController()->statusItem()->isVisible());
        QVERIFY(launch.window());
        QVERIFY(QTest::qWaitForWindowExposed(launch.window(), 60000));
        QVERIFY(!StudioTaskbarHint::skipsTaskbar(launch.window()->windowHandle()));
        QVERIFY(!launch.delegate->isDockIconHidden());

        launch.window()->close();
        QTRY_VERIFY_WITH_TIMEOUT(launch.window()->isMinimized(), 60000);
        launch.delegate->openStudioWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!launch.window()->isMinimized(), 60000);
        QVERIFY(launch.window()->isVisible());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_QuillonWithoutTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuillonWithoutTray.moc"
