// The Studio window offscreen on two screens: its first frame, its minimum, the same window
// after a close, and its frame kept in the user defaults and restored onto a visible screen.
#include "ShellTestScreens.h"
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
        QCOMPARE(controller->rootView()->minimumSize(), QSize(980, 650));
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
