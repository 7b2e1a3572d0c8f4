/*
 * Checks that MenuBarPopover::build turns one Inputs value into the tray popover's texts and
 * flags. Inputs carries the connection state, language, settings, applied ports, transfer rates
 * and any exit switch. Each slot fills only the fields it is about, builds once and compares the
 * result with its row. The fixtures' state() and language() turn a row's string or bool into model
 * values. exitSwitch builds twice from the same Inputs, changing it between the builds, to cover a
 * pending switch and then a rejected one.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/MenuBarPopover.h"
#include "QuillonCore/Models/TorExitCountry.h"

#include <QTest>

using namespace StudioPresenterFixtures;

// The tray popover: per connection state, its metric tiles and the quick exit-country tiles.
class tst_MenuBarPopover : public QObject
{
    Q_OBJECT

private slots:
    void perState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("status");
        // Packing title, symbol and action into one space-separated string lets a single QTEST
        // check all three parts of the main button.
        QTest::addColumn<QString>("main"); // title, symbol, action
        QTest::addColumn<bool>("newIdentity");
        QTest::addColumn<bool>("success"); // status line in the success tone
        QTest::addColumn<QString>("bootstrap"); // "" hidden, else "<value> <summary>"

        // State strings are handed to the fixtures' state() as written: plain names,
        // "boot:<percent>:<summary>" and "error:<message>".
        QTest::newRow("stopped") << "stopped" << false << "Disconnected" << "Connect shield.lefthalf.filled connect"
                                 << false << false << "";
        QTest::newRow("missing binary") << "missing" << false << "Tor Engine Missing"
                                        << "Connect shield.lefthalf.filled connect" << false << false << "";
        // Worked case: boot:40 gives "Connecting 40%" and a bootstrap of "40 Loading relay
        // descriptors". The Turkish row below writes "%40" with the sign first and leaves the
        // summary untranslated.
        QTest::newRow("bootstrapping 40") << "boot:40:Loading relay descriptors" << false << "Connecting 40%"
                                          << "Disconnect stop.fill disconnect" << false << false
                                          << "40 Loading relay descriptors";
        QTest::newRow("bootstrapping tr") << "boot:40:Loading relay descriptors" << true << "Bağlanıyor %40"
                                          << "Kes stop.fill disconnect" << false << false
                                          << "40 Loading relay descriptors";
        // Only the two connected rows expect New ID to be enabled and the status line to be in the
        // success tone.
        QTest::newRow("connected") << "connected" << false << "Protected via Tor" << "Disconnect stop.fill disconnect"
                                   << true << true << "";
        QTest::newRow("connected tr") << "connected" << true << "Tor ile Korunuyor" << "Kes stop.fill disconnect" << true
                                      << true << "";
        QTest::newRow("reconnecting") << "reconnecting" << false << "Rebuilding Circuit..."
                                      << "Disconnect stop.fill disconnect" << false << false << "";
        // An error shows its message after "Error: " and offers Connect again, the same as
        // stopped.
        QTest::newRow("error connects") << "error:gone" << false << "Error: gone"
                                        << "Connect shield.lefthalf.filled connect" << false << false << "";
        QTest::newRow("error tr") << "error:gone" << true << "Hata: gone" << "Bağlan shield.lefthalf.filled connect"
                                  << false << false << "";
    }

    void perState()
    {
        QFETCH(QString, state);
        QFETCH(bool, turkish);
        MenuBarPopover::Inputs in;
        in.state = StudioPresenterFixtures::state(state);
        in.language = language(turkish);
        // build is called as a static function, so each row starts from a fresh popover with no
        // state carried over from earlier rows.
        const MenuBarPopover p = MenuBarPopover::build(in);
        // The title is "Quillon" in both languages.
        QCOMPARE(p.title, QStringLiteral("Quillon"));
        QTEST(p.statusLine, "status");
        // Any main action other than connect is written as "disconnect".
        const QString action = p.mainAction == MenuBarPopover::MainAction::connect ? QStringLiteral("connect")
                                                                                   : QStringLiteral("disconnect");
        QTEST(p.mainTitle + QLatin1Char(' ') + p.mainSymbol + QLatin1Char(' ') + action, "main");
        QTEST(p.newIdentityEnabled, "newIdentity");
        QCOMPARE(p.newIdentityTitle, turkish ? QStringLiteral("Yeni ID") : QStringLiteral("New ID"));
        QTEST(p.statusTone == StudioTone::success, "success");
        // A hidden bootstrap collapses to an empty string, matching the "" rows. Otherwise the
        // value goes through QString::number, so 40 becomes "40".
        QTEST(p.showsBootstrap ? QString::number(p.bootstrapValue) + QLatin1Char(' ') + p.bootstrapSummary : QString(),
              "bootstrap");
        // These three titles depend only on the language, never on the state.
        QCOMPARE(p.quickExitHeading, turkish ? QStringLiteral("Hızlı Çıkış Ülkesi") : QStringLiteral("Quick Exit Country"));
        QCOMPARE(p.openStudioTitle, turkish ? QStringLiteral("Stüdyoyu Aç") : QStringLiteral("Open Studio"));
        QCOMPARE(p.quitTitle, turkish ? QStringLiteral("Çıkış") : QStringLiteral("Quit"));
    }

    void metrics_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<bool>("applied"); // 9250/8228 applied at connect
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("up");
        QTest::addColumn<QStringList>("values");
        // The values are in tile order: rates, SOCKS port, HTTP bridge port. A dash marks a tile
        // with nothing to show.
        QTest::newRow("bridge setting on but not running") << "stopped" << false << false << 0.0 << 0.0
                                                           << QStringList{"—", ":9150", "—"};
        // Worked numbers: 1500 B/s shows as "1.5 KB/s" while 320 stays "320 B/s". The HTTP tile
        // shows the settings' :8118 only because the bridge is running.
        QTest::newRow("bridge running") << "connected" << true << false << 1500.0 << 320.0
                                        << QStringList{"1.5 KB/s / 320 B/s", ":9150", ":8118"};
        // 999.6 rounds to "1000 B/s" without moving up to KB/s, and 2.5e9 shows with two decimals
        // as "2.50 GB/s". While the connection is active, the applied ports 9250 and 8228 replace
        // the settings' ports.
        QTest::newRow("applied ports while active") << "connected" << true << true << 999.6 << 2.5e9
                                                    << QStringList{"1000 B/s / 2.50 GB/s", ":9250", ":8228"};
        // Once stopped, the applied ports are ignored and the SOCKS tile falls back to the
        // settings' :9150.
        QTest::newRow("settings ports once stopped") << "stopped" << false << true << 0.0 << 0.0
                                                     << QStringList{"—", ":9150", "—"};
        // The last rates of a connection that ended are not shown.
        QTest::newRow("no rates in the error state") << "error" << false << false << 21500.0 << 12400.0
                                                     << QStringList{"—", ":9150", "—"};
        // Rates do show during bootstrapping. HTTP stays a dash here only because the bridge is
        // not running.
        QTest::newRow("rates while bootstrapping") << "boot:40:Loading" << false << false << 21500.0 << 12400.0
                                                   << QStringList{"21.5 KB/s / 12.4 KB/s", ":9150", "—"};
    }

    void metrics()
    {
        QFETCH(QString, state);
        QFETCH(bool, bridge);
        QFETCH(bool, applied);
        QFETCH(double, down);
        QFETCH(double, up);
        MenuBarPopover::Inputs in;
        in.state = StudioPresenterFixtures::state(state);
        in.isHTTPBridgeRunning = bridge;
        // Rows with applied set to false leave appliedPorts as Inputs has it by default.
        if (applied)
            in.appliedPorts = StudioPorts{.socksPort = 9250, .httpBridgePort = 8228};
        in.downloadBytesPerSec = down;
        in.uploadBytesPerSec = up;
        const MenuBarPopover p = MenuBarPopover::build(in);
        // Exactly three tiles are expected, in a fixed label order, whatever the state.
        QCOMPARE(p.metrics.size(), 3);
        QCOMPARE((QStringList{p.metrics[0].label, p.metrics[1].label, p.metrics[2].label}),
                 (QStringList{QStringLiteral("↓ / ↑"), QStringLiteral("SOCKS5"), QStringLiteral("HTTP")}));
        QTEST((QStringList{p.metrics[0].value, p.metrics[1].value, p.metrics[2].value}), "values");
    }

    void quickTiles_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("lit"); // -1: none
        // "lit" is an index into the fixed code list checked in quickTiles(). AUTO is at 0 and GB
        // at 7.
        QTest::newRow("AUTO by default") << "AUTO" << "🌐 AUTO" << 0;
        QTest::newRow("GB, the eighth") << "GB" << "🇬🇧 GB" << 7;
        QTest::newRow("US is not among them") << "US" << "🇺🇸 US" << -1;
        // A code outside the catalogue still gets a badge, with a white flag, and lights no tile.
        QTest::newRow("outside the catalogue") << "ZZ" << "🏳️ ZZ" << -1;
    }

    void quickTiles()
    {
        QFETCH(QString, code);
        QFETCH(int, lit);
        MenuBarPopover::Inputs in;
        in.settings.exitCountryCode = code;
        // Only the exit country is set; state and language keep their defaults.
        const MenuBarPopover p = MenuBarPopover::build(in);
        QTEST(p.exitBadge, "badge");
        // The tiles come in this fixed order whatever code is chosen, so US, though it has a flag,
        // is never a tile.
        const QStringList codes{"AUTO", "DE", "NL", "CH", "SE", "IS", "FR", "GB"};
        QCOMPARE(p.quickTiles.size(), codes.size());
        for (int i = 0; i < codes.size(); ++i) {
            // A click hands the tile's code to the exit-country action: "AUTO" for the first.
            QCOMPARE(p.quickTiles[i].code, codes[i]);
            // Each tile's text is the catalogue flag for its code, a space, then the code. This
            // relies on TorExitCountry::find resolving "AUTO" as well.
            QCOMPARE(p.quickTiles[i].text, TorExitCountry::find(codes[i]).flag + QLatin1Char(' ') + codes[i]);
            // At most one tile is selected: the one whose code equals the settings' exit code.
            QCOMPARE(p.quickTiles[i].selected, i == lit);
        }
        // Eight tiles in four columns make two rows of four.
        QCOMPARE(MenuBarPopover::quickTileColumns(), 4);
    }

    // A choice tor has not confirmed yet: the badge names it with an ellipsis, its tile is
    // pending, the tile of the exit tor applies stays lit, and a line names the switch; a switch
    // tor did not take stays as a message with its close button.
    void exitSwitch_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("close");
        QTest::newRow("en") << false << "Switching the exit to 🇳🇱 Netherlands…" << "Dismiss";
        QTest::newRow("tr") << true << "Çıkış ülkesi değiştiriliyor: 🇳🇱 Hollanda…" << "Kapat";
    }

    void exitSwitch()
    {
        QFETCH(bool, turkish);
        MenuBarPopover::Inputs in;
        in.state = state(QStringLiteral("connected"));
        in.language = language(turkish);
        in.settings.exitCountryCode = QStringLiteral("NL");
        // The switch is built from the requested code "NL" and the code still applied, "AUTO". The
        // asserts below show AUTO keeping the selected tile while NL is only pending.
        in.exitSwitch = StudioExitSwitch{QStringLiteral("NL"), QStringLiteral("AUTO")};
        MenuBarPopover p = MenuBarPopover::build(in);
        // The badge names the requested code with a trailing ellipsis, and exitBadgePending is
        // set.
        QCOMPARE(p.exitBadge, QStringLiteral("🇳🇱 NL…"));
        QVERIFY(p.exitBadgePending);
        QTEST(p.exitPendingText, "pending");
        QStringList tiles;
        // Collecting only highlighted tiles proves exactly two are marked. AUTO is selected and NL
        // is pending, with the ellipsis in its text.
        for (const MenuBarPopover::QuickTile &tile : p.quickTiles) {
            if (tile.selected || tile.pending)
                tiles << tile.text + (tile.selected ? QStringLiteral(" selected") : QStringLiteral(" pending"));
        }
        QCOMPARE(tiles, (QStringList{QStringLiteral("🌐 AUTO selected"), QStringLiteral("🇳🇱 NL… pending")}));
        QVERIFY(p.exitFailure.isEmpty());

        // Clearing the switch and reverting the code to AUTO models tor not taking the switch.
        // exitSwitchFailure carries the message to keep on screen.
        in.exitSwitch.reset();
        in.settings.exitCountryCode = QStringLiteral("AUTO");
        in.exitSwitchFailure = QStringLiteral("The exit is still 🌐 Automatic (Fastest): …");
        p = MenuBarPopover::build(in);
        QCOMPARE(p.exitBadge, QStringLiteral("🌐 AUTO"));
        QVERIFY(!p.exitBadgePending);
        QVERIFY(p.exitPendingText.isEmpty());
        // The failure text is passed through unchanged, and the close button title follows the
        // language.
        QCOMPARE(p.exitFailure, *in.exitSwitchFailure);
        QTEST(p.exitFailureCloseTitle, "close");
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_MenuBarPopover)
#include "tst_MenuBarPopover.moc"
