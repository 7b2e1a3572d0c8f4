/*
 * Checks the presenters of the Bridges & Logs tab: the bridge editor state, the bridges card, the
 * preferences card, the Tor console and the footer version. Each card is built from plain inputs
 * by a static build, so most tests fill inputs, build, and compare the texts, flags and order they
 * get, in English and in Turkish where a table asks for it. The bridge editor is the only part
 * that holds state. Its sync and save are tested as a sequence of calls on one object.
 */
#include "ConsoleTestLines.h"

#include "QuillonApp/Presenters/BridgeEditorState.h"
#include "QuillonApp/Presenters/BridgesCard.h"
#include "QuillonApp/Presenters/DaemonConsole.h"
#include "QuillonApp/Presenters/PreferencesCard.h"

#include <QTest>

namespace {

// Two obfs4 bridge lines as a user pastes them, used both as saved settings and as typed text.
const QString kObfs4A = QStringLiteral("obfs4 192.0.2.1:443 2B280B23E1107BB62ABFC40DDCC8824814F80A72 cert=abc iat-mode=0");
const QString kObfs4B = QStringLiteral("obfs4 192.0.2.2:443 3B280B23E1107BB62ABFC40DDCC8824814F80A72 cert=def iat-mode=0");

} // namespace

class TestBridgesLogsPresenters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editorSyncsOnceFromTheSavedSettings()
    {
        BridgeEditorState editor;
        // A fresh editor starts disabled, with the lines box hidden.
        QCOMPARE(editor.selectedMode, TorBridgeMode(TorBridgeMode::disabled));
        QVERIFY(!editor.showsLinesEditor());

        TorSettings saved;
        saved.bridgeMode = TorBridgeMode::obfs4;
        saved.customBridgeLines = {kObfs4A, kObfs4B};
        // The first sync returns true, copies the mode, and joins the saved lines with one line
        // feed between them.
        QVERIFY(editor.syncIfNeeded(saved));
        QCOMPARE(editor.selectedMode, TorBridgeMode(TorBridgeMode::obfs4));
        QCOMPARE(editor.bridgeLinesText, kObfs4A + QLatin1Char('\n') + kObfs4B);
        QVERIFY(editor.showsLinesEditor());

        // A later reload of the settings does not overwrite the unsaved choice.
        editor.selectedMode = TorBridgeMode::custom;
        // Later syncs return false and change nothing, so reloading the settings cannot wipe an
        // unsaved choice.
        QVERIFY(!editor.syncIfNeeded(TorSettings()));
        QCOMPARE(editor.selectedMode, TorBridgeMode(TorBridgeMode::custom));
        QCOMPARE(editor.bridgeLinesText, kObfs4A + QLatin1Char('\n') + kObfs4B);
    }

    void disabledHidesTheEditorButKeepsAndSendsItsText()
    {
        BridgeEditorState editor;
        editor.selectedMode = TorBridgeMode::snowflake;
        editor.bridgeLinesText = QStringLiteral("  bridge snowflake 192.0.2.3:1 \r\n");
        editor.selectedMode = TorBridgeMode::disabled;
        QVERIFY(!editor.showsLinesEditor());
        // The text is saved as typed, surrounding spaces and CR LF kept, even while bridges are
        // disabled.
        QCOMPARE(editor.saveRequest(),
                 (BridgeSaveRequest{TorBridgeMode::disabled, QStringLiteral("  bridge snowflake 192.0.2.3:1 \r\n")}));
        editor.selectedMode = TorBridgeMode::snowflake;
        // Switching back to snowflake shows the same text again, since the disabled mode only
        // hides the box.
        QVERIFY(editor.showsLinesEditor());
        QCOMPARE(editor.bridgeLinesText, QStringLiteral("  bridge snowflake 192.0.2.3:1 \r\n"));
    }

    void tilesFollowTheEditorInEitherLanguage()
    {
        BridgeEditorState editor;
        editor.selectedMode = TorBridgeMode::obfs4;
        editor.bridgeLinesText = kObfs4A;
        // Kept to prove that building the card read the editor's mode without changing the editor.
        const BridgeEditorState before = editor;
        for (const TaviLanguage language : {TaviLanguage(TaviLanguage::en), TaviLanguage(TaviLanguage::tr)}) {
            BridgesCard::Inputs in;
            in.selectedMode = editor.selectedMode;
            in.language = language;
            // Every input other than the mode and the language stays at its default.
            const auto tiles = BridgesCard::build(in).modeTiles;
            QStringList ids;
            QList<bool> selected;
            for (const auto &tile : tiles) {
                ids << tile.id;
                selected << tile.selected;
                // Each subtitle comes from the tile's own mode in the chosen language.
                QCOMPARE(tile.subtitle, tile.mode.subtitle(language));
            }
            QCOMPARE(ids, QStringList({"disabled", "obfs4", "snowflake", "custom"}));
            // Only the tile that matches the selected mode is marked, in the same order in both
            // languages.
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
        // Any path marks a binary as found, and the chip must say so without showing the path.
        auto path = [](bool found) { return found ? std::optional<QString>(QStringLiteral("/usr/bin/x")) : std::nullopt; };
        // The Inputs fields in order: selected mode, tor path, obfs4 path, snowflake path,
        // language.
        const auto chips = BridgesCard::build({TorBridgeMode::disabled, path(tor), path(obfs4), path(snowflake), language}).chips;
        QStringList names, shownStatuses, shownTones;
        for (const auto &chip : chips) {
            names << chip.name;
            shownStatuses << chip.statusText;
            shownTones << StudioTones::toRaw(chip.tone);
            QVERIFY(!chip.statusText.contains(QStringLiteral("/usr/bin")));
        }
        // The chip names and order are the same whatever was found.
        QCOMPARE(names, QStringList({"tor", "obfs4proxy/lyrebird", "snowflake-client"}));
        QCOMPARE(shownStatuses, statuses);
        QCOMPARE(shownTones, tones);
    }

    void tileGrid_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("columnWidth");
        // Tiles are at least 200 wide with 8 between them, so n columns need 200n + 8(n − 1).
        // Spare width is shared out: at 823, each column gets (823 − 16) / 3 = 269. A single
        // column takes the whole width, even at 150 or 0.
        QTest::newRow("407") << 407.0 << 1 << 407.0;
        QTest::newRow("408: two") << 408.0 << 2 << 200.0;
        QTest::newRow("616: three") << 616.0 << 3 << 200.0;
        QTest::newRow("823") << 823.0 << 3 << 269.0;
        QTest::newRow("824: four") << 824.0 << 4 << 200.0;
        QTest::newRow("narrower than one tile") << 150.0 << 1 << 150.0;
        QTest::newRow("no width yet") << 0.0 << 1 << 0.0;
    }

    void tileGrid()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, columnWidth);
        const auto grid = BridgesCard::tileGrid(width);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.columnWidth, columnWidth);
    }

    void preferences_data()
    {
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QStringList>("switchTitles");
        QTest::addColumn<QStringList>("chipLabels");
        QTest::newRow("English") << TaviLanguage(TaviLanguage::en)
                                 << QStringList{"Hide Taskbar Entry (Tray-Only Mode)", "Start Minimized to Menu Bar"}
                                 << QStringList{"Global Toggle Tor", "New Identity", "URL Automation"};
        QTest::newRow("Turkish") << TaviLanguage(TaviLanguage::tr)
                                 << QStringList{QStringLiteral("Görev Çubuğu Girişini Gizle (Yalnızca Tepsi Modu)"),
                                                QStringLiteral("Menü Çubuğunda Gizli Başlat")}
                                 << QStringList{QStringLiteral("Genel Tor Aç/Kapat"), "Yeni Kimlik", "URL Otomasyonu"};
    }

    void preferences()
    {
        QFETCH(TaviLanguage, language);
        QFETCH(QStringList, switchTitles);
        QFETCH(QStringList, chipLabels);
        TorSettings settings;
        // Only hideDockIcon is set, so the first switch is on and the second keeps its default,
        // off.
        settings.hideDockIcon = true;
        const PreferencesCard card = PreferencesCard::build({settings, language});
        const auto rows = card.switchRows;
        QCOMPARE(rows.size(), 2);
        QCOMPARE(QStringList({rows[0].title, rows[1].title}), switchTitles);
        // The switch ids stay the same in every language.
        QCOMPARE(QStringList({rows[0].id, rows[1].id}), QStringList({"hideDockIcon", "startInMenuBarOnly"}));
        QCOMPARE(QList<bool>({rows[0].isOn, rows[1].isOn}), QList<bool>({true, false}));

        QStringList keys, labels;
        for (const auto &chip : card.shortcutChips) {
            keys << chip.keys;
            labels << chip.label;
        }
        // The shortcut keys are the same in both languages; only the labels are translated.
        QCOMPARE(keys, QStringList({"Ctrl+Alt+O", "Ctrl+Shift+N", "quillon://newnym"}));
        QCOMPARE(labels, chipLabels);
    }

    void console_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<QString>("firstShown"); // empty: no box
        QTest::addColumn<int>("shownCount");
        QTest::newRow("empty") << 0 << true << QString() << 0;
        QTest::newRow("one line") << 1 << false << "line 1" << 1;
        QTest::newRow("40 lines") << 40 << false << "line 1" << 40;
        QTest::newRow("41 lines") << 41 << false << "line 2" << 40;
        QTest::newRow("200 lines") << 200 << false << "line 161" << 40;
    }

    void console()
    {
        QFETCH(int, lineCount);
        QFETCH(bool, placeholder);
        QFETCH(QString, firstShown);
        QFETCH(int, shownCount);
        const QStringList lines = numberedLines(lineCount);
        const DaemonConsole console = DaemonConsole::build({lines, TaviLanguage::en});
        QCOMPARE(console.showsPlaceholder, placeholder);
        // Copy is offered exactly when the placeholder is not shown.
        QCOMPARE(console.copyEnabled, !placeholder);

        const QStringList shown = console.lines;
        QCOMPARE(shown.size(), shownCount);
        if (shownCount > 0) {
            QCOMPARE(shown.first(), firstShown);
            // The last shown line is always the newest one.
            QCOMPARE(shown.last(), lines.last());
        }

        // Copy holds every kept line, joined by line feeds, none after the last.
        const StudioClipboardRequest copy = DaemonConsole::copyRequest(lines);
        // copyRequest gets the full list, not just the 40 shown lines. With no lines the text is
        // empty, and splitting it yields one empty string.
        QCOMPARE(copy.text.split(QLatin1Char('\n')), lineCount ? lines : QStringList{QString()});
        QVERIFY(!copy.text.endsWith(QLatin1Char('\n')));
        // The toast text is chosen by language from the same request, so a request carries no
        // fixed wording.
        QCOMPARE(copy.toastText(TaviLanguage::en), QStringLiteral("Copied Tor console output to clipboard."));
        QCOMPARE(copy.toastText(TaviLanguage::tr), QStringLiteral("Tor konsol çıktısı panoya kopyalandı."));
    }

    void consoleTexts()
    {
        // No lines; only the fixed texts are checked.
        const auto en = DaemonConsole::build({{}, TaviLanguage::en});
        QCOMPARE(en.placeholder, QStringLiteral("Tor daemon stdout notices will stream here when connected."));
        QCOMPARE(en.copyButton, QStringLiteral("Copy"));
        const auto tr = DaemonConsole::build({{}, TaviLanguage::tr});
        QCOMPARE(tr.title, QStringLiteral("Canlı Tor Servis Konsolu"));
        QCOMPARE(tr.placeholder, QStringLiteral("Bağlanıldığında Tor servis bildirimleri burada canlı akacaktır."));
    }

    void footerVersionFallbacks_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("shown");
        // Missing or blank values fall back to version 1.0.0 and build 100. Values are trimmed, so
        // " 2.1.0 " shows as 2.1.0 and a build of only spaces counts as blank.
        QTest::newRow("no version, no build") << QVariantMap() << "v1.0.0 (100)";
        QTest::newRow("blank build") << QVariantMap{{"CFBundleShortVersionString", " 2.1.0 "}, {"CFBundleVersion", "  "}}
                                     << "v2.1.0 (100)";
        QTest::newRow("both given") << QVariantMap{{"CFBundleShortVersionString", "2.1.0"}, {"CFBundleVersion", "7"}}
                                    << "v2.1.0 (7)";
    }

    void footerVersionFallbacks()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, shown);
        // The paths do not exist, so only the info map can supply the version.
        const TaviBundle bundle(QStringLiteral("/nonexistent"), QStringLiteral(":/nonexistent"), info);
        // Shown as "v<version> (<build>)", e.g. "v2.1.0 (7)".
        QCOMPARE(DaemonConsole::footerVersion(bundle).detailedDisplay(), shown);
    }
};

QTEST_GUILESS_MAIN(TestBridgesLogsPresenters)
#include "tst_BridgesLogsPresenters.moc"
