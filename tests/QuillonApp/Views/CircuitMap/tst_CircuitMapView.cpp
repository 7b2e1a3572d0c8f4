// The circuit map offscreen over a view model on fakes: it loads in every state without a
// warning; the chips, exit tiles, route control and banner buttons reach the view model; what
// tor and the tools say is shown as written; screenshots in English and Turkish
// (build/test/screenshots/tst_CircuitMapView).
#include "../CircuitViewsTestData.h"
#include "../../ViewModels/StudioConnectionSteps.h"
#include "DesignViewsOutsideText.h"

#include "QuillonCore/Services/TorFolderError.h"

#include <QFont>
#include <QtQml/qqmlextensionplugin.h>

// Q_IMPORT_QML_PLUGIN pulls in the statically linked views plugin, so the engine can resolve the
// map's QML types when open() loads the view.
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

// Puts a text from outside (tor's answers, the check service's, the installer's output) into the
// view model.
using MapOutsideTextPut = void (*)(TorStudioViewModel &vm, StudioViewModelFixture &fixture, const QString &text);
// Q_DECLARE_METATYPE lets QTest::addColumn and QFETCH carry this function-pointer type as a data
// column, which outsideTextShownAsWritten_data needs for its per-row setters.
Q_DECLARE_METATYPE(MapOutsideTextPut)

class tst_CircuitMapView : public CircuitViewsTest
{
    Q_OBJECT

    DesignViewsOutsideText m_outside;

    // The text of the tooltip shown now (the one the engine keeps for every ToolTip.text), empty
    // while none is.
    static QString shownToolTip(QuillonQmlScene &scene)
    {
        // findChildren searches recursively by default, so this reaches tooltip objects at any
        // depth under the engine. The first visible one found is returned, so the result is only
        // unambiguous while at most one tooltip is visible.
        for (QObject *object : scene.engine().findChildren<QObject *>()) {
            // Matching by meta-object class name via inherits means subclasses of QQuickToolTip
            // count too.
            if (object->inherits("QQuickToolTip") && object->property("visible").toBool())
                return object->property("text").toString();
        }
        // An empty result simply keeps the QTRY comparisons that use it retrying until the tooltip
        // delay has passed.
        return QString();
    }

private Q_SLOTS:
    // Delegates to the shared helper with the circuit-map view, which must load in each state
    // without a warning.
    void everyStateLoads() { loadsInEveryState(kCircuitMap); }

    // Opens the scene before any circuits exist and then changes state under it, so the checks
    // prove the hop cards follow the view model live and not only at load.
    void mapShowsTheFeaturedCircuitWithItsRelaysCountries()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        for (int i = 0; i < 3; ++i) {
            // Before a circuit is known, each of the three hop cards, 0 to 2, stays unlit and
            // shows the placeholder name.
            QCOMPARE(scene->find("hopCard_" + QString::number(i))->property("lit").toBool(), false);
            QCOMPARE(textOf(*scene, "hopName_" + QString::number(i)), QStringLiteral("Awaiting circuit"));
        }
        // With no circuits yet, the circuit count is hidden, and so is the missing-tor banner
        // while the fixture's tor is present.
        QVERIFY(!scene->shown("builtCircuitCount"));
        QVERIFY(!scene->shown("missingTorBanner"));

