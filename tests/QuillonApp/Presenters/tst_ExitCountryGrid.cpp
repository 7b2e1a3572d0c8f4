#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/ExitCountryGrid.h"
#include "QuillonCore/Models/TorExitCountry.h"

#include <QTest>

using namespace StudioPresenterFixtures;

// The circuit map's exit-country grid: one tile per catalogue country and the strict switch.
class tst_ExitCountryGrid : public QObject
{
    Q_OBJECT

private slots:
    void exitGrid_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<int>("selected"); // -1: none

        QTest::newRow("AUTO") << "AUTO" << false << 0;
        QTest::newRow("DE tr") << "DE" << true << 1;
        QTest::newRow("last row") << "RO" << false << 15;
        QTest::newRow("outside the catalogue") << "ZZ" << false << -1;
        QTest::newRow("exact comparison") << "de" << false << -1;
    }

    void exitGrid()
    {
        QFETCH(QString, code);
        QFETCH(bool, turkish);
        QFETCH(int, selected);
        TorSettings settings;
        settings.exitCountryCode = code; // as stored, not normalised here
        const ExitCountryGrid grid = ExitCountryGrid::build(settings, language(turkish));
        const QList<TorExitCountry> &catalog = TorExitCountry::catalog();
        QCOMPARE(grid.tiles.size(), catalog.size());
        for (int i = 0; i < grid.tiles.size(); ++i) {
            const ExitCountryGrid::Tile &tile = grid.tiles.at(i);
            // Every tile hands its own code to the action, the selected one too (a re-tap calls again).
            QCOMPARE(tile.code, catalog.at(i).code);
            QCOMPARE(tile.flag, catalog.at(i).flag);
            QCOMPARE(tile.name, catalog.at(i).displayName(language(turkish)));
            QCOMPARE(tile.selected, i == selected);
            QCOMPARE(tile.checkSymbol, i == selected ? QStringLiteral("checkmark.circle.fill") : QString());
        }
        QCOMPARE(grid.title, turkish ? QStringLiteral("Çıkış Ülkesi Seçici") : QStringLiteral("Exit Country Selector"));
        QCOMPARE(grid.strictTitle, turkish ? QStringLiteral("Katı Çıkış Düğümü (`StrictNodes 1`)")
                                           : QStringLiteral("Strict Exit Nodes (`StrictNodes 1`)"));
        QVERIFY(grid.note.contains(QStringLiteral("(`SETCONF ExitNodes={XX}` + `NEWNYM`)")));
    }

    // A choice tor has not confirmed yet: its tile is pending (the switching symbol, no check),
    // the tile of the exit tor applies keeps the check (none while that is not known), and the
    // card names the switch.
    void exitGridWhileAnExitSwitchIsOnItsWay_data()
    {
        QTest::addColumn<QString>("current"); // empty: not known
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("text");
        QTest::newRow("from DE") << "DE" << false << "Switching the exit to 🇳🇱 Netherlands…";
        QTest::newRow("from DE, tr") << "DE" << true << "Çıkış ülkesi değiştiriliyor: 🇳🇱 Hollanda…";
        QTest::newRow("from an exit not known") << "" << false << "Switching the exit to 🇳🇱 Netherlands…";
    }

    void exitGridWhileAnExitSwitchIsOnItsWay()
    {
        QFETCH(QString, current);
        QFETCH(bool, turkish);
        TorSettings settings;
        settings.exitCountryCode = QStringLiteral("NL"); // saved at once
        StudioExitSwitch exitSwitch{QStringLiteral("NL"), std::nullopt};
        if (!current.isEmpty())
            exitSwitch.currentCode = current;
        const ExitCountryGrid grid = ExitCountryGrid::build(settings, language(turkish), exitSwitch);
        QTEST(grid.pendingText, "text");
        QStringList marked;
        for (const ExitCountryGrid::Tile &tile : grid.tiles) {
            if (tile.selected || tile.pending)
                marked << tile.code + (tile.selected ? QStringLiteral(" selected ") : QStringLiteral(" pending "))
                        + tile.checkSymbol;
        }
        QStringList expected{QStringLiteral("NL pending arrow.triangle.2.circlepath")};
        if (!current.isEmpty())
            expected.prepend(current + QStringLiteral(" selected checkmark.circle.fill"));
        QCOMPARE(marked, expected);
        QVERIFY(ExitCountryGrid::build(settings, language(turkish)).pendingText.isEmpty());
    }

    void exitGridSwitchFollowsSettings()
    {
        // The switch shows the saved value only: a change the action refused leaves the settings
        // as they were, and the next build springs back to them.
        TorSettings settings;
        QVERIFY(!ExitCountryGrid::build(settings, TaviLanguage::en).strictOn);
        settings.strictExitNodes = true;
        QVERIFY(ExitCountryGrid::build(settings, TaviLanguage::en).strictOn);
    }
};

QTEST_GUILESS_MAIN(tst_ExitCountryGrid)
#include "tst_ExitCountryGrid.moc"
