// The circuit map, streams and traffic, and tray popover views offscreen over a view model on
// fakes: each loads in every state without a warning; the chips, exit tiles, route control,
// banner buttons and popover buttons reach the view model; the stream list keeps the rows that
// stay; the graph paints the history; screenshots in English and Turkish
// (build/test/screenshots/tst_CircuitViews).
#include "StudioViewHarness.h"
#include "StudioViewModelProbe.h"
#include "../ViewModels/StudioConnectionSteps.h"

#include "QuillonApp/Controllers/MenuBarTorController.h"
#include "QuillonApp/Views/BandwidthSparklineItem.h"
#include "QuillonApp/Views/StreamsListModel.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

// Q_IMPORT_QML_PLUGIN registers the statically linked views plugin in this test binary, so its QML
// types exist before any scene below is loaded.
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

namespace {

// open() compares a URL against kPopover to pick the popover path. For the other two views it uses
// the file name without ".qml" as the tab name, so "CircuitMapView.qml" becomes "CircuitMapView".
const QString kCircuitMap = QStringLiteral("qrc:/QuillonViews/CircuitMapView.qml");
const QString kStreams = QStringLiteral("qrc:/QuillonViews/StreamsAndTrafficView.qml");
const QString kPopover = QStringLiteral("qrc:/QuillonViews/MenuBarTorPopoverView.qml");
// Tall enough for every card of a tab in one picture.
constexpr QSize kTabSize{1140, 1080};

// A relay whose fingerprint is its nickname upper-cased, padded with "0" to 40 characters.
TorRelayHop hop(const QString &nickname, TorRelayRole role)
{
    // "GuardAlpha" becomes "GUARDALPHA", is padded with 30 zeros to 40 characters, and gets a '$'
    // in front, giving 41 characters in all. Because the result depends only on the nickname,
    // putConnectedWithThreeCircuits can rebuild the same fingerprint to key its country map.
    return TorRelayHop(QLatin1Char('$') + nickname.toUpper().leftJustified(40, QLatin1Char('0')), nickname, role);
}

// Every circuit built here has exactly three hops in guard, middle, exit order, status BUILT,
// purpose GENERAL and std::nullopt as its last argument.
TorCircuit circuit(const QString &id, const QString &guard, const QString &middle, const QString &exit)
{
    return TorCircuit(id, QStringLiteral("BUILT"),
                      {hop(guard, TorRelayRole::guard), hop(middle, TorRelayRole::middle), hop(exit, TorRelayRole::exit)},
                      QStringLiteral("GENERAL"), std::nullopt);
}

// The helper takes the rates first and the totals after, with the totals defaulting to 0, but the
// constructor wants read, written, down, up. The timestamp is fixed, so two snapshots differ only
// in the numbers passed.
TorTrafficSnapshot traffic(double down, double up, quint64 read = 0, quint64 written = 0)
{
    return TorTrafficSnapshot(read, written, down, up, QDateTime::fromSecsSinceEpoch(1'700'000'000));
}

// A missing item yields "<missing name>" rather than an empty string, so a failing QCOMPARE names
// the object that was not found.
QString textOf(QuillonQmlScene &scene, const QString &objectName)
{
    QQuickItem *item = scene.find(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(objectName);
}

// Returns false both for a hidden item and for a missing one, so a !shown check also passes when
// the object does not exist at all.
bool shown(QuillonQmlScene &scene, const QString &objectName)
{
    QQuickItem *item = scene.find(objectName);
    return item && item->isVisible();
}

} // namespace

// init() builds a new view model before each test function and cleanup() resets the harness after
// it, so state set by one test never reaches the next.
class tst_CircuitViews : public QObject
{
    Q_OBJECT

    StudioViewHarness m_view;

    // Both accessors forward to the harness and only refer to a live view model between init() and
    // cleanup().
    TorStudioViewModel &vm() { return m_view.vm(); }
    StudioViewModelFixture &fixture() { return m_view.fixture(); }

    // Popovers get a fixed 318x400 scene that keeps the item's own size; tabs go through the
    // harness's tab scene at the given size.
    std::unique_ptr<QuillonQmlScene> open(const QString &url, QSize size = kTabSize)
    {
        std::unique_ptr<QuillonQmlScene> scene;
        // The popover receives the view model as its "viewModel" initial property, passed as a
        // pointer wrapped in a QVariant.
        if (url == kPopover) {
            scene = std::make_unique<QuillonQmlScene>(QUrl(url), QVariantMap{{"viewModel", QVariant::fromValue(&vm())}},
                                                      QSize(318, 400), QuillonQmlScene::Fit::keepItemSize);
        } else {
            scene = StudioViewHarness::tabScene(vm(), QUrl(url).fileName().chopped(4), size);
        }
        // A load failure is only logged here; every caller checks scene->ready() itself and fails
        // there.
        if (!scene->ready())
            qWarning() << scene->error();
        return scene;
    }

    // The popover window takes the view's own size, as the tray's popover does.
    static bool fitPopover(QuillonQmlScene &scene)
    {
        // Settles once so the root has its final size, resizes the window to that size, then
        // settles again so the layout runs at the new size. It returns false if either settle
        // fails.
        if (!scene.settle())
            return false;
        scene.window().resize(int(scene.root()->width()), int(scene.root()->height()));
        return scene.settle();
    }

    // Connected, three built circuits with their relays' countries, traffic, DE as the exit.
    void putConnectedWithThreeCircuits()
    {
        // Settings are copied from the view model, changed and pushed back through the probe, so
        // the click handlers under test are never involved.
        TorSettings settings = vm().settings();
        settings.exitCountryCode = QStringLiteral("DE");
        StudioViewModelProbe::setSettings(vm(), settings);
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        StudioViewModelProbe::setAppliedPorts(vm(), StudioPorts::fromSettings(settings));
        // Circuit 14 comes first; the map shows it selected although no circuit ID was ever
        // chosen.
        StudioViewModelProbe::setCircuits(vm(), {circuit("14", "GuardAlpha", "MiddleBeta", "ExitGamma"),
                                                 circuit("15", "GuardDelta", "MiddleEpsilon", "ExitZeta"),
                                                 circuit("16", "GuardEta", "MiddleTheta", "ExitIota")});
        StudioViewModelProbe::setHopCountries(vm(), {{hop("GuardAlpha", TorRelayRole::guard).fingerprint, "de"},
                                                     {hop("MiddleBeta", TorRelayRole::middle).fingerprint, "nl"},
                                                     {hop("ExitGamma", TorRelayRole::exit).fingerprint, "se"},
                                                     {hop("GuardDelta", TorRelayRole::guard).fingerprint, "??"}});
        // 48,200 and 6,300 bytes per second are the rates the popover screenshot expects to read
        // as "48.2 KB/s / 6.3 KB/s".
        StudioViewModelProbe::setTrafficSnapshot(vm(), traffic(48'200, 6'300, 3'400'000, 410'000));
        StudioViewModelProbe::setHTTPBridgeStats(vm(), true, 2, 17);
        // The leak check's address is what the map shows as heroBadgeValue_2.
        StudioViewModelProbe::setLeakCheckResult(
            vm(), TorLeakCheckResult(true, QStringLiteral("185.220.101.7"), QStringLiteral("DE"), false,
                                     QDateTime::fromSecsSinceEpoch(1'700'000'000), QString()));
    }

    // Fills the streams tab: connected state, a 60-sample history, a current snapshot and four
    // streams.
    void putStreamsWithTraffic()
    {
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeConnected());
        QList<TorTrafficSnapshot> history;
        // Download is 20,000 + 18,000·sin(i/6) + 400·i, which is 20,000 at i = 0, never below
        // 2,000, with a rising trend. Upload is 3,000 + 2,500·cos(i/4), which is 5,500 at i = 0
        // and never below 500. Both curves stay positive and visibly wave.
        for (int i = 0; i < 60; ++i)
            history << traffic(20'000 + 18'000 * std::sin(i / 6.0) + 400 * i, 3'000 + 2'500 * std::cos(i / 4.0));
        StudioViewModelProbe::setTrafficHistory(vm(), history);
        StudioViewModelProbe::setTrafficSnapshot(vm(), traffic(48'200, 6'300, 3'400'000, 410'000));
        StudioViewModelProbe::setHTTPBridgeStats(vm(), true, 2, 17);
        // Stream 33 is the third row and is in SENTCONNECT, which the list test expects to show
        // with the "warning" tone.
        StudioViewModelProbe::setStreams(
            vm(), {TorStream("31", "SUCCEEDED", "14", "check.torproject.org:443"),
                   TorStream("32", "SUCCEEDED", "14", "duckduckgo.com:443"),
                   TorStream("33", "SENTCONNECT", "15", "a-rather-long-host-name.example.onion:8080"),
                   TorStream("34", "NEW", "16", "203.0.113.9:22")});
    }

private Q_SLOTS:
    // Gives the application its name once, before any test function runs.
    void initTestCase() { StudioViewHarness::nameTheApplication(); }
    void init() { m_view.makeViewModel(); }
    void cleanup() { m_view.reset(); }

    // Every view in every state, and through a language switch, without a QML or Qt warning
    // (the scene fails the test for any).
    void everyViewLoadsInEveryState_data()
    {
        QTest::addColumn<QString>("url");
        // Each row is named after the QML file name, so a failure reads as, for example,
        // "CircuitMapView.qml".
        for (const QString &url : {kCircuitMap, kStreams, kPopover})
            QTest::newRow(qPrintable(QUrl(url).fileName())) << url;
    }
    void everyViewLoadsInEveryState()
    {
        QFETCH(QString, url);
        // Warnings collect over the scene's whole life, so the single check at the end covers
        // every step below.
        auto scene = open(url);
        QVERIFY(scene->ready());
        QVERIFY(scene->settle());
        const QList<TorConnectionState> states{TorConnectionState::makeMissingBinary(),
                                               TorConnectionState::makeBootstrapping(42, "Loading relay descriptors"),
                                               TorConnectionState::makeConnected(),
                                               TorConnectionState::makeReconnecting(),
                                               TorConnectionState::makeError("Tor daemon exited unexpectedly."),
                                               TorConnectionState::makeStopped()};
        // Each state is settled before the next so each one is rendered once; the loop ends in the
        // stopped state.
        for (const TorConnectionState &state : states) {
            StudioViewModelProbe::setConnectionState(vm(), state);
            QVERIFY(scene->settle());
        }
        // After the states come full data, a running installer and a switch to Turkish, and then
        // emptied lists. This reaches both the filled branches and the empty branches under the
        // second language.
        putConnectedWithThreeCircuits();
        putStreamsWithTraffic();
        StudioViewModelProbe::setInstallerLogLines(vm(), {"==> Downloading tor", "==> Pouring tor"});
        StudioViewModelProbe::setIsInstallingTor(vm(), true);
        vm().setLanguage(TaviLanguage::tr);
        QVERIFY(scene->settle());
        StudioViewModelProbe::setCircuits(vm(), {});
        StudioViewModelProbe::setStreams(vm(), {});
        StudioViewModelProbe::setTrafficHistory(vm(), {});
        QVERIFY(scene->settle());
        // The joined warnings become the failure message, so the log shows every one of them.
        QVERIFY2(scene->warnings().isEmpty(), qPrintable(scene->warnings().join('\n')));
    }

    // Before any data, all three hop cards are unlit, show "Awaiting circuit", and neither the
    // circuit count nor the missing-tor banner is shown.
    void mapShowsTheFeaturedCircuitWithItsRelaysCountries()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(scene->find("hopCard_" + QString::number(i))->property("lit").toBool(), false);
            QCOMPARE(textOf(*scene, "hopName_" + QString::number(i)), QStringLiteral("Awaiting circuit"));
        }
        QVERIFY(!shown(*scene, "builtCircuitCount"));
        QVERIFY(!shown(*scene, "missingTorBanner"));

        putConnectedWithThreeCircuits();
        QVERIFY(scene->settle());
        const QStringList names{"GuardAlpha", "MiddleBeta", "ExitGamma"};
        const QStringList countries{"DE", "NL", "SE"};
        // Index i lines up with the guard, middle, exit order used by circuit(), and the countries
        // are shown upper-cased from the lower-case codes in the map.
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i);
            QVERIFY(scene->find("hopCard_" + n)->property("lit").toBool());
            QCOMPARE(textOf(*scene, "hopName_" + n), names.at(i));
            QVERIFY(shown(*scene, "hopCountry_" + n));
            QCOMPARE(textOf(*scene, "hopCountry_" + n), countries.at(i));
        }
        QCOMPARE(textOf(*scene, "builtCircuitCount"), QStringLiteral("3 built circuits"));
        for (const char *id : {"14", "15", "16"})
            QVERIFY(shown(*scene, QStringLiteral("circuitChip_") + QLatin1String(id)));
        // With no selection made, the first circuit's chip is the selected one.
        QVERIFY(scene->find("circuitChip_14")->property("selected").toBool());
        // Ports and badges name the ports applied at connect.
        QCOMPARE(textOf(*scene, "localNodeAddress"), QStringLiteral("127.0.0.1:9150"));
        QCOMPARE(textOf(*scene, "heroBadgeValue_0"), QStringLiteral(":9150"));
        QCOMPARE(textOf(*scene, "heroBadgeValue_2"), QStringLiteral("185.220.101.7"));
    }

    // Clicking chip 15 must both set the view model's selection and redraw the hop cards for that
    // circuit.
    void chipClickSelectsTheDrawnCircuit()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        putConnectedWithThreeCircuits();
        QVERIFY(scene->settle());
        QVERIFY(scene->click("circuitChip_15"));
        QCOMPARE(vm().selectedCircuitID(), std::optional<QString>(QStringLiteral("15")));
        QVERIFY(scene->find("circuitChip_15")->property("selected").toBool());
        QVERIFY(!scene->find("circuitChip_14")->property("selected").toBool());
        QCOMPARE(textOf(*scene, "hopName_0"), QStringLiteral("GuardDelta"));
        QCOMPARE(textOf(*scene, "hopCountry_0"), QStringLiteral("??"));
        QCOMPARE(textOf(*scene, "hopCountry_1"), QStringLiteral("??"));
    }

    // The map starts on the AUTO tile. Clicking DE stores the code, moves the selection and raises
    // a toast naming Germany, and AUTO can then be chosen again.
    void exitTileClickCallsSelectExitCountry()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        QVERIFY(scene->find("exitTile_AUTO")->property("selected").toBool());
        QVERIFY(scene->click("exitTile_DE"));
        QCOMPARE(vm().settings().exitCountryCode, QStringLiteral("DE"));
        QVERIFY(scene->find("exitTile_DE")->property("selected").toBool());
        QVERIFY(!scene->find("exitTile_AUTO")->property("selected").toBool());
        QVERIFY(vm().toastMessage().value_or(QString()).contains(QStringLiteral("Germany")));
        QVERIFY(scene->click("exitTile_AUTO"));
        QCOMPARE(vm().settings().exitCountryCode, QStringLiteral("AUTO"));
        // 16 tiles in as many columns of at least 155 as fit the card.
        QQuickItem *tiles = scene->find("exitTiles");
        // The formula fits n tiles of 155 with n−1 gaps of 8 when n·155 + (n−1)·8 ≤ width, that is
        // n ≤ (width + 8)/163. A card 1,100 wide gives 1,108/163 = 6.8, so 6 columns.
        QCOMPARE(tiles->property("columns").toInt(), int((tiles->width() + 8) / 163));
        QVERIFY(scene->find("exitTile_DE")->width() >= 155);
    }

    // Connected: every tap switches live, the tile already selected too.
    void reTappingTheSelectedTileSwitchesAgain()
    {
        // A renewed fixture goes through the real connection steps, so exit changes reach the fake
        // control port rather than only the stored setting.
        StudioViewModelFixture &connected = m_view.renewFixture();
        StudioConnectionSteps::ready(connected).setLanguage(TaviLanguage::en);
        QVERIFY(StudioConnectionSteps::connectFully(connected));
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        // Calls made while connecting are cleared, so only the two taps below are counted.
        connected.controlPort.calls.clear();
        QVERIFY(scene->click("exitTile_DE"));
        // The fixture's clock moves on 0.9 after each tap before the next. Both taps must then
        // produce the same setExitCountry call, the second on an already selected tile.
        connected.advance(0.9);
        QVERIFY(scene->find("exitTile_DE")->property("selected").toBool());
        QVERIFY(scene->click("exitTile_DE"));
        connected.advance(0.9);
        QCOMPARE(connected.controlPort.calls.filter(QStringLiteral("setExitCountry")),
                 (QStringList{"setExitCountry DE 0", "setExitCountry DE 0"}));
    }

    // After the click the switch must follow the setting both ways; a setting changed through the
    // probe has to move it back.
    void strictSwitchFollowsTheSetting()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        QQuickItem *strict = scene->find("strictExitSwitch");
        QVERIFY(!strict->property("checked").toBool());
        QVERIFY(scene->click("strictExitSwitch"));
        QVERIFY(vm().settings().strictExitNodes);
        QVERIFY(strict->property("checked").toBool());
        // Still bound to the setting after the click: a change from elsewhere moves it.
        TorSettings settings = vm().settings();
        settings.strictExitNodes = false;
        StudioViewModelProbe::setSettings(vm(), settings);
        QVERIFY(!strict->property("checked").toBool());
    }

    void heroRouteControlByState()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        // Not connected: the switch of the saved "route on connect" setting.
        QVERIFY(!shown(*scene, "heroRouteButton"));
        // While not connected the switch only flips the saved setting, and the proxy guard
        // receives no enable call.
        const bool before = vm().settings().autoEnableSystemSOCKSProxy;
        QCOMPARE(scene->find("heroRouteSwitch")->property("checked").toBool(), before);
        QVERIFY(scene->click("heroRouteSwitch"));
        QCOMPARE(vm().settings().autoEnableSystemSOCKSProxy, !before);
        QVERIFY(fixture().proxyGuard.calls.filter("enable").isEmpty());

        // Connected: the button switches the system proxy now. While the guard works the row
        // says the switch is on its way (not "OFF") and the button waits.
        putConnectedWithThreeCircuits();
        QVERIFY(scene->settle());
        QVERIFY(!shown(*scene, "heroRouteSwitch"));
        // The gate holds the fake guard's enable until it is opened. Meanwhile the row must show
        // the pending text and the button must stay disabled.
        const auto gate = fixture().proxyGuard.hold = std::make_shared<StudioFakeGate>();
        QVERIFY(scene->click("heroRouteButton"));
        fixture().processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(fixture().proxyGuard.calls.filter("enable").size(), 1, 60000);
        QTRY_VERIFY(scene->find("heroRouteText")->property("text").toString().startsWith("Switching the system proxy to Tor…"));
        QVERIFY(!scene->find("heroRouteButton")->isEnabled());
        // Opening the gate lets enable finish; the row then shows the routed text and the button
        // is enabled again.
        gate->open();
        fixture().processEvents();
        QTRY_VERIFY(scene->find("heroRouteText")->property("text").toString().startsWith(
            "Chrome, Firefox & system traffic routed via Tor"));
        QVERIFY(scene->find("heroRouteButton")->isEnabled());
    }

    void bannerFollowsTheExecutablesAndTheInstaller()
    {
        // Tor is removed and the environment refreshed before the scene opens, so the banner is
        // there from the first frame. Only Recheck is offered, and the hint names the apt-get
        // command.
        fixture().supervisor.setExecutable(StudioDaemonSupervisor::Executable::tor, std::nullopt);
        vm().refreshEnvironment();
        fixture().processEvents();
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        QVERIFY(shown(*scene, "missingTorBanner"));
        QVERIFY(shown(*scene, "bannerRecheckButton"));
        QVERIFY(!shown(*scene, "bannerInstallButton"));
        QVERIFY(!shown(*scene, "bannerCancelButton"));
        QVERIFY(textOf(*scene, "bannerHint").contains(QStringLiteral("sudo apt-get install tor")));

        StudioViewModelProbe::setIsInstallingTor(vm(), true);
        QStringList lines;
        // Thirty lines go in but only the last 18 are shown: installerLine_0 is step 12 and
        // installerLine_17 is step 29, since 30 − 18 = 12. The scroll area stays at most 110 high.
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("==> step %1").arg(i);
        StudioViewModelProbe::setInstallerLogLines(vm(), lines);
        QVERIFY(scene->settle());
        QVERIFY(shown(*scene, "bannerCancelButton"));
        QVERIFY(!shown(*scene, "bannerRecheckButton"));
        QVERIFY(shown(*scene, "installerSpinner"));
        QCOMPARE(textOf(*scene, "installerLine_0"), QStringLiteral("==> step 12"));
        QCOMPARE(textOf(*scene, "installerLine_17"), QStringLiteral("==> step 29"));
        QVERIFY(scene->find("installerLogScroll")->height() <= 110);

        // Once installing ends and tor is back, Recheck must clear the banner. That goes through
        // event processing, hence the polling wait.
        StudioViewModelProbe::setIsInstallingTor(vm(), false);
        fixture().installTor();
        QVERIFY(scene->settle());
        QVERIFY(scene->click("bannerRecheckButton"));
        fixture().processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!shown(*scene, "missingTorBanner"), 60000);
    }