        // Each state change is followed by settle() so the assertions below read the updated
        // bindings.
        putConnectedWithThreeCircuits();
        QVERIFY(scene->settle());
        const QStringList names{"GuardAlpha", "MiddleBeta", "ExitGamma"};
        const QStringList countries{"DE", "NL", "SE"};
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i);
            // Index order follows the circuit's hops: 0 is the guard, 1 the middle relay, 2 the
            // exit, matching the names and countries lists.
            QVERIFY(scene->find("hopCard_" + n)->property("lit").toBool());
            QCOMPARE(textOf(*scene, "hopName_" + n), names.at(i));
            QVERIFY(scene->shown("hopCountry_" + n));
            QCOMPARE(textOf(*scene, "hopCountry_" + n), countries.at(i));
        }
        // Three circuits put in give the pluralised count text.
        QCOMPARE(textOf(*scene, "builtCircuitCount"), QStringLiteral("3 built circuits"));
        for (const char *id : {"14", "15", "16"})
            QVERIFY(scene->shown(QStringLiteral("circuitChip_") + QLatin1String(id)));
        // Circuit 14, the first of the three, is expected selected without any click, so it is the
        // one the hop cards draw.
        QVERIFY(scene->find("circuitChip_14")->property("selected").toBool());
        // Ports and badges name the ports applied at connect.
        QCOMPARE(textOf(*scene, "localNodeAddress"), QStringLiteral("127.0.0.1:9150"));
        // Badge 0 carries only the SOCKS port and badge 2 the exit address; badge 1 is not checked
        // here.
        QCOMPARE(textOf(*scene, "heroBadgeValue_0"), QStringLiteral(":9150"));
        QCOMPARE(textOf(*scene, "heroBadgeValue_2"), QStringLiteral("185.220.101.7"));
    }

    // A chip click must write the selection into the view model, move the selected highlight and
    // redraw the hop cards from the newly chosen circuit.
    void chipClickSelectsTheDrawnCircuit()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        putConnectedWithThreeCircuits();
        QVERIFY(scene->settle());
        QVERIFY(scene->click("circuitChip_15"));
        // The selection is kept as an optional circuit ID; comparing against an engaged optional
        // also rules out the click clearing it.
        QCOMPARE(vm().selectedCircuitID(), std::optional<QString>(QStringLiteral("15")));
        QVERIFY(scene->find("circuitChip_15")->property("selected").toBool());
        QVERIFY(!scene->find("circuitChip_14")->property("selected").toBool());
        QCOMPARE(textOf(*scene, "hopName_0"), QStringLiteral("GuardDelta"));
        QCOMPARE(textOf(*scene, "hopCountry_0"), QStringLiteral("??"));
        QCOMPARE(textOf(*scene, "hopCountry_1"), QStringLiteral("??"));
    }

    // Starting from the AUTO tile, a click on DE must reach the view model's exit setting, move
    // the selection and raise a toast that names the country.
    void exitTileClickCallsSelectExitCountry()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        QVERIFY(scene->find("exitTile_AUTO")->property("selected").toBool());
        QVERIFY(scene->click("exitTile_DE"));
        QCOMPARE(vm().settings().exitCountryCode, QStringLiteral("DE"));
        QVERIFY(scene->find("exitTile_DE")->property("selected").toBool());
        QVERIFY(!scene->find("exitTile_AUTO")->property("selected").toBool());
        // value_or turns a missing toast into an empty string, so the check fails plainly instead
        // of reading an empty optional.
        QVERIFY(vm().toastMessage().value_or(QString()).contains(QStringLiteral("Germany")));
        QVERIFY(scene->click("exitTile_AUTO"));
        // Clicking AUTO afterwards proves the automatic choice is a tile like any other and writes
        // back "AUTO".
        QCOMPARE(vm().settings().exitCountryCode, QStringLiteral("AUTO"));
        // 16 tiles in as many columns of at least 155 as fit the card.
        QQuickItem *tiles = scene->find("exitTiles");
        // The formula treats 8 as the gap between tiles: n tiles of 155 with n-1 gaps fit while
        // n*163-8 <= width. For example a 660-wide grid gives int(668/163) = int(4.09) = 4
        // columns.
        QCOMPARE(tiles->property("columns").toInt(), int((tiles->width() + 8) / 163));
        // Whatever the column count, each tile keeps at least the minimum width.
        QVERIFY(scene->find("exitTile_DE")->width() >= 155);
    }

    // Connected: every tap switches live, the tile already selected too.
    void reTappingTheSelectedTileSwitchesAgain()
    {
        // renewFixture gives this test a fresh fixture that is taken through the connect steps
        // before the scene opens, so the map starts in the connected state.
        StudioViewModelFixture &connected = m_view.renewFixture();
        StudioConnectionSteps::ready(connected).setLanguage(TaviLanguage::en);
        QVERIFY(StudioConnectionSteps::connectFully(connected));
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        // Clearing the recorded calls drops the control-port traffic from connecting, so the
        // filter below sees only what the two taps caused.
        connected.controlPort.calls.clear();
        QVERIFY(scene->click("exitTile_DE"));
        // Advancing the fixture by 0.9 between taps lets each tap's switch reach the fake control
        // port before the next tap.
        connected.advance(0.9);
        QVERIFY(scene->find("exitTile_DE")->property("selected").toBool());
        QVERIFY(scene->click("exitTile_DE"));
        connected.advance(0.9);
        // Two identical entries show that tapping the tile that is already selected is not ignored
        // while connected.
        QCOMPARE(connected.controlPort.calls.filter(QStringLiteral("setExitCountry")),
                 (QStringList{"setExitCountry DE 0", "setExitCountry DE 0"}));
    }

    // The strict-exit switch must write the setting on click and keep reflecting it afterwards.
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

    // The hero's route control is a saved-setting switch while disconnected and an act-now button
    // while connected; both forms are driven here in turn.
    void heroRouteControlByState()
    {
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        // Not connected: the switch of the saved "route on connect" setting.
        QVERIFY(!scene->shown("heroRouteButton"));
        // Comparing against the saved value rather than a fixed one keeps the check valid whatever
        // the fixture's default is.
        const bool before = vm().settings().autoEnableSystemSOCKSProxy;
        QCOMPARE(scene->find("heroRouteSwitch")->property("checked").toBool(), before);
        QVERIFY(scene->click("heroRouteSwitch"));
        QCOMPARE(vm().settings().autoEnableSystemSOCKSProxy, !before);
        // While disconnected, the toggle only changes the saved setting; no enable call reaches
        // the proxy guard.
        QVERIFY(fixture().proxyGuard.calls.filter("enable").isEmpty());

        // Connected: the button switches the system proxy now. While the guard works the row
        // says the switch is on its way (not "OFF") and the button waits.
        putConnectedWithThreeCircuits();
        QVERIFY(scene->settle());
        // Once connected, the switch gives way to the button.
        QVERIFY(!scene->shown("heroRouteSwitch"));
        // A gate on the proxy guard holds its enable call open, so the in-between state can be
        // observed; the gate is kept so it can be released below.
        const auto gate = fixture().proxyGuard.hold = std::make_shared<StudioFakeGate>();
        QVERIFY(scene->click("heroRouteButton"));
        fixture().processEvents();
        // Waits up to 60 seconds for exactly one enable call, so a double dispatch from the click
        // would fail here.
        QTRY_COMPARE_WITH_TIMEOUT(fixture().proxyGuard.calls.filter("enable").size(), 1, 60000);
        QTRY_VERIFY(scene->find("heroRouteText")->property("text").toString().startsWith("Switching the system proxy to Tor…"));
        // While the guard is still working, the button stays disabled, so a second request cannot
        // be started.
        QVERIFY(!scene->find("heroRouteButton")->isEnabled());
        // Opening the gate lets enable finish; the row text must then report routing and the
        // button must come back.
        gate->open();
        fixture().processEvents();
        QTRY_VERIFY(scene->find("heroRouteText")->property("text").toString().startsWith(
            "Chrome, Firefox & system traffic routed via Tor"));
        QVERIFY(scene->find("heroRouteButton")->isEnabled());
    }

    // The banner's buttons follow whether the tor executable is found and whether an install is
    // running.
    void bannerFollowsTheExecutablesAndTheInstaller()
    {
        // Removing the executable and refreshing before the scene opens makes the banner part of
        // the initial load, not a later change.
        fixture().supervisor.setExecutable(StudioDaemonSupervisor::Executable::tor, std::nullopt);
        vm().refreshEnvironment();
        fixture().processEvents();
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        QVERIFY(scene->shown("missingTorBanner"));
        QVERIFY(scene->shown("bannerRecheckButton"));
        QVERIFY(!scene->shown("bannerInstallButton"));
        QVERIFY(!scene->shown("bannerCancelButton"));
        // With no package manager set in this fixture, the hint offers the apt-get command, and
        // neither install nor cancel is shown.
        QVERIFY(textOf(*scene, "bannerHint").contains(QStringLiteral("sudo apt-get install tor")));

        // Marking an install as running swaps recheck for cancel and shows the spinner and log.
        StudioViewModelProbe::setIsInstallingTor(vm(), true);
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("==> step %1").arg(i);
        StudioViewModelProbe::setInstallerLogLines(vm(), lines);
        QVERIFY(scene->settle());
        QVERIFY(scene->shown("bannerCancelButton"));
        QVERIFY(!scene->shown("bannerRecheckButton"));
        QVERIFY(scene->shown("installerSpinner"));
        // Thirty lines, steps 0 to 29, are fed in, and installerLine_0 is step 12 while
        // installerLine_17 is step 29. So the view keeps only the last 18 lines (30 - 12).
        QCOMPARE(textOf(*scene, "installerLine_0"), QStringLiteral("==> step 12"));
        QCOMPARE(textOf(*scene, "installerLine_17"), QStringLiteral("==> step 29"));
        // The log area stays capped in height however many lines arrive.
        QVERIFY(scene->find("installerLogScroll")->height() <= 110);

        StudioViewModelProbe::setIsInstallingTor(vm(), false);
        // installTor puts the executable back in the fake, so the recheck below finds tor and
        // hides the banner, within up to 60 seconds.
        fixture().installTor();
        QVERIFY(scene->settle());
        QVERIFY(scene->click("bannerRecheckButton"));
        fixture().processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!scene->shown("missingTorBanner"), 60000);
    }


    // A choice counts as made only once tor has it: while tor has not answered, the hero's pill,
    // the exit slot and the exit card show it as on its way, and the exit tor applies keeps the
    // check; once tor has it, it is the choice everywhere.
    void exitChoiceShownAsPendingUntilTorHasIt_data() { StudioViewHarness::addLanguageRows(); }
    // Runs once per language row, since both texts and the screenshot are language-specific.
    void exitChoiceShownAsPendingUntilTorHasIt()
    {
        QFETCH(QString, language);
        const bool turkish = language == QLatin1String("tr");
        StudioViewModelFixture &connected = m_view.renewFixture();
        StudioConnectionSteps::ready(connected).setLanguage(*TaviLanguage::fromRaw(language));
        QVERIFY(StudioConnectionSteps::connectFully(connected));
        // pushHeld queues the next exit-country answer behind a gate, so the tap's request stays
        // unanswered until stall is opened.
        const auto stall = connected.controlPort.exitCountries.pushHeld(StudioFakeDone{});
        auto scene = open(kCircuitMap);
        QVERIFY(scene->ready());
        QVERIFY(scene->click("exitTile_NL"));
        // Even after advancing 7, the held answer keeps the choice pending, so the pending state
        // does not lapse on its own.
        connected.advance(7);
        QVERIFY(scene->settle());
        const QString pending = turkish ? QStringLiteral("Çıkış ülkesi değiştiriliyor: 🇳🇱 Hollanda…")
                                        : QStringLiteral("Switching the exit to 🇳🇱 Netherlands…");
        QCOMPARE(scene->find("heroExitPill")->property("text").toString(), pending);
        QCOMPARE(textOf(*scene, "exitPendingText"), pending);
        QVERIFY(scene->shown("exitPendingRow"));
        // Slot 2, the exit slot, shows the pending symbol.
        QVERIFY(scene->shown("chosenExitPendingSymbol_2"));
        QVERIFY(scene->find("exitTile_NL")->property("pending").toBool());
        QVERIFY(!scene->find("exitTile_NL")->property("selected").toBool());
        // Selection stays on AUTO, the choice tor last applied; NL is only marked pending.
        QVERIFY(scene->find("exitTile_AUTO")->property("selected").toBool());
        // A non-empty returned path counts as the screenshot having been written.
        QVERIFY(scene->saveScreenshot("map-exit-pending-" + language).size());

        // Releasing the held answer makes NL the choice everywhere: pill text without the pending
        // wording, row and symbol hidden, tile selected and no longer pending.
        stall->open();
        connected.processEvents();
        QVERIFY(scene->settle());
        QCOMPARE(scene->find("heroExitPill")->property("text").toString(),
                 turkish ? QStringLiteral("🇳🇱 Hollanda") : QStringLiteral("🇳🇱 Netherlands"));
        QVERIFY(!scene->shown("exitPendingRow"));
        QVERIFY(!scene->shown("chosenExitPendingSymbol_2"));
        QVERIFY(scene->find("exitTile_NL")->property("selected").toBool());
        QVERIFY(!scene->find("exitTile_NL")->property("pending").toBool());
    }

    // A long error headline wraps over at most three lines, then ends in an ellipsis with the
    // whole text as its tooltip; the SOCKS, HTTP Bridge and Exit IP badges stay whole in the card
    // at 980 points, in both languages. The sub-line points at tor's console only when tor ran
    // (not for a product folder that cannot be written).
    void longErrorHeadlineKeepsTheBadges_data()
    {
        // Each row fixes the language, the headline, whether it must be elided and whether tor ran
        // for this connection.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("elided");
        QTest::addColumn<bool>("torStarted");
        // The bind message is long enough to pass three lines at 980 points, while shortOne fits;
        // the rows expect elided accordingly.
        const QString bind = QStringLiteral(
            "Tor stopped unexpectedly (exit code 1): Could not bind to 127.0.0.1:9150: Address already in use");
        const QString shortOne = QStringLiteral("Tor daemon exited unexpectedly (code 1).");
        // The unwritable-folder error supplies its own localised description as the headline, and
        // its rows set torStarted false because tor never ran.
        const TorFolderError readOnly = TorFolderError::notWritable(
            QStringLiteral("/home/ada/.local/share/Brimstead/Quillon"), QStringLiteral("Read-only file system"));
        QTest::newRow("short, en") << "en" << shortOne << false << true;
        QTest::newRow("short, tr") << "tr" << shortOne << false << true;
        QTest::newRow("bind, en") << "en" << bind << true << true;
        QTest::newRow("bind, tr") << "tr" << bind << true << true;
        QTest::newRow("read-only folder, en") << "en" << readOnly.description(TaviLanguage::en) << true << false;
        QTest::newRow("read-only folder, tr") << "tr" << readOnly.description(TaviLanguage::tr) << true << false;
    }
    void longErrorHeadlineKeepsTheBadges()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(bool, elided);
        QFETCH(bool, torStarted);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        // torStarted alone decides whether the sub-line points at tor's console, which is checked
        // below.
        StudioViewModelProbe::setTorStartedForConnection(vm(), torStarted);
        StudioViewModelProbe::setConnectionState(vm(), TorConnectionState::makeError(message));
        StudioViewModelProbe::setLeakCheckResult(
            vm(), TorLeakCheckResult(true, QStringLiteral("185.220.101.7"), QStringLiteral("DE"), false,
                                     QDateTime::fromSecsSinceEpoch(1'700'000'000), QString()));
        // The scene is opened at the 980-point width the badges must fit into.
        auto scene = open(kCircuitMap, QSize(980, 900));
        QVERIFY(scene->ready());
        // The screenshot name takes the data tag up to its comma with spaces as dashes. For
        // example "read-only folder, en" gives "map-error-headline-read-only-folder-en".
        QVERIFY(scene->saveScreenshot(QStringLiteral("map-error-headline-%1-%2")
                                          .arg(QString::fromLatin1(QTest::currentDataTag()).section(',', 0, 0).replace(' ', '-'),
                                               language))
                    .size());
        // The console word, in the row's language, must appear exactly when tor ran.
        QCOMPARE(textOf(*scene, "heroSubtitle").contains(language == QLatin1String("tr") ? QStringLiteral("konsol")
                                                                                        : QStringLiteral("console")),
                 torStarted);
        QQuickItem *title = scene->find("heroTitle");
        QCOMPARE(textOf(*scene, "heroTitle"), vm().connectionState().statusTitle(vm().language()));
        // One line is taken as 1.5 times the font's pixel size; for example a size of 20 allows a
        // title of at most 90.
        const qreal line = title->property("font").value<QFont>().pixelSize() * 1.5;
        QVERIFY2(title->height() <= 3 * line, qPrintable(QString::number(title->height())));
        QCOMPARE(title->property("elided").toBool(), elided);
        if (elided) {
            // Hovered, an elided headline shows the whole of it as its tooltip.
            QTest::mouseMove(&scene->window(), QPoint(2, 2));
            QTest::mouseMove(&scene->window(), title->mapToScene(QPointF(20, 10)).toPoint());
            // The tooltip must hold the whole status title, not the elided text; 20 seconds covers
            // the tooltip delay.
            QTRY_COMPARE_WITH_TIMEOUT(shownToolTip(*scene), vm().connectionState().statusTitle(vm().language()), 20000);
        }
        QQuickItem *card = scene->find("connectionHeroCard");
        // The card's right edge in scene coordinates must stay inside the 980-point window.
        const qreal cardRight = card->mapToScene(QPointF(card->width(), 0)).x();
        QVERIFY(cardRight <= 980);
        const qreal titleRight = title->mapToScene(QPointF(title->width(), 0)).x();
        for (int i = 0; i < 3; ++i) {
            QQuickItem *badge = scene->find("heroBadge_" + QString::number(i));
            QVERIFY(badge->isVisible());
            const QPointF left = badge->mapToScene(QPointF(0, 0));
            // Each badge must start right of the title, not under or over it, and end inside the
            // card.
            QVERIFY2(left.x() > titleRight && left.x() + badge->width() <= cardRight,
                     qPrintable(QStringLiteral("badge %1 at %2..%3, card ends at %4")
                                    .arg(i)
                                    .arg(left.x())
                                    .arg(left.x() + badge->width())
                                    .arg(cardRight)));
        }
    }

    // What tor reports (an error, its bootstrap phase, the relays' nicknames), the exit address the
    // check service saw and the installer's output are shown as written, also when they look like
    // markup: nothing of it is drawn as markup, and no image it names is fetched.
    void outsideTextShownAsWritten_data()
    {
        // Each row pairs a setter that puts the text into one place with the item expected to show
        // it and an optional item to hover.
        QTest::addColumn<MapOutsideTextPut>("put");
        QTest::addColumn<QString>("shownBy"); // the item that shows it; empty: anywhere (the tooltip when hovering)
        QTest::addColumn<QString>("hover");   // the item hovered, if any
        QTest::newRow("error") << MapOutsideTextPut([](TorStudioViewModel &vm, StudioViewModelFixture &, const QString &text) {
            StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeError(text));
        }) << "heroTitle" << "";
        // A code span in it: the title is drawn as rich text, the rest escaped.
        QTest::newRow("error-code-span") << MapOutsideTextPut([](TorStudioViewModel &vm, StudioViewModelFixture &, const QString &text) {
            StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeError(QStringLiteral("`tor` refused: ") + text));
        }) << "heroTitle" << "";
        // The long prefix forces the title to elide, so the text is appended where only the
        // hovered tooltip shows it whole.
        QTest::newRow("error-tooltip") << MapOutsideTextPut([](TorStudioViewModel &vm, StudioViewModelFixture &, const QString &text) {
            StudioViewModelProbe::setConnectionState(
                vm, TorConnectionState::makeError(
                        QStringLiteral("Tor stopped unexpectedly (exit code 1): Could not bind to 127.0.0.1:9150: "
                                       "Address already in use; also tried 127.0.0.1:9250, 127.0.0.1:9350 and ")
                        + text));
        }) << "" << "heroTitle";
        QTest::newRow("bootstrap") << MapOutsideTextPut([](TorStudioViewModel &vm, StudioViewModelFixture &, const QString &text) {
            StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(42, text));
        }) << "connectionHeroCard" << "";
        // The text becomes the exit hop's nickname, beside a fingerprint of "$" plus 40 E
        // characters; both columns are empty, so it may appear anywhere.
        QTest::newRow("relay-nickname") << MapOutsideTextPut([](TorStudioViewModel &vm, StudioViewModelFixture &, const QString &text) {
            StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
            StudioViewModelProbe::setCircuits(vm, {TorCircuit(QStringLiteral("14"), QStringLiteral("BUILT"),
                                                              {hop("GuardAlpha", TorRelayRole::guard),
                                                               hop("MiddleBeta", TorRelayRole::middle),
                                                               TorRelayHop(QStringLiteral("$") + QString(40, u'E'), text,
                                                                           TorRelayRole::exit)},
                                                              QStringLiteral("GENERAL"), std::nullopt)});
        }) << "" << "";
        // The text stands in the leak check's exit-address field of a passing result.
        QTest::newRow("exit-ip") << MapOutsideTextPut([](TorStudioViewModel &vm, StudioViewModelFixture &, const QString &text) {
            StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
            StudioViewModelProbe::setLeakCheckResult(
                vm, TorLeakCheckResult(true, text, QStringLiteral("DE"), false, QDateTime::fromSecsSinceEpoch(1'700'000'000),
                                       QString()));
        }) << "connectionHeroCard" << "";
        // With tor missing and the package manager present, an install is marked running and the
        // text follows a first log line.
        QTest::newRow("installer-output") << MapOutsideTextPut([](TorStudioViewModel &vm, StudioViewModelFixture &fixture, const QString &text) {
            fixture.supervisor.setExecutable(StudioDaemonSupervisor::Executable::tor, std::nullopt);
            fixture.supervisor.setExecutable(StudioDaemonSupervisor::Executable::homebrew,
                                             QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"));
            vm.refreshEnvironment();
            fixture.processEvents();
            StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeMissingBinary());
            StudioViewModelProbe::setIsInstallingTor(vm, true);
            StudioViewModelProbe::setInstallerLogLines(vm, {QStringLiteral("==> Downloading tor"), text});
        }) << "" << "";
    }
    void outsideTextShownAsWritten()
    {
        QFETCH(MapOutsideTextPut, put);
        QFETCH(QString, shownBy);
        QFETCH(QString, hover);
        // Checked first, since the fetch check below relies on m_outside listening.
        QVERIFY(m_outside.listening());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Each row gets its own markup-like text by its data tag, put into the view model before
        // the scene opens.
        const QString written = m_outside.markup(tag);
        put(vm(), fixture(), written);
        // The taller window gives every place in the rows room to be drawn.
        auto scene = open(kCircuitMap, QSize(980, 1080));
        QVERIFY(scene->ready());
        if (!hover.isEmpty()) {
            QQuickItem *item = scene->find(hover);
            // A hover row first requires the item to be elided, so the tooltip really is where the
            // whole text appears.
            QVERIFY(item->property("elided").toBool());
            QTest::mouseMove(&scene->window(), QPoint(2, 2));
            QTest::mouseMove(&scene->window(), item->mapToScene(QPointF(20, 10)).toPoint());
            QTRY_VERIFY_WITH_TIMEOUT(shownToolTip(*scene).contains(written), 20000);
        }
        // With an empty shownBy, the text may be found anywhere in the scene.
        QTRY_VERIFY(DesignViewsOutsideText::shows(*scene, written, shownBy));
        // Joining the fetched list makes a failure message name whatever was fetched; nothing may
        // be.
        QCOMPARE(m_outside.fetched(*scene).join(u' '), QString());
        QCOMPARE(DesignViewsOutsideText::problem(*scene, written, shownBy), QString());
        QVERIFY(scene->saveScreenshot(QStringLiteral("map-outside-text-") + tag).size());
    }

    void screenshots_data() { StudioViewHarness::addLanguageRows(); }
    void screenshots()
    {
        QFETCH(QString, language);
        vm().setLanguage(*TaviLanguage::fromRaw(language));
        {
            putConnectedWithThreeCircuits();
            // Marking the system SOCKS proxy active makes the connected shot show the route as on.
            StudioViewModelProbe::setIsSystemSOCKSActive(vm(), true);
            auto scene = open(kCircuitMap);
            QVERIFY(scene->ready());
            QVERIFY(scene->saveScreenshot("map-connected-" + language).size());
            // Every control is named for screen readers.
            QCOMPARE(scene->unnamedControls(), QStringList());
            // A narrow window: fewer tile columns, the cards share what is left.
            scene->window().resize(760, 1180);
            QVERIFY(scene->saveScreenshot("map-connected-narrow-" + language).size());
            QCOMPARE(scene->find("exitTiles")->property("columns").toInt(), 4);
        }
        {
            // Everything the connected block set is reset first, so the installing shot carries
            // nothing over from it.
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
            // Twenty-four long log lines give the installer log more than it shows at once.
            for (int i = 0; i < 24; ++i)
                lines << QStringLiteral("==> Fetching dependencies for tor: libevent, openssl@3 (%1/24)").arg(i + 1);
            StudioViewModelProbe::setInstallerLogLines(vm(), lines);
            auto scene = open(kCircuitMap, QSize(1140, 760));
            QVERIFY(scene->ready());
            QVERIFY(scene->saveScreenshot("map-installing-" + language).size());
        }
    }
};

// QTEST_MAIN supplies main(); the .moc include after it is needed because this Q_OBJECT class is
// declared in the .cpp file.
QTEST_MAIN(tst_CircuitMapView)

#include "tst_CircuitMapView.moc"
