// Quillon on an X server with a loopback StatusNotifierWatcher on its own session bus (a panel
// with a tray): the item registers under the application's name, its tooltip and exported menu
// follow the view model, the panel's Activate toggles the popover, the menu's entries act, a
// menu-bar-only start shows no window, the taskbar hint, and Ctrl+Alt+O from the keyboard.
#include "FakeStatusNotifierWatcher.h"
#include "ShellLaunch.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/App/QuillonApp.h"
#include "QuillonApp/Controllers/MenuBarTorController.h"
#include "QuillonApp/Controllers/StudioTaskbarHint.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Hotkeys/TaviGlobalHotkeyManager.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QScreen>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

class tst_QuillonTray : public QObject
{
    Q_OBJECT

    FakeStatusNotifierWatcher m_watcher;

    // The item the launch registered.
    std::optional<FakeStatusNotifierWatcher::Item> registeredItem()
    {
        if (!QTest::qWaitFor([&] { return m_watcher.items().size() == 1; }, 30000))
            return std::nullopt;
        return m_watcher.items().constFirst();
    }

    const StatusNotifierMenuEntry *entry(const std::optional<StatusNotifierMenuEntry> &layout, const QString &label)
    {
        return layout ? layout->find(label) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QuillonApp::setApplicationIdentity();
        // Qt asks for the tray once, at the first query: the panel is there before.
        QVERIFY2(m_watcher.start(), qPrintable(m_watcher.lastError()));
    }

    void itemRegistersWithTooltipAndMenu_menuBarOnlyStartShowsNoWindow()
    {
        ShellLaunch launch;
        TorSettings settings;
        settings.startInMenuBarOnly = true;
        launch.fixture.saveSettings(settings);
        launch.launch();
        QVERIFY(launch.delegate->hasTrayHost());
        QVERIFY(!launch.window()); // the Studio opens later, through the tray or the menus

        const auto item = registeredItem();
        QVERIFY(item);
        QCOMPARE(m_watcher.title(*item), QStringLiteral("Quillon"));
        QCOMPARE(m_watcher.itemProperty(*item, "Id").toString(), QStringLiteral("Quillon"));
        QCOMPARE(m_watcher.toolTip(*item)->title, QStringLiteral("Quillon — Disconnected"));
        auto layout = m_watcher.menuLayout(*item);
        QVERIFY2(layout, qPrintable(m_watcher.lastError()));
        QCOMPARE(layout->childLabels(), (QStringList{"Connect to Tor", "New Identity (NEWNYM)", "-", "Exit Country", "-",
                                                     "Open Quillon Studio", "Quit Quillon"}));
        QVERIFY(!entry(layout, "New Identity (NEWNYM)")->enabled);
        QCOMPARE(entry(layout, "Quit Quillon")->shortcut, QStringLiteral("Control+Q"));
        const StatusNotifierMenuEntry *countries = entry(layout, "Exit Country");
        QCOMPARE(countries->childLabels().size(), 10);
        QCOMPARE(countries->children.at(0).toggleState, 1); // AUTO
        // Choosing a country from the panel's menu sets it; the check mark follows.
        QVERIFY(m_watcher.clickMenuEntry(*item, countries->children.at(2).id)); // NL
        QTRY_COMPARE_WITH_TIMEOUT(launch.vm().settings().exitCountryCode, QStringLiteral("NL"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(entry(m_watcher.menuLayout(*item), "Exit Country")->children.at(2).toggleState, 1, 60000);

        // Connected through DE: the tooltip carries the compact label, the menu follows.
        TorSettings de = launch.vm().settings();
        de.exitCountryCode = QStringLiteral("DE");
        StudioViewModelProbe::setSettings(launch.vm(), de);
        StudioViewModelProbe::setConnectionState(launch.vm(), TorConnectionState::makeConnected());
        const QString label = TorExitCountry::find("DE").flag + " DE";
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher.toolTip(*item)->title, "Quillon — Protected via Tor · " + label, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_watcher.menuLayout(*item), "Disconnect Tor"), 60000);
        layout = m_watcher.menuLayout(*item);
        QVERIFY(entry(layout, "New Identity (NEWNYM)")->enabled);
        QCOMPARE(entry(layout, "Exit Country")->children.at(1).toggleState, 1); // DE
        QCOMPARE(entry(layout, "Exit Country")->children.at(0).toggleState, 0);

        // Turkish, and the panel asking before it opens the menu.
        launch.vm().setLanguage(TaviLanguage::tr);
        QVERIFY(m_watcher.menuAboutToShow(*item));
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_watcher.menuLayout(*item), "Tor Bağlantısını Kes"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher.toolTip(*item)->title, "Quillon — Tor ile Korunuyor · " + label, 60000);
        launch.vm().setLanguage(TaviLanguage::en);