    // Rows of streams that stay keep their delegate; the count follows.
    void streamListChangesInPlace()
    {
        // The first empty text asks the user to connect. After streams existed and are gone, a
        // different text appears, checked at the end.
        auto scene = open(kStreams);
        QVERIFY(scene->ready());
        QVERIFY(shown(*scene, "streamsEmptyText"));
        QCOMPARE(textOf(*scene, "streamsEmptyText"), QStringLiteral("Connect to Tor to inspect live streams and throughput."));
        putStreamsWithTraffic();
        QVERIFY(scene->settle());
        QVERIFY(!shown(*scene, "streamsEmptyText"));
        QCOMPARE(scene->find("streamsList")->property("count").toInt(), 4);
        QCOMPARE(textOf(*scene, "streamCountBadge"), QStringLiteral("4"));
        // streamRow_2 is stream 33. The QPointer turns null if its delegate is destroyed, which
        // would mean the row was rebuilt rather than kept.
        QQuickItem *third = scene->find("streamRow_2");
        QVERIFY(third);
        QCOMPARE(third->property("idText").toString(), QStringLiteral("#33"));
        QCOMPARE(third->property("statusTone").toString(), QStringLiteral("warning"));
        QPointer<QQuickItem> kept = third;

        // The new list drops 31 and 34, keeps 32 and 33 and adds 35. Stream 33 moves from index 2
        // to 1 and, now SUCCEEDED, changes its tone from warning to success.
        StudioViewModelProbe::setStreams(vm(), {TorStream("32", "SUCCEEDED", "14", "duckduckgo.com:443"),
                                                TorStream("33", "SUCCEEDED", "15", "a-rather-long-host-name.example.onion:8080"),
                                                TorStream("35", "NEW", "16", "example.com:80")});
        QVERIFY(scene->settle());
        QCOMPARE(scene->find("streamsList")->property("count").toInt(), 3);
        QVERIFY(kept);
        QCOMPARE(kept->property("index").toInt(), 1);
        QCOMPARE(kept->property("statusTone").toString(), QStringLiteral("success"));
        QCOMPARE(textOf(*scene, "streamCountBadge"), QStringLiteral("3"));

        StudioViewModelProbe::setStreams(vm(), {});
        QVERIFY(scene->settle());
        QCOMPARE(textOf(*scene, "streamsEmptyText"),
                 QStringLiteral("No active TCP streams right now. Route curl, browser, or System SOCKS traffic to see live "
                                "streams here."));
    }

