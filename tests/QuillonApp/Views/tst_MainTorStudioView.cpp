// The Studio root view offscreen over a view model on fakes: one selected tab and a new tab
// view at each selection, the main buttons by state, the kill-switch banner, the warning about
// an unreadable settings file, the toast, the Turkish texts; screenshots in English and Turkish
// (build/test/screenshots).
#include "DesignViewsChecks.h"
#include "QuillonFullDisk.h"
#include "StudioViewHarness.h"
#include "StudioViewModelProbe.h"
#include "../ViewModels/StudioConnectionSteps.h"

#include "QuillonApp/Controllers/TorStudioWindowController.h"
#include "QuillonApp/Views/MainStudioHeader.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "QuillonCore/Models/TorLeakCheckResult.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

namespace {

// The title and symbol a button's label shows.
QPair<QString, QString> labelOf(QQuickItem *button)
{
    if (!button)
        return {};
    QQuickItem *label = button->property("contentItem").value<QQuickItem *>();
    if (!label)
        return {};
    return {label->property("text").toString(), label->property("symbol").toString()};
}

} // namespace

class tst_MainTorStudioView : public QObject
{
    Q_OBJECT

    StudioViewHarness m_view;

    TorStudioViewModel &vm() { return m_view.vm(); }
    QuillonQmlScene &scene() { return m_view.scene(); }

    // The toast layer is fully in (or out) once its 0.2 s animation ran.
    bool toastSettled(bool shown)
    {
        QQuickItem *layer = scene().find("toastLayer");
        return layer && QTest::qWaitFor([&] { return qFuzzyCompare(layer->opacity(), shown ? 1.0 : 0.0); }, 60000)
            && scene().settle();
    }

private Q_SLOTS:
    void initTestCase() { StudioViewHarness::nameTheApplication(); }

    void init()
    {
        m_view.makeViewModel();
        QVERIFY(m_view.openStudio());
    }

    void cleanup() { m_view.reset(); }

