// The tray popover offscreen over a view model on fakes: it loads in every state without a
// warning; its buttons reach the view model and the tray's hooks; what tor says is shown as
// written; screenshots in English and Turkish (build/test/screenshots/tst_MenuBarTorPopoverView).
#include "../CircuitViewsTestData.h"
#include "DesignViewsChecks.h"
#include "../../ViewModels/StudioConnectionSteps.h"
#include "DesignViewsOutsideText.h"

#include "QuillonApp/Controllers/MenuBarTorController.h"
#include "QuillonCore/Engine/TorControlClientError.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

// Puts a text from outside (tor's answers, the check service's) into the view model.
using PopoverOutsideTextPut = void (*)(TorStudioViewModel &vm, const QString &text);
Q_DECLARE_METATYPE(PopoverOutsideTextPut)

class tst_MenuBarTorPopoverView : public CircuitViewsTest
{
    Q_OBJECT

    DesignViewsOutsideText m_outside;

private Q_SLOTS:
    void everyStateLoads() { loadsInEveryState(kPopover); }

    void popoverButtonsReachTheViewModel()
    {
        TorSettings settings = vm().settings();
        settings.exitCountryCode = QStringLiteral("DE");
        StudioViewModelProbe::setSettings(vm(), settings);
        auto scene = open(kPopover);
        QVERIFY(scene->ready());
        QVERIFY(fitPopover(*scene));
        QVERIFY(scene->find("popoverTile_DE")->property("selected").toBool());
        QVERIFY(scene->click("popoverTile_AUTO"));
        QCOMPARE(vm().settings().exitCountryCode, QStringLiteral("AUTO"));
        QVERIFY(scene->find("popoverTile_AUTO")->property("selected").toBool());
        QCOMPARE(textOf(*scene, "popoverExitBadge"), QStringLiteral("🌐 AUTO"));

        QVERIFY(!scene->find("popoverNewIdentityButton")->isEnabled());
        QVERIFY(scene->click("popoverConnectButton"));
        QCOMPARE(fixture().supervisor.starts.size(), 1);
        QVERIFY(vm().isActive());
        QVERIFY(scene->settle());
        QVERIFY(scene->click("popoverConnectButton"));
        QVERIFY(!vm().isActive());

        QSignalSpy openStudio(scene->rootObject(), SIGNAL(openStudioRequested()));
        QSignalSpy quit(scene->rootObject(), SIGNAL(quitRequested()));
        QVERIFY(fitPopover(*scene));
        QVERIFY(scene->click("popoverOpenStudioButton"));
        QVERIFY(scene->click("popoverQuitButton"));
        QCOMPARE(openStudio.size(), 1);
        QCOMPARE(quit.size(), 1);
    }

    // In the tray's popover, Open Studio and Quit reach the hooks the application gives the tray.
    void trayPopoverButtonsReachTheHooks()
    {
        int openStudio = 0;
        int quit = 0;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        MenuBarTorController tray(vm(), engine, {[&] { ++openStudio; }, [&] { ++quit; }});
        QQuickItem *root = qobject_cast<QQuickView *>(tray.popover())->rootObject();
        QVERIFY(root);
        QQuickItem *quitButton = root->findChild<QQuickItem *>(QStringLiteral("popoverQuitButton"));
        QQuickItem *openButton = root->findChild<QQuickItem *>(QStringLiteral("popoverOpenStudioButton"));
        QVERIFY(quitButton && openButton);
        QVERIFY(QMetaObject::invokeMethod(openButton, "clicked"));
        QCOMPARE(openStudio, 1);
        QCOMPARE(quit, 0);
        QVERIFY(QMetaObject::invokeMethod(quitButton, "clicked"));
        QCOMPARE(quit, 1);
        tray.tearDown();
    }