    // The list model reaches any new list by removals, insertions, moves and updates that keep
    // it consistent at every step (the tester checks each signal).
    void streamsModelReachesEveryList_data()
    {
        // An entry is an ID, optionally followed by ":" and a status; without one the status is
        // NEW.
        QTest::addColumn<QStringList>("before"); // "<id>" or "<id>:<status>"
        QTest::addColumn<QStringList>("after");
        QTest::newRow("from empty") << QStringList{} << QStringList{"1", "2", "3"};
        QTest::newRow("to empty") << QStringList{"1", "2"} << QStringList{};
        QTest::newRow("reversed") << QStringList{"1", "2", "3"} << QStringList{"3", "2", "1"};
        QTest::newRow("gone, new, moved") << QStringList{"1", "2", "3", "4"} << QStringList{"4", "5", "2"};
        QTest::newRow("status changes") << QStringList{"1", "2"} << QStringList{"1:SUCCEEDED", "2:CLOSED"};
        // The duplicate rows check that IDs appearing twice, before or after the change, still end
        // in exactly the requested list.
        QTest::newRow("an id reported twice") << QStringList{"7", "7", "8"} << QStringList{"8", "7"};
        QTest::newRow("twice afterwards") << QStringList{"7"} << QStringList{"7", "7"};
    }
    void streamsModelReachesEveryList()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // Every row uses circuit "9" and a host derived from its ID, so rows differ only by ID and
        // status.
        const auto rows = [](const QStringList &list) {
            QList<StreamsTrafficTab::StreamRow> out;
            for (const QString &entry : list) {
                const QString id = entry.section(QLatin1Char(':'), 0, 0);
                const QString status = entry.contains(QLatin1Char(':')) ? entry.section(QLatin1Char(':'), 1) : "NEW";
                out << StreamsTrafficTab::StreamRow::from(TorStream(id, status, "9", id + ".example:443"));
            }
            return out;
        };
        StreamsListModel model;
        // The tester watches every signal the model emits during both setRows calls and fails the
        // test on any inconsistent step.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows(before));
        QCOMPARE(model.rows(), rows(before));
        // The spy is created after the first setRows, so it counts only the change from before to
        // after.
        QSignalSpy counts(&model, &StreamsListModel::countChanged);
        model.setRows(rows(after));
        QCOMPARE(model.rows(), rows(after));
        QCOMPARE(model.count(), after.size());
        // countChanged fires exactly once when the size changes and never when it stays the same.
        // For example, "reversed" goes from 3 to 3 rows and expects 0.
        QCOMPARE(counts.size(), before.size() == after.size() ? 0 : 1);
        // Compares what the model reports through its role, not only its stored rows, for each
        // index of the new list.
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(model.data(model.index(i), StreamsListModel::IdTextRole).toString(), rows(after).at(i).idText);
    }

    // The graph paints the download curve where computeSparkline puts it: 512 B/s at half height.
    void sparklinePaintsTheHistory()
    {
        auto scene = open(kStreams);
        QVERIFY(scene->ready());
        // Three identical 512 B/s samples give a flat download line, which the geometry puts at
        // half of the 148-pixel height, 74.
        StudioViewModelProbe::setTrafficHistory(vm(), {traffic(512, 0), traffic(512, 0), traffic(512, 0)});
        QVERIFY(scene->settle());
        auto *graph = scene->find<BandwidthSparklineItem>("bandwidthSparkline");
        QVERIFY(graph);
        QCOMPARE(graph->sampleCount(), 3);
        QCOMPARE(graph->height(), 148.0);
        const BandwidthSparkline geometry = graph->geometry();
        QCOMPARE(geometry.downloadCurve.first().y, 74.0);
        const QImage image = scene->grab();
        const QPointF middle = graph->mapToScene(QPointF(graph->width() / 2, 74));
        // The grab is in device pixels, so scene points are multiplied by the device pixel ratio
        // before sampling. One pixel is read on the line at y 74 and one above it at y 30.
        const QColor onLine = image.pixelColor(middle.toPoint() * image.devicePixelRatio());
        const QPointF above = graph->mapToScene(QPointF(graph->width() / 2, 30));
        const QColor offLine = image.pixelColor(above.toPoint() * image.devicePixelRatio());
        // The accent line (92, 196, 255) against the dark plot.
        QVERIFY2(onLine.blue() > 180 && onLine.green() > 130, qPrintable(onLine.name()));
        QVERIFY2(offLine.blue() < 120, qPrintable(offLine.name()));
    }

    void popoverButtonsReachTheViewModel()
    {
        TorSettings settings = vm().settings();
        settings.exitCountryCode = QStringLiteral("DE");
        StudioViewModelProbe::setSettings(vm(), settings);
        auto scene = open(kPopover);
        QVERIFY(scene->ready());
        QVERIFY(fitPopover(*scene));
        // The popover's tiles start on the stored DE. Clicking AUTO stores it and updates both the
        // tile and the badge.
        QVERIFY(scene->find("popoverTile_DE")->property("selected").toBool());
        QVERIFY(scene->click("popoverTile_AUTO"));
        QCOMPARE(vm().settings().exitCountryCode, QStringLiteral("AUTO"));
        QVERIFY(scene->find("popoverTile_AUTO")->property("selected").toBool());
        QCOMPARE(textOf(*scene, "popoverExitBadge"), QStringLiteral("🌐 AUTO"));

        // New Identity stays disabled while not connected. The connect button starts the
        // supervisor and, clicked again, stops it.
        QVERIFY(!scene->find("popoverNewIdentityButton")->isEnabled());
        QVERIFY(scene->click("popoverConnectButton"));
        QCOMPARE(fixture().supervisor.starts.size(), 1);
        QVERIFY(vm().isActive());
        QVERIFY(scene->settle());
        QVERIFY(scene->click("popoverConnectButton"));
        QVERIFY(!vm().isActive());

        // The spies use the string-based SIGNAL form, since these signals exist only on the QML
        // root object.
        QSignalSpy openStudio(scene->rootObject(), SIGNAL(openStudioRequested()));
        QSignalSpy quit(scene->rootObject(), SIGNAL(quitRequested()));
        // The popover is fitted again because its content changed after connecting, so the button
        // clicks land on the current layout.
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
        // The first hook counts Open Studio clicks and the second counts Quit clicks, as the
        // counts checked below show.
        MenuBarTorController tray(vm(), engine, {[&] { ++openStudio; }, [&] { ++quit; }});
        QQuickItem *root = qobject_cast<QQuickView *>(tray.popover())->rootObject();
        QVERIFY(root);
        QQuickItem *quitButton = root->findChild<QQuickItem *>(QStringLiteral("popoverQuitButton"));
        QQuickItem *openButton = root->findChild<QQuickItem *>(QStringLiteral("popoverOpenStudioButton"));
        QVERIFY(quitButton && openButton);
        // invokeMethod emits the buttons' clicked signal directly, without any mouse event, so the
        // hooks are reached even with no window shown.
        QVERIFY(QMetaObject::invokeMethod(openButton, "clicked"));
        QCOMPARE(openStudio, 1);
        QCOMPARE(quit, 0);
        QVERIFY(QMetaObject::invokeMethod(quitButton, "clicked"));
        QCOMPARE(quit, 1);
        // The tray is torn down while the engine and the counters captured by its hooks are still
        // alive; both are destroyed at the end of this scope.
        tray.tearDown();
    }

    // One row per language, so every picture is taken in English and in Turkish.
    void screenshots_data() { StudioViewHarness::addLanguageRows(); }
    void screenshots()
    {
        QFETCH(QString, language);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        {
            putConnectedWithThreeCircuits();
            StudioViewModelProbe::setIsSystemSOCKSActive(vm(), true);
            auto scene = open(kCircuitMap);
            QVERIFY(scene->ready());
            // saveScreenshot returns the saved path, so a non-empty result means a file was
            // written.
            QVERIFY(scene->saveScreenshot("map-connected-" + language).size());
            // Every control is named for screen readers.
            QCOMPARE(scene->unnamedControls(), QStringList());
            // A narrow window: fewer tile columns, the cards share what is left.
            scene->window().resize(760, 1180);
            QVERIFY(scene->saveScreenshot("map-connected-narrow-" + language).size());
            QCOMPARE(scene->find("exitTiles")->property("columns").toInt(), 4);
        }
        {
            // The earlier block's connected data is cleared and the environment refreshed with tor
            // missing but the homebrew executable present, so the banner's installing state can be
            // captured.
            StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeMissingBinary());
            StudioViewModelProbe::setCircuits(vm(), {});
            StudioViewModelProbe::setIsSystemSOCKSActive(vm(), false);
            StudioViewModelProbe::setHTTPBridgeStats(vm(), false, 0, 0);
            StudioViewModelProbe::setLeakCheckResult(vm(), std::nullopt);
            StudioViewModelProbe::setTrafficSnapshot(vm(), traffic(0, 0));
            fixture().supervisor.setExecutable(StudioDaemonSupervisor::Executable::tor, std::nullopt);
            fixture().supervisor.setExecutable(StudioDaemonSupervisor::Executable::homebrew,
                                                QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"));
            vm().refreshEnvironment();
            fixture().processEvents();
            StudioViewModelProbe::setIsInstallingTor(vm(), true);
            QStringList lines;
            for (int i = 0; i < 24; ++i)
                lines << QStringLiteral("==> Fetching dependencies for tor: libevent, openssl@3 (%1/24)").arg(i + 1);
            StudioViewModelProbe::setInstallerLogLines(vm(), lines);
            // This picture and the streams picture use a shorter 1140x760 window than the default
            // tab size.
            auto scene = open(kCircuitMap, QSize(1140, 760));
            QVERIFY(scene->ready());
            QVERIFY(scene->saveScreenshot("map-installing-" + language).size());
        }
        {
            putStreamsWithTraffic();
            auto scene = open(kStreams, QSize(1140, 760));
            QVERIFY(scene->ready());
            QVERIFY(scene->saveScreenshot("streams-traffic-" + language).size());
        }
        {
            // The connected data is set again because the missing-binary block above overwrote it.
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
            // A bootstrapping state with a long message and no traffic is captured after fitting
            // the popover to its new content.
            StudioViewModelProbe::setConnectionState(
                vm(), TorConnectionState::makeBootstrapping(40, "Loading relay descriptors for the network"));
            StudioViewModelProbe::setHTTPBridgeStats(vm(), false, 0, 0);
            StudioViewModelProbe::setTrafficSnapshot(vm(), traffic(0, 0));
            QVERIFY(fitPopover(*scene));
            QVERIFY(scene->saveScreenshot("popover-bootstrapping-" + language).size());
        }
    }
};

// QTEST_MAIN supplies main(), creating the application object and running every private slot of
// the class.
QTEST_MAIN(tst_CircuitViews)

#include "tst_CircuitViews.moc"
