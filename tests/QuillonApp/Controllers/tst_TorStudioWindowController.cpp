// The Studio window offscreen on two screens: its first frame, its minimum, the same window
// after a close, every control of its views reachable under the menu bar, and its frame kept in
// the user defaults and restored onto a visible screen.
#include "DesignViewsChecks.h"
#include "ShellTestScreens.h"
#include "StudioViewHarness.h"
#include "StudioViewModelFixture.h"

#include "QuillonApp/Controllers/TorStudioWindow.h"
#include "QuillonApp/Controllers/TorStudioWindowController.h"
#include "TaviKit/Platform/TaviUserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

class tst_TorStudioWindowController : public QObject
{
    Q_OBJECT

    std::unique_ptr<StudioViewModelFixture> m_fixture;
    std::unique_ptr<QQmlEngine> m_engine;

    std::unique_ptr<TorStudioWindowController> makeController()
    {
        return std::make_unique<TorStudioWindowController>(m_fixture->vm(), *m_engine);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<StudioViewModelFixture>();
        m_fixture->installTor();
        m_fixture->make();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }

    void cleanup()
    {
        m_engine.reset();
        m_fixture.reset();
    }

    void screensAreTheTwoOfTheTest()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), ShellTestScreens::primary);
    }

    void firstWindowIsCentredWithItsSizeAndMinimum()
    {
        auto controller = makeController();
        QVERIFY(!controller->window());
        TorStudioWindow *window = controller->ensureWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillon — by Brimstead"));
        QCOMPARE(window->geometry(), QRect(230, 120, 1140, 760));
        QVERIFY(!window->isVisible()); // showing is the caller's business
        QCOMPARE(window->minimumSize(), QSize(980, 650)); // the view's minimum, no menu bar here
        QCOMPARE(controller->rootView()->status(), QQuickWidget::Ready);
        QVERIFY(controller->rootView()->rootObject());
        QCOMPARE(controller->rootView()->rootObject()->objectName(), QStringLiteral("mainTorStudioView"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        window->resize(400, 300);
        QTRY_VERIFY_WITH_TIMEOUT(window->width() >= 980 && controller->rootView()->height() >= 650, 60000);
    }

    void theSameWindowAfterAClose_stillOnItsTab()
    {
        auto controller = makeController();
        TorStudioWindow *window = controller->ensureWindow();
        QCOMPARE(controller->ensureWindow(), window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        m_fixture->vm().setSelectedTab(TorStudioTab::bridgesLogs);
        QVERIFY(!window->close()); // refused: it hides instead
        QVERIFY(!window->isVisible());
        QCOMPARE(controller->ensureWindow(), window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        QObject *root = controller->rootView()->rootObject();
        QVERIFY(root->findChild<QQuickItem *>(QStringLiteral("tabContent")));
        QTRY_COMPARE_WITH_TIMEOUT(root->findChild<QQuickItem *>(QStringLiteral("tabContent"))->property("item").value<QQuickItem *>()->objectName(),
                     QStringLiteral("bridgesAndLogsView"), 60000);
    }

    // A click on the header's version badge opens the version-and-logs sheet over the window,
    // in the Studio's language; its close button ends it, and the next click opens a fresh one.
    void versionBadgeOpensTheVersionSheet_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << "en" << "Quillon · Version & Logs";
        QTest::newRow("tr") << "tr" << "Quillon · Sürüm & Loglar";
    }
    void versionBadgeOpensTheVersionSheet()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        m_fixture->vm().setLanguage(*TaviLanguage::fromRaw(language));
        auto controller = makeController();
        TorStudioWindow *window = controller->ensureWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        QQuickWidget *view = controller->rootView();
        const auto sheet = [] {
            for (QWindow *candidate : QGuiApplication::topLevelWindows())
                if (candidate->objectName() == QLatin1String("versionSheet") && candidate->isVisible())
                    return candidate;
            return static_cast<QWindow *>(nullptr);
        };
        const auto clickItem = [&](const QString &name) {
            QQuickItem *item = view->rootObject()->findChild<QQuickItem *>(name);
            QVERIFY2(item && item->isVisible(), qPrintable(name));
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
        };
        QVERIFY(!sheet());
        clickItem(QStringLiteral("versionBadge"));
        QTRY_VERIFY_WITH_TIMEOUT(sheet(), 60000);
        QWindow *shown = sheet();
        QVERIFY(QTest::qWaitForWindowExposed(shown, 60000));
        QCOMPARE(shown->title(), title);
        QVERIFY(shown->width() >= 720 && shown->height() >= 560);
        const QString shots = QStringLiteral(QUILLON_BINARY_DIR "/screenshots/tst_TorStudioWindowController");
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(static_cast<QQuickWindow *>(shown)->grabWindow().save(shots + "/version-sheet-" + language + ".png"));
        QCOMPARE(shown->transientParent(), window->windowHandle());
        // The sheet's own close button.
        QQuickItem *close = shown->findChild<QQuickItem *>(QStringLiteral("logsCloseButton"));
        QVERIFY(close);
        QTest::mouseClick(shown, Qt::LeftButton, {},
                          close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet(), 60000);
        clickItem(QStringLiteral("versionBadge"));
        QTRY_VERIFY_WITH_TIMEOUT(sheet(), 60000);
        // Closed from the desktop: the sheet and its scene go.
        QPointer<QWindow> second = sheet();
        second->close();
        QTRY_VERIFY_WITH_TIMEOUT(!second, 60000);
        controller.reset();
        m_fixture->vm().setLanguage(TaviLanguage::en);
    }

    // Only the controller ends the window: a deferred delete of it, or one of its native window
    // (which hands the event on to it), is refused and leaves both as they were.
    void onlyTheControllerEndsTheWindow()
    {
        auto controller = makeController();
        QPointer<TorStudioWindow> window = controller->ensureWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        QPointer<QWindow> handle = window->windowHandle();
        window->deleteLater();
        handle->deleteLater();
        const char *refused = "refused a deferred delete of the Studio window: its controller ends it";
        QTest::ignoreMessage(QtWarningMsg, refused);
        QTest::ignoreMessage(QtWarningMsg, refused);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window);
        QVERIFY(handle);
        QCOMPARE(window->windowHandle(), handle.data());
        QVERIFY(handle->isExposed());
        QCOMPARE(controller->ensureWindow(), window.data());
    }

    // Nothing else leads back to the window without a tray: closing only minimises it.
    void closeMinimisesWithoutATray()
    {
        auto controller = makeController();
        controller->setCloseMinimises(true);
        TorStudioWindow *window = controller->ensureWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        window->close();
        QVERIFY(window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window->isMinimized(), 60000);
    }

    // The smallest window, and a larger one, shows the whole root view under the menu bar: the
    // view lies inside the window at least at its minimum, and Tab reaches every control of
    // every tab, each scrolled into sight with its focus ring inside the window. Screenshots
    // of the whole window, menu bar included (build/test/screenshots).
    void everyControlShowsUnderTheMenuBar_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size"); // none: the window's minimum
        for (const char *tab : {"circuitMap", "streamsTraffic", "leakShield", "bridgesLogs"}) {
            for (const char *language : {"en", "tr"})
                QTest::addRow("%s, %s, smallest", tab, language) << QString::fromLatin1(tab) << QString::fromLatin1(language) << QSize();
            QTest::addRow("%s, en, 1140x760", tab) << QString::fromLatin1(tab) << QStringLiteral("en") << QSize(1140, 760);
        }
    }
    void everyControlShowsUnderTheMenuBar()
    {
        QFETCH(QString, selected);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        using namespace DesignViewsChecks;
        TorStudioViewModel &vm = m_fixture->vm();
        vm.setLanguage(*TaviLanguage::fromRaw(language));
        StudioViewHarness::showEveryKindOfControl(vm);
        vm.setProperty("selectedTab", selected);
        QMenuBar bar;
        for (const char *menu : {"Application", "Edit", "Quillon", "Window"})
            bar.addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("Item"));
        auto controller = makeController();
        controller->setMenuBar(&bar);
        TorStudioWindow *window = controller->ensureWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
        QQuickWidget *view = controller->rootView();
        const int menuHeight = bar.sizeHint().height();
        QVERIFY(menuHeight > 0);
        // The smallest window is the view's minimum with the menu bar above it.
        QCOMPARE(window->minimumSize(), TorStudioWindowController::minimumSize + QSize(0, menuHeight));
        window->resize(size.isValid() ? size : QSize(0, 0));
        const QSize expected = size.isValid() ? size : window->minimumSize();
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), expected, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(view->geometry(), QRect(0, menuHeight, expected.width(), expected.height() - menuHeight), 60000);
        QCOMPARE(bar.geometry(), QRect(0, 0, expected.width(), menuHeight));

        window->activateWindow();
        view->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(view->quickWindow()->activeFocusItem(), 60000);
        // Settled once the widget drew a frame of its own (as it does on screen).
        const KeyboardScene keys{*view->quickWindow(), [view] {
                                     QCoreApplication::processEvents();
                                     QSignalSpy drawn(view->quickWindow(), &QQuickWindow::afterRendering);
                                     view->quickWindow()->update();
                                     QVERIFY(drawn.wait(60000));
                                 }};
        TabRound round;
        QCOMPARE(fullTabRoundProblems(keys, round), QString());
        // The round went past the header into the tab.
        QVERIFY(round.stops.size() > 6);

        // The last stop (the tab scrolled to its end) pictured with its ring.
        focusStart(keys);
        for (qsizetype i = 0; i < round.stops.size(); ++i)
            tab(keys);
        QCOMPARE(view->quickWindow()->activeFocusItem(), round.stops.constLast());
        const QString shots = QStringLiteral(QUILLON_BINARY_DIR "/screenshots/tst_TorStudioWindowController");
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(window->grab().save(shots + QStringLiteral("/window-%1x%2-%3-%4.png")
                                                .arg(expected.width()).arg(expected.height()).arg(selected, language)));
        controller.reset();
        vm.setLanguage(TaviLanguage::en);
    }

    void takesTheMenuBarAndGivesItBack()
    {
        QMenuBar bar;
        bar.addMenu(QStringLiteral("Quillon"));
        QPointer<QMenuBar> kept(&bar);
        {
            auto controller = makeController();
            controller->setMenuBar(&bar);
            TorStudioWindow *window = controller->ensureWindow();
            QCOMPARE(window->menuBar(), &bar);
        }
        // The window went; the menu bar (its owner's) stays.
        QVERIFY(kept);
        QVERIFY(!bar.parent());
    }

    void frameIsKeptAndRestored()
    {
        {
            auto controller = makeController();
            TorStudioWindow *window = controller->ensureWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window, 60000));
            window->setGeometry(100, 80, 1200, 800);
            window->hide(); // written at once when it hides
        }
        QCOMPARE(TaviUserDefaults::string(TorStudioWindowController::frameAutosaveName), QStringLiteral("100 80 1200 800"));
        auto controller = makeController();
        QCOMPARE(controller->ensureWindow()->geometry(), QRect(100, 80, 1200, 800));
    }

    void savedFrameLandsOnAVisibleScreen_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QRect>("restored");
        QTest::newRow("on the second screen") << "1700 100 1000 700" << QRect(1700, 100, 1000, 700);
        QTest::newRow("across both screens") << "1200 50 1140 760" << QRect(1200, 50, 1140, 760);
        QTest::newRow("on a screen that is gone") << "4000 200 1140 760" << QRect(230, 120, 1140, 760);
        QTest::newRow("title bar above the screens") << "100 -600 1140 760" << QRect(230, 120, 1140, 760);
        QTest::newRow("only a sliver shows") << "-1100 100 1140 760" << QRect(230, 120, 1140, 760);
        QTest::newRow("smaller than the minimum") << "50 60 300 200" << QRect(50, 60, 980, 650);
        QTest::newRow("not four numbers") << "100 80 wide 800" << QRect(230, 120, 1140, 760);
        QTest::newRow("no size") << "100 80 0 800" << QRect(230, 120, 1140, 760);
    }
    void savedFrameLandsOnAVisibleScreen()
    {
        QFETCH(QString, saved);
        QFETCH(QRect, restored);
        TaviUserDefaults::setValue(TorStudioWindowController::frameAutosaveName, saved);
        auto controller = makeController();
        QCOMPARE(controller->ensureWindow()->geometry(), restored);
        TaviUserDefaults::remove(TorStudioWindowController::frameAutosaveName);
    }
};

int main(int argc, char **argv)
{
    ShellTestScreens::install();
    QApplication app(argc, argv);
    tst_TorStudioWindowController test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TorStudioWindowController.moc"