    // A tile chosen in the popover while tor stalls: the badge and the tile show it as on its
    // way; tor refuses it: a message says which exit is still in use until it is dismissed.
    void exitChoicePendingThenRefused_data() { StudioViewHarness::addLanguageRows(); }
    void exitChoicePendingThenRefused()
    {
        QFETCH(QString, language);
        const bool turkish = language == QLatin1String("tr");
        StudioViewModelFixture &connected = m_view.renewFixture();
        StudioConnectionSteps::ready(connected).setLanguage(*TaviLanguage::fromRaw(language));
        QVERIFY(StudioConnectionSteps::connectFully(connected));
        const auto stall =
            connected.controlPort.exitCountries.pushHeldError(TorControlClientError::commandFailed(552, "Unrecognized option"));
        auto scene = open(kPopover);
        QVERIFY(scene->ready());
        QVERIFY(fitPopover(*scene));
        QVERIFY(scene->click("popoverTile_NL"));
        connected.advance(7);
        QVERIFY(fitPopover(*scene));
        QCOMPARE(textOf(*scene, "popoverExitBadge"), QStringLiteral("🇳🇱 NL…"));
        QCOMPARE(textOf(*scene, "popoverExitPending"), turkish ? QStringLiteral("Çıkış ülkesi değiştiriliyor: 🇳🇱 Hollanda…")
                                                               : QStringLiteral("Switching the exit to 🇳🇱 Netherlands…"));
        QVERIFY(scene->find("popoverTile_NL")->property("pending").toBool());
        QVERIFY(scene->find("popoverTile_AUTO")->property("selected").toBool());
        QVERIFY(scene->saveScreenshot("popover-exit-pending-" + language).size());

        stall->open();
        connected.advance(10); // the toast has gone
        QVERIFY(fitPopover(*scene));
        QVERIFY(!scene->shown("popoverExitPending"));
        QCOMPARE(textOf(*scene, "popoverExitBadge"), QStringLiteral("🌐 AUTO"));
        QVERIFY(scene->shown("popoverExitFailure"));
        QCOMPARE(textOf(*scene, "popoverExitFailureText"), vm().exitSwitchFailureText());
        QVERIFY(scene->saveScreenshot("popover-exit-refused-" + language).size());
        QCOMPARE(scene->unnamedControls(), QStringList());
        // Every control Tab reaches, the close button and the tiles among them, shows the ring.
        const DesignViewsChecks::TabRound round = DesignViewsChecks::tabRound(*scene);
        QCOMPARE(round.withoutRing.join(u'\n'), QString());
        QCOMPARE(round.outOfSight.join(u'\n'), QString());
        QCOMPARE(round.stops.size(), DesignViewsChecks::tabStops(*scene).size());
        QVERIFY(round.stops.contains(scene->find("popoverExitFailureClose")));
        QVERIFY(scene->click("popoverExitFailureClose"));
        QVERIFY(!vm().exitSwitchFailure());
        QVERIFY(fitPopover(*scene));
        QVERIFY(!scene->shown("popoverExitFailure"));
    }

    // What tor reports is shown as written, also when it looks like markup: nothing of it is drawn as
    // markup, and no image it names is fetched.
    void outsideTextShownAsWritten_data()
    {
        QTest::addColumn<PopoverOutsideTextPut>("put");
        QTest::newRow("error") << PopoverOutsideTextPut([](TorStudioViewModel &vm, const QString &text) {
            StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeError(text));
        });
        QTest::newRow("bootstrap") << PopoverOutsideTextPut([](TorStudioViewModel &vm, const QString &text) {
            StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(42, text));
        });
    }

    void outsideTextShownAsWritten()
    {
        QFETCH(PopoverOutsideTextPut, put);
        QVERIFY(m_outside.listening());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString written = m_outside.markup(tag);
        put(vm(), written);
        auto scene = open(kPopover);
        QVERIFY(scene->ready());
        QVERIFY(fitPopover(*scene));
        QTRY_VERIFY(DesignViewsOutsideText::shows(*scene, written));
        QCOMPARE(m_outside.fetched(*scene).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(*scene, written), QString());
        QVERIFY(scene->saveScreenshot(QStringLiteral("popover-outside-text-") + tag).size());
    }

    void screenshots_data() { StudioViewHarness::addLanguageRows(); }
    void screenshots()
    {
        QFETCH(QString, language);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        {
            putConnectedWithThreeCircuits();
            auto scene = open(kPopover);
            QVERIFY(scene->ready());
            QVERIFY(fitPopover(*scene));
            QVERIFY(scene->saveScreenshot("popover-connected-" + language).size());
            // Every control is named for screen readers.
            QCOMPARE(scene->unnamedControls(), QStringList());
            // Both rates fit their tile.
            QCOMPARE(textOf(*scene, "popoverMetricValue_0"), QStringLiteral("48.2 KB/s / 6.3 KB/s"));
            QVERIFY(!scene->find("popoverMetricValue_0")->property("truncated").toBool());
            // The longest two rates fit as well, beside the two port tiles.
            StudioViewModelProbe::setTrafficSnapshot(vm(), traffic(999'900, 999'900));
            QVERIFY(fitPopover(*scene));
            QCOMPARE(textOf(*scene, "popoverMetricValue_0"), QStringLiteral("999.9 KB/s / 999.9 KB/s"));
            QVERIFY(!scene->find("popoverMetricValue_0")->property("truncated").toBool());
            QVERIFY(!scene->find("popoverMetricValue_1")->property("truncated").toBool());
            QVERIFY(!scene->find("popoverMetricValue_2")->property("truncated").toBool());
            StudioViewModelProbe::setConnectionState(
                vm(), TorConnectionState::makeBootstrapping(40, "Loading relay descriptors for the network"));
            StudioViewModelProbe::setHTTPBridgeStats(vm(), false, 0, 0);
            StudioViewModelProbe::setTrafficSnapshot(vm(), traffic(0, 0));
            QVERIFY(fitPopover(*scene));
            QVERIFY(scene->saveScreenshot("popover-bootstrapping-" + language).size());
        }
    }
};

QTEST_MAIN(tst_MenuBarTorPopoverView)

#include "tst_MenuBarTorPopoverView.moc"