        // Open Quillon Studio from the menu.
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_watcher.menuLayout(*item), "Open Quillon Studio"), 60000);
        QVERIFY(m_watcher.clickMenuEntry(*item, entry(m_watcher.menuLayout(*item), "Open Quillon Studio")->id));
        QTRY_VERIFY_WITH_TIMEOUT(launch.window() && launch.window()->isVisible(), 60000);

        // The teardown takes the item off the bus.
        QSignalSpy gone(&m_watcher, &FakeStatusNotifierWatcher::itemUnregistered);
        launch.delegate->applicationWillTerminate();
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 30000);
    }

    void activateTogglesThePopover()
    {
        ShellLaunch launch;
        TorSettings settings;
        settings.startInMenuBarOnly = true;
        launch.fixture.saveSettings(settings);
        launch.launch();
        const auto item = registeredItem();
        QVERIFY(item);
        MenuBarTorController *tray = launch.delegate->menuBarController();
        QVERIFY(!tray->isPopoverShown());
        // Not built before its first opening.
        QVERIFY(!tray->hasPopover());

        QVERIFY2(m_watcher.activate(*item, 600, 10), qPrintable(m_watcher.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(tray->isPopoverShown(), 60000);
        QVERIFY(tray->hasPopover());
        QQuickWindow *popover = tray->popover();
        QVERIFY(QTest::qWaitForWindowExposed(popover, 60000));
        QCOMPARE(popover->flags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
        // The popover view's own size: 318 wide, as tall as its content.
        QQuickItem *content = qobject_cast<QQuickView *>(popover)->rootObject();
        QVERIFY(content);
        QCOMPARE(popover->width(), 318);
        // The view follows its content when that grows after the first frame (a state published late).
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(popover->height() - content->implicitHeight()) < 1,
                                  qPrintable(QString::number(popover->height())), 60000);
        // On the screen, at the pointer (the panel gives no item geometry).
        QVERIFY(popover->screen()->availableGeometry().contains(popover->geometry()));
        QTRY_VERIFY_WITH_TIMEOUT(popover->isActive(), 60000);

        // A second click closes it.
        QVERIFY(m_watcher.activate(*item, 600, 10));
        QTRY_VERIFY_WITH_TIMEOUT(!tray->isPopoverShown(), 60000);

        // Open again; another window taking the focus closes it.
        QTest::qWait(500); // past the click-after-deactivation window
        QVERIFY(m_watcher.activate(*item, 600, 10));
        QTRY_VERIFY_WITH_TIMEOUT(tray->isPopoverShown(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(popover->isActive(), 60000);
        launch.delegate->openStudioWindow();
        QVERIFY(QTest::qWaitForWindowExposed(launch.window(), 60000));
        launch.window()->windowHandle()->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(!tray->isPopoverShown(), 60000);

        // Open Studio from the popover closes it too.
        QTest::qWait(500);
        QVERIFY(m_watcher.activate(*item, 600, 10));
        QTRY_VERIFY_WITH_TIMEOUT(tray->isPopoverShown(), 60000);
        QVERIFY(QMetaObject::invokeMethod(popover->contentItem()->childItems().constFirst(), "openStudioRequested"));
        QTRY_VERIFY_WITH_TIMEOUT(!tray->isPopoverShown(), 60000);
        QVERIFY(launch.window()->isVisible());

        // The teardown closes a popover that is open.
        QTest::qWait(500);
        QVERIFY(m_watcher.activate(*item, 600, 10));
        QTRY_VERIFY_WITH_TIMEOUT(tray->isPopoverShown(), 60000);
        launch.delegate->applicationWillTerminate();
        QVERIFY(!popover->isVisible());
    }

    // The first opening after launch, with the pointer (the panel gives no item geometry) near
    // the bottom right corner, as with a panel at the screen's bottom: the popover stands whole
    // above the pointer at its content's height, the first time as every later time, in either
    // language. Screenshots of the first opening.
    void popoverOpensWholeOnTheScreenTheFirstTime_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("tr") << "tr";
    }
    void popoverOpensWholeOnTheScreenTheFirstTime()
    {
        QFETCH(QString, language);
        ShellLaunch launch;
        TorSettings settings;
        settings.startInMenuBarOnly = true;
        launch.fixture.saveSettings(settings);
        launch.launch();
        launch.vm().setLanguage(*TaviLanguage::fromRaw(language));
        const auto item = registeredItem();
        QVERIFY(item);
        MenuBarTorController *tray = launch.delegate->menuBarController();
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        const QPoint pointer = available.bottomRight() - QPoint(40, 12);
        QCursor::setPos(screen, pointer);
        QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(screen), pointer, 60000);

        for (int opening = 1; opening <= 2; ++opening) {
            QVERIFY(m_watcher.activate(*item, pointer.x(), pointer.y()));
            QTRY_VERIFY_WITH_TIMEOUT(tray->isPopoverShown(), 60000);
            QQuickWindow *popover = tray->popover();
            QVERIFY(QTest::qWaitForWindowExposed(popover, 60000));
            QQuickItem *content = qobject_cast<QQuickView *>(popover)->rootObject();
            const QRect frame = popover->geometry();
            QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("opening %1: %2,%3 %4x%5 outside the screen")
                                                               .arg(opening).arg(frame.x()).arg(frame.y())
                                                               .arg(frame.width()).arg(frame.height())));
            QVERIFY2(qAbs(frame.height() - content->implicitHeight()) < 1, qPrintable(QString::number(frame.height())));
            QVERIFY(frame.bottom() < pointer.y()); // above the pointer
            QVERIFY(content->findChild<QQuickItem *>(QStringLiteral("popoverQuitButton")));
            if (opening == 1) {
                const QString directory = QStringLiteral(QUILLON_BINARY_DIR "/screenshots/tst_QuillonTray");
                QVERIFY(QDir().mkpath(directory));
                QVERIFY(popover->grabWindow().save(directory + "/popover-first-opening-" + language + ".png"));
            }
            tray->closePopover();
            QTRY_VERIFY_WITH_TIMEOUT(!tray->isPopoverShown(), 60000);
        }
    }

    // "Hide Dock Icon" keeps the window out of the taskbar while a tray leads back to it.
    void hiddenDockIconSkipsTheTaskbar()
    {
        ShellLaunch launch;
        TorSettings settings;
        settings.hideDockIcon = true;
        launch.fixture.saveSettings(settings);
        launch.launch();
        QVERIFY(launch.delegate->isDockIconHidden());
        QVERIFY(QTest::qWaitForWindowExposed(launch.window(), 60000));
        QVERIFY(StudioTaskbarHint::skipsTaskbar(launch.window()->windowHandle()));
        // The preference switched off in the Studio (here while the window is hidden, where the
        // property follows at once) and on again.
        launch.window()->hide();
        launch.vm().setHideDockIcon(false);
        QVERIFY(!launch.delegate->isDockIconHidden());
        QVERIFY(!StudioTaskbarHint::skipsTaskbar(launch.window()->windowHandle()));
        launch.vm().setHideDockIcon(true);
        QVERIFY(launch.delegate->isDockIconHidden());
        QVERIFY(StudioTaskbarHint::skipsTaskbar(launch.window()->windowHandle()));
    }

    void quitFromTheTrayEndsTheMainLoop()
    {
        ShellLaunch launch;
        launch.launch();
        const auto item = registeredItem();
        QVERIFY(item);
        const auto connection = connect(qApp, &QCoreApplication::aboutToQuit, launch.delegate.get(),
                                        [&launch] { launch.delegate->applicationWillTerminate(); });
        const auto layout = m_watcher.menuLayout(*item);
        QVERIFY(entry(layout, "Quit Quillon"));
        const int quitId = entry(layout, "Quit Quillon")->id;
        QTimer::singleShot(0, this, [&] { m_watcher.clickMenuEntry(*item, quitId); });
        QCOMPARE(ShellLaunch::execUntilQuit(), 0);
        disconnect(connection);
        QVERIFY(launch.delegate->isTerminated());
        QTRY_VERIFY_WITH_TIMEOUT(m_watcher.items().isEmpty(), 30000);
    }

    // Ctrl+Alt+O from the keyboard toggles the connection, wherever the focus is.
    void globalHotkeyTogglesTheConnection()
    {
        ShellLaunch launch;
        launch.launch();
        QVERIFY(launch.delegate->hotkeyManager()->isAvailable());
        QCOMPARE(launch.fixture.supervisor.starts.size(), 0);
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+o")});
        QVERIFY(xdotool.waitForFinished(30000));
        QCOMPARE(xdotool.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(launch.fixture.supervisor.starts.size(), 1, 60000);
        QVERIFY(launch.vm().isActive());
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+o")});
        QVERIFY(xdotool.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!launch.vm().isActive(), 60000);
        QVERIFY(launch.fixture.supervisor.stops >= 1);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_QuillonTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuillonTray.moc"