    void exactlyOneTabIsSelected_andItsViewIsMadeAnew()
    {
        const QStringList tabs{"circuitMap", "streamsTraffic", "leakShield", "bridgesLogs"};
        const QStringList views{"circuitMapView", "streamsAndTrafficView", "leakShieldAndProfilesView",
                                "bridgesAndLogsView"};
        QPointer<QQuickItem> first = scene().find("circuitMapView");
        QVERIFY(first);
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < tabs.size(); ++i) {
                QVERIFY(scene().click("tab_" + tabs.at(i)));
                QCOMPARE(vm().selectedTabRaw(), tabs.at(i));
                int selected = 0;
                for (const QString &tab : tabs)
                    selected += scene().find("tab_" + tab)->property("selected").toBool() ? 1 : 0;
                QCOMPARE(selected, 1);
                QVERIFY(scene().find("tab_" + tabs.at(i))->property("selected").toBool());
                // Only the selected tab's view exists.
                for (int j = 0; j < views.size(); ++j)
                    QCOMPARE(scene().find(views.at(j)) != nullptr, i == j);
            }
        }
        // Back on the map: a new view, the first one is gone.
        QVERIFY(scene().click("tab_circuitMap"));
        QTRY_VERIFY_WITH_TIMEOUT(!first, 60000);
        QVERIFY(scene().find("circuitMapView"));
        // Selected from outside (the Settings item).
        vm().setSelectedTab(TorStudioTab::bridgesLogs);
        QVERIFY(scene().find("bridgesAndLogsView"));
        QVERIFY(scene().find("tab_bridgesLogs")->property("selected").toBool());
    }

    void mainButtonsFollowTheState_data()
    {
        QTest::addColumn<TorConnectionState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("newIdentityEnabled");
        QTest::newRow("stopped") << TorConnectionState::makeStopped() << "Connect Tor" << "shield.lefthalf.filled" << false;
        QTest::newRow("missing tor") << TorConnectionState::makeMissingBinary() << "Connect Tor"
                                     << "shield.lefthalf.filled" << false;
        QTest::newRow("error") << TorConnectionState::makeError("exit 1") << "Connect Tor" << "shield.lefthalf.filled"
                               << false;
        QTest::newRow("bootstrapping") << TorConnectionState::makeBootstrapping(42, "Loading") << "Disconnect"
                                       << "stop.fill" << false;
        QTest::newRow("connected") << TorConnectionState::makeConnected() << "Disconnect" << "stop.fill" << true;
        QTest::newRow("reconnecting") << TorConnectionState::makeReconnecting() << "Disconnect" << "stop.fill" << false;
    }
    void mainButtonsFollowTheState()
    {
        QFETCH(TorConnectionState, state);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(bool, newIdentityEnabled);
        StudioViewModelProbe::setConnectionState(vm(), state);
        QQuickItem *connect = scene().find("connectButton");
        QQuickItem *newIdentity = scene().find("newIdentityButton");
        QCOMPARE(labelOf(connect), qMakePair(title, symbol));
        QVERIFY(connect->isEnabled());
        QCOMPARE(labelOf(newIdentity), qMakePair(QStringLiteral("New Identity"), QStringLiteral("arrow.triangle.2.circlepath")));
        QCOMPARE(newIdentity->isEnabled(), newIdentityEnabled);
        QCOMPARE(connect->property("tooltipText").toString(), QStringLiteral("Toggle Tor onion tunnel (Ctrl+Alt+O)"));
        QCOMPARE(newIdentity->property("tooltipText").toString(),
                 QStringLiteral("Build fresh 3-hop Tor circuits (Ctrl+Shift+N)"));
    }

    // The main button connects while stopped and disconnects while active.
    // Found as a screen reader finds it: a button by its name.
    void mainButtonConnectsAndDisconnects()
    {
        QVERIFY(scene().click(scene().findAccessible(QAccessible::Button, QStringLiteral("Connect Tor")), "Connect Tor"));
        QCOMPARE(m_view.fixture().supervisor.starts.size(), 1);
        QVERIFY(vm().isActive());
        QCOMPARE(labelOf(scene().find("connectButton")).first, QStringLiteral("Disconnect"));
        QVERIFY(scene().click(scene().findAccessible(QAccessible::Button, QStringLiteral("Disconnect")), "Disconnect"));
        QVERIFY(!vm().isActive());
        QCOMPARE(labelOf(scene().find("connectButton")).first, QStringLiteral("Connect Tor"));
    }

    void killSwitchBannerShowsAndCloses()
    {
        QQuickItem *banner = scene().find("killSwitchBanner");
        QVERIFY(banner);
        QVERIFY(!banner->isVisible());
        const QString message = QStringLiteral("Kill-Switch: Tor stopped unexpectedly; system proxy restored.");
        vm().setKillSwitchAlertBanner(message);
        QVERIFY(banner->isVisible());
        QCOMPARE(m_view.text("bannerMessage"), message);
        // Between the divider and the tab content.
        QQuickItem *divider = scene().find("headerDivider");
        QQuickItem *content = scene().find("tabContent");
        QVERIFY(scene().settle());
        QVERIFY(banner->y() >= divider->y() + divider->height());
        QVERIFY(content->y() >= banner->y() + banner->height());
        QVERIFY(scene().click("bannerCloseButton"));
        QCOMPARE(vm().killSwitchAlertBanner(), std::nullopt);
        QVERIFY(!banner->isVisible());
    }

    // A settings file that could not be read: a warning under the header for as long as it
    // lasts (no close button), in the view model's language; gone once the file reads again.
    void unreadableSettingsFileShowsALastingWarning()
    {
        QQuickItem *banner = scene().find("settingsWarningBanner");
        QVERIFY(banner);
        QVERIFY(!banner->isVisible());

        QString path;
        m_view.makeViewModel([&](StudioViewModelFixture &f) {
            path = f.productDirectory() + "/settings.json";
            QDir().mkpath(f.productDirectory());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("{\"socksPort\": ");
        });
        QVERIFY(m_view.openStudio());
        banner = scene().find("settingsWarningBanner");
        QVERIFY(banner->isVisible());
        QCOMPARE(m_view.text("settingsWarningMessage"), *vm().settingsFileWarning());
        QVERIFY(m_view.text("settingsWarningMessage").startsWith("Quillon could not read its settings file " + path));
        QQuickItem *divider = scene().find("headerDivider");
        QQuickItem *content = scene().find("tabContent");
        QVERIFY(scene().settle());
        QVERIFY(banner->y() >= divider->y() + divider->height());
        QVERIFY(content->y() >= banner->y() + banner->height());
        QVERIFY(!scene().find("settingsWarningCloseButton"));
        m_view.fixture().advance(60);
        QVERIFY(banner->isVisible());
        vm().setLanguage(TaviLanguage::tr);
        QVERIFY(m_view.text("settingsWarningMessage").startsWith("Quillon ayar dosyası " + path));
        QVERIFY(scene().saveScreenshot("settings-warning-tr").size());

        m_view.fixture().saveSettings(TorSettings());
        vm().reloadSettingsFromDisk();
        QVERIFY(!banner->isVisible());
    }

    // An exit switch tor did not take stays under the header, after the toast has gone, until
    // its close button dismisses it; a failed save stays until a save succeeds. Both languages.
    void exitSwitchFailureAndFailedSaveStay_data() { StudioViewHarness::addLanguageRows(); }
    void exitSwitchFailureAndFailedSaveStay()
    {
        QFETCH(QString, language);
        const bool turkish = language == QLatin1String("tr");
        StudioViewModelFixture &f = m_view.renewFixture();
        TorSettings settings;
        settings.exitCountryCode = QStringLiteral("DE");
        settings.autoEnableSystemSOCKSProxy = false;
        StudioConnectionSteps::ready(f, settings).setLanguage(*TaviLanguage::fromRaw(language));
        QVERIFY(StudioConnectionSteps::connectFully(f));
        QVERIFY(m_view.openStudio(QSize(980, 760)));
        f.controlPort.exitCountries.pushError(TorControlClientError::commandFailed(552, "Unrecognized option"));
        {
            QuillonFullDisk full;
            vm().selectExitCountry("NL");
        }
        f.advance(10); // the toasts have gone
        QTRY_VERIFY_WITH_TIMEOUT(!scene().find("toastLayer")->isVisible(), 60000);
        QVERIFY(scene().settle());
        QQuickItem *failure = scene().find("exitSwitchFailureBanner");
        QVERIFY(failure->isVisible());
        QCOMPARE(m_view.text("exitSwitchFailureMessage"), vm().exitSwitchFailureText());
        QVERIFY(m_view.text("exitSwitchFailureMessage")
                    .startsWith(turkish ? QStringLiteral("Çıkış ülkesi hâlâ 🇩🇪 Almanya") : QStringLiteral("The exit is still 🇩🇪 Germany")));
        QQuickItem *warning = scene().find("settingsWarningBanner");
        QVERIFY(warning->isVisible());
        QVERIFY(m_view.text("settingsWarningMessage")
                    .startsWith(turkish ? QStringLiteral("Quillon ayarlarını kaydedemedi") : QStringLiteral("Quillon could not save its settings")));
        QVERIFY(scene().saveScreenshot("exit-failure-and-save-warning-" + language).size());

        QVERIFY(scene().click(scene().findAccessible(QAccessible::Button, turkish ? QStringLiteral("Kapat") : QStringLiteral("Dismiss")),
                              "dismiss"));
        QVERIFY(!vm().exitSwitchFailure());
        QVERIFY(!failure->isVisible());
        vm().setKillSwitchAlertEnabled(false); // a save that succeeds
        QVERIFY(!warning->isVisible());
    }

    void toastComesAndGoes()
    {
        QQuickItem *layer = scene().find("toastLayer");
        QVERIFY(!layer->isVisible());
        vm().showToast(QStringLiteral("Exit country set to DE"), false);
        QVERIFY(toastSettled(true));
        QCOMPARE(scene().find("toast")->property("message").toString(), QStringLiteral("Exit country set to DE"));
        QCOMPARE(scene().find("toast")->property("isError").toBool(), false);
        // 22 points above the bottom edge, centred.
        QQuickItem *toast = scene().find("toast");
        const QRectF box = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
        QCOMPARE(qRound(scene().window().height() - box.bottom()), 22);
        QCOMPARE(qRound(box.center().x()), scene().window().width() / 2);

        vm().showToast(QStringLiteral("Failed to start Tor daemon: boom"), true);
        QVERIFY(toastSettled(true));
        QCOMPARE(scene().find("toast")->property("isError").toBool(), true);
        // The view model clears it after 3.6 s; the text stays while it leaves.
        m_view.fixture().advance(3.7);
        QCOMPARE(vm().toastMessage(), std::nullopt);
        QCOMPARE(scene().find("toast")->property("message").toString(), QStringLiteral("Failed to start Tor daemon: boom"));
        QVERIFY(toastSettled(false));
        QTRY_VERIFY_WITH_TIMEOUT(!layer->isVisible(), 60000);
    }

    void turkishSwitchesEveryHeaderText()
    {
        vm().setLanguage(TaviLanguage::tr);
        QCOMPARE(m_view.text("productName"), QStringLiteral("Quillon"));
        QCOMPARE(m_view.text("subtitle"), QStringLiteral("Onion Gizlilik · Canlı Devreler · HTTP Köprüsü · Sızıntı Kalkanı"));
        QCOMPARE(scene().find("tab_circuitMap")->property("title").toString(), QStringLiteral("Devre Haritası"));
        QCOMPARE(scene().find("tab_bridgesLogs")->property("title").toString(), QStringLiteral("Köprüler & Loglar"));
        QCOMPARE(labelOf(scene().find("connectButton")).first, QStringLiteral("Tor'a Bağlan"));
        QCOMPARE(labelOf(scene().find("newIdentityButton")).first, QStringLiteral("Yeni Kimlik"));
        QCOMPARE(scene().find("connectButton")->property("tooltipText").toString(),
                 QStringLiteral("Tor onion tünelini aç/kapat (Ctrl+Alt+O)"));
        QCOMPARE(scene().find("newIdentityButton")->property("tooltipText").toString(),
                 QStringLiteral("Yeni 3 düğümlü Tor devreleri kur (Ctrl+Shift+N)"));
    }

    // At the default size and in the smallest window, in either language and with either main
    // button: the brand with its whole subtitle and version badge, the tabs and both buttons
    // with their titles stand inside the window without touching, the tab content keeps to the
    // window's width, and selecting another tab moves no tab. Narrower still (larger fonts),
    // the subtitle goes first and New Identity stays named by its tooltip and for screen readers.
    void headerShowsEverythingAndTabsKeepTheirPlace_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("whole"); // subtitle, badge and New Identity's title all shown
        const QSize defaultSize = QuillonQmlScene::defaultSize;
        const QSize minimum = TorStudioWindowController::minimumSize;
        QTest::newRow("default, en, stopped") << "en" << false << defaultSize << true;
        QTest::newRow("default, tr, connected") << "tr" << true << defaultSize << true;
        QTest::newRow("minimum, en, stopped") << "en" << false << minimum << true;
        QTest::newRow("minimum, tr, connected") << "tr" << true << minimum << true;
        QTest::newRow("narrower, tr, connected") << "tr" << true << QSize(640, 650) << false;
    }
    void headerShowsEverythingAndTabsKeepTheirPlace()
    {
        QFETCH(QString, language);
        QFETCH(bool, connected);
        QFETCH(QSize, size);
        QFETCH(bool, whole);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        if (connected)
            StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        QVERIFY(m_view.openStudio(size));
        const auto box = [&](const char *name) {
            QQuickItem *item = scene().find(name);
            return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
        };
        const QRectF window(0, 0, size.width(), size.height());
        const QStringList parts{"brand", "tabStrip", "actions"};
        for (const QString &part : parts) {
            const QRectF one = box(qPrintable(part));
            QVERIFY2(window.contains(one), qPrintable(part));
            for (const QString &other : parts) {
                if (other != part)
                    QVERIFY2(!one.intersects(box(qPrintable(other))), qPrintable(part + " / " + other));
            }
        }
        QVERIFY(box("tabContent").right() <= size.width());
        QVERIFY(box("tabContent").top() >= box("headerDivider").bottom());

        QQuickItem *newIdentity = scene().find("newIdentityButton");
        QCOMPARE(scene().find("subtitle")->isVisible(), whole);
        QCOMPARE(labelOf(newIdentity).first.isEmpty(), !whole && size.width() < 400);
        if (whole) {
            QVERIFY(scene().find("versionBadgeButton")->isVisible());
            QCOMPARE(labelOf(newIdentity).first, vm().t(QStringLiteral("New Identity"), QStringLiteral("Yeni Kimlik")));
            // The whole subtitle, not cut.
            QQuickItem *subtitle = scene().find("subtitle");
            QVERIFY(subtitle->width() >= subtitle->property("implicitWidth").toReal());
            QVERIFY(!subtitle->property("truncated").toBool());
        }
        // New Identity keeps its title for screen readers and on hover, whatever its label shows.
        QCOMPARE(newIdentity->property("text").toString(), vm().t(QStringLiteral("New Identity"), QStringLiteral("Yeni Kimlik")));
        QVERIFY(newIdentity->property("tooltipText").toString().size() > 0);

        // Selecting each tab in turn moves no tab.
        QList<QRectF> places;
        for (const char *tab : {"tab_circuitMap", "tab_streamsTraffic", "tab_leakShield", "tab_bridgesLogs"})
            places << box(tab);
        const QRectF strip = box("tabStrip");
        for (TorStudioTab tab : {TorStudioTab::streamsTraffic, TorStudioTab::leakShield, TorStudioTab::bridgesLogs,
                                 TorStudioTab::circuitMap}) {
            // Found as a screen reader finds it: a page tab by its title.
            const QString title = MainStudioHeader::tabTitle(tab, vm().language());
            QVERIFY(scene().click(scene().findAccessible(QAccessible::PageTab, title), title));
            QCOMPARE(vm().selectedTab(), tab);
            QVERIFY(scene().settle());
            QCOMPARE(box("tabStrip"), strip);
            int i = 0;
            for (const char *each : {"tab_circuitMap", "tab_streamsTraffic", "tab_leakShield", "tab_bridgesLogs"})
                QCOMPARE(box(each), places.at(i++));
        }
        QVERIFY(scene().saveScreenshot(QStringLiteral("header-%1x%2-%3-%4")
                                           .arg(size.width()).arg(size.height()).arg(language, connected ? "connected" : "stopped"))
                    .size());
    }

    // Tabbing through the window at 980x650, every stop of every tab shows the design's focus
    // ring, in sight (the tab scrolls to it), and every control that takes the focus is a stop:
    // connected with circuits, a verified exit, log lines, a bridge mode with lines and both
    // closable banners, so that every kind of control is on screen. The screenshot shows the
    // ring on one of the tab's controls.
    void everyTabStopShowsTheFocusRing_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("pictured");
        const QList<std::pair<const char *, const char *>> tabs{{"circuitMap", "exitTile_DE"},
                                                               {"streamsTraffic", "tab_streamsTraffic"},
                                                               {"leakShield", "systemProxySwitch"},
                                                               {"bridgesLogs", "languagePickerBox"}};
        for (const auto &[tab, pictured] : tabs) {
            for (const char *language : {"en", "tr"}) {
                QTest::addRow("%s, %s", tab, language)
                    << QString::fromLatin1(tab) << QString::fromLatin1(language) << QString::fromLatin1(pictured);
            }
        }
    }
    void everyTabStopShowsTheFocusRing()
    {
        QFETCH(QString, selected);
        QFETCH(QString, language);
        QFETCH(QString, pictured);
        using namespace DesignViewsChecks;
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        StudioViewHarness::showEveryKindOfControl(vm());
        vm().setProperty("selectedTab", selected);
        QCOMPARE(vm().selectedTabRaw(), selected);
        QVERIFY(m_view.openStudio(QSize(980, 650)));

        TabRound round;
        QCOMPARE(fullTabRoundProblems(scene(), round), QString());
        for (const char *each : {"tab_circuitMap", "tab_streamsTraffic", "tab_leakShield", "tab_bridgesLogs"})
            QVERIFY(round.stops.contains(scene().find(each)));
        QVERIFY(round.stops.contains(scene().find("bannerCloseButton")));

        QQuickItem *shown = scene().find(pictured);
        QVERIFY(round.stops.contains(shown));
        focusStart(scene());
        for (int i = 0; i < round.stops.size() && tab(scene()) != shown; ++i) {
        }
        QCOMPARE(scene().window().activeFocusItem(), shown);
        QVERIFY(scene().saveScreenshot(QStringLiteral("focus-%1-%2").arg(selected, language)).size());
    }

    void screenshots_data() { StudioViewHarness::addLanguageRows(); }
    void screenshots()
    {
        QFETCH(QString, language);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        QVERIFY(scene().saveScreenshot("stopped-" + language).size());
        QCOMPARE(scene().unnamedControls(), QStringList());

        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeBootstrapping(42, "Loading relay descriptors"));
        QVERIFY(scene().saveScreenshot("bootstrapping-" + language).size());

        TorSettings settings = vm().settings();
        settings.exitCountryCode = QStringLiteral("DE");
        StudioViewModelProbe::setSettings(vm(), settings);
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        vm().showToast(QStringLiteral("Connected through Tor: exit DE"), QStringLiteral("Tor üzerinden bağlandı: çıkış DE"),
                       false);
        QVERIFY(toastSettled(true));
        QVERIFY(scene().saveScreenshot("connected-toast-" + language).size());

        m_view.fixture().advance(3.7);
        QVERIFY(toastSettled(false));
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeError("Tor daemon exited unexpectedly (code 1)."));
        vm().setKillSwitchAlertBanner(vm().t(
            QStringLiteral("Kill-Switch: Tor stopped unexpectedly (exit code 1). System proxy was restored."),
            QStringLiteral("Kill-Switch: Tor beklenmedik şekilde durdu (çıkış kodu 1). Sistem proxy ayarı geri yüklendi.")));
        QVERIFY(scene().saveScreenshot("banner-" + language).size());
    }
};

QTEST_MAIN(tst_MainTorStudioView)

#include "tst_MainTorStudioView.moc"
