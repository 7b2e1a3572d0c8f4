/*
 * Checks BridgesCard, which builds the bridge-mode tiles, the status chips for the tor, obfs4 and
 * snowflake binaries, and the tile grid layout, all from plain inputs. build takes an Inputs value
 * filled from the editor's fields, and one test checks that building leaves the editor unchanged.
 * The tile and chip tables run in English and in Turkish, and the grid table covers the column
 * breakpoints from zero width upward.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/BridgeEditorState.h"
#include "QuillonApp/Presenters/BridgesCard.h"

#include <QTest>

using namespace StudioPresenterFixtures;

// The bridges card: the mode tiles and their grid, and the chips of the binaries found.
class tst_BridgesCard : public QObject
{
    Q_OBJECT

private slots:
    void tilesFollowTheEditorInEitherLanguage()
    {
        BridgeEditorState editor;
        editor.selectedMode = TorBridgeMode::obfs4;
        editor.bridgeLinesText = kObfs4A;
        // Copy kept so that the end of the test can show that building the tiles changed nothing
        // in the editor.
        const BridgeEditorState before = editor;
        for (const TaviLanguage language : {TaviLanguage(TaviLanguage::en), TaviLanguage(TaviLanguage::tr)}) {
            BridgesCard::Inputs in;
            in.selectedMode = editor.selectedMode;
            in.language = language;
            // Only the mode and the language are set; the binary paths stay at their defaults.
            const auto tiles = BridgesCard::build(in).modeTiles;
            QStringList ids;
            QList<bool> selected;
            for (const auto &tile : tiles) {
                ids << tile.id;
                selected << tile.selected;
                // Each tile's subtitle comes from its own mode in the chosen language.
                QCOMPARE(tile.subtitle, tile.mode.subtitle(language));
            }
            // There are four tiles in this fixed order, and only the tile that matches the
            // selected mode is marked.
            QCOMPARE(ids, QStringList({"disabled", "obfs4", "snowflake", "custom"}));
            QCOMPARE(selected, QList<bool>({false, true, false, false}));
            QCOMPARE(tiles[0].title, language == TaviLanguage::tr ? QStringLiteral("Kapalı (Doğrudan Tor)")
                                                                  : QStringLiteral("Disabled (Direct Tor)"));
        }
        QCOMPARE(editor, before);
    }

    void chips_data()
    {
        QTest::addColumn<bool>("tor");
        QTest::addColumn<bool>("obfs4");
        QTest::addColumn<bool>("snowflake");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("tones");
        QTest::newRow("obfs4 missing") << true << false << true << TaviLanguage(TaviLanguage::en)
                                       << QStringList{"Ready", "Not found", "Ready"}
                                       << QStringList{"success", "warning", "success"};
        QTest::newRow("obfs4 missing, Turkish") << true << false << true << TaviLanguage(TaviLanguage::tr)
                                                << QStringList{QStringLiteral("Hazır"), "Yok", QStringLiteral("Hazır")}
                                                << QStringList{"success", "warning", "success"};
        QTest::newRow("none found") << false << false << false << TaviLanguage(TaviLanguage::en)
                                    << QStringList{"Not found", "Not found", "Not found"}
                                    << QStringList{"warning", "warning", "warning"};
    }

    void chips()
    {
        QFETCH(bool, tor);
        QFETCH(bool, obfs4);
        QFETCH(bool, snowflake);
        QFETCH(TaviLanguage, language);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, tones);
        // Any path marks a binary as found, and the chip must report it as found without showing
        // the path.
        auto path = [](bool found) { return found ? std::optional<QString>(QStringLiteral("/usr/bin/x")) : std::nullopt; };
        // The Inputs fields in order: selected mode, tor path, obfs4 path, snowflake path,
        // language.
        const auto chips = BridgesCard::build({TorBridgeMode::disabled, path(tor), path(obfs4), path(snowflake), language}).chips;
        QStringList names, shownStatuses, shownTones;
        for (const auto &chip : chips) {
            names << chip.name;
            shownStatuses << chip.statusText;
            // Tones are compared as their raw strings, as the table lists them.
            shownTones << StudioTones::toRaw(chip.tone);
            QVERIFY(!chip.statusText.contains(QStringLiteral("/usr/bin")));
        }
        // The chip order and the names are the same whatever was found.
        QCOMPARE(names, QStringList({"tor", "obfs4proxy/lyrebird", "snowflake-client"}));
        QCOMPARE(shownStatuses, statuses);
        QCOMPARE(shownTones, tones);
    }

    void tileGrid_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("columnWidth");
        // Tiles are at least 200 wide, with 8 between them, so n columns need 200n + 8(n − 1).
        // That means 408 fits two columns, 616 three and 824 four. Spare width is shared out: at
        // 823, each column gets (823 − 16) / 3 = 269.
        QTest::newRow("407") << 407.0 << 1 << 407.0;
        QTest::newRow("408: two") << 408.0 << 2 << 200.0;
        QTest::newRow("616: three") << 616.0 << 3 << 200.0;
        QTest::newRow("823") << 823.0 << 3 << 269.0;
        QTest::newRow("824: four") << 824.0 << 4 << 200.0;
        // A single column takes the whole width, even below 200 or at 0.
        QTest::newRow("narrower than one tile") << 150.0 << 1 << 150.0;
        QTest::newRow("no width yet") << 0.0 << 1 << 0.0;
    }

    void tileGrid()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, columnWidth);
        // tileGrid is static and needs only the width.
        const auto grid = BridgesCard::tileGrid(width);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.columnWidth, columnWidth);
    }
};

QTEST_GUILESS_MAIN(tst_BridgesCard)
#include "tst_BridgesCard.moc"
