/*
 * Checks BridgeEditorState, the bridge mode and bridge-lines text that the user is editing.
 * syncIfNeeded copies both from the saved settings on its first call only. showsLinesEditor hides
 * the text box for the disabled mode. saveRequest packages the mode and the text for saving.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/BridgeEditorState.h"

#include <QTest>

using namespace StudioPresenterFixtures;

// The bridge editor as chosen and typed: syncing once from the settings, and what a save sends.
class tst_BridgeEditorState : public QObject
{
    Q_OBJECT

private slots:
    void editorSyncsOnceFromTheSavedSettings()
    {
        BridgeEditorState editor;
        // A fresh editor starts disabled, with the lines box hidden.
        QCOMPARE(editor.selectedMode, TorBridgeMode(TorBridgeMode::disabled));
        QVERIFY(!editor.showsLinesEditor());

        TorSettings saved;
        saved.bridgeMode = TorBridgeMode::obfs4;
        saved.customBridgeLines = {kObfs4A, kObfs4B};
        // The first sync returns true and joins the saved lines into one text, with a single line
        // feed between them.
        QVERIFY(editor.syncIfNeeded(saved));
        QCOMPARE(editor.selectedMode, TorBridgeMode(TorBridgeMode::obfs4));
        QCOMPARE(editor.bridgeLinesText, kObfs4A + QLatin1Char('\n') + kObfs4B);
        QVERIFY(editor.showsLinesEditor());

        // A later reload of the settings does not overwrite the unsaved choice.
        editor.selectedMode = TorBridgeMode::custom;
        // Every later sync returns false and leaves both fields as edited, even when given default
        // settings.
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
        // The text goes out exactly as typed, surrounding spaces and CR LF included, even with
        // bridges disabled. Hiding the box does not clear it.
        QCOMPARE(editor.saveRequest(),
                 (BridgeSaveRequest{TorBridgeMode::disabled, QStringLiteral("  bridge snowflake 192.0.2.3:1 \r\n")}));
        editor.selectedMode = TorBridgeMode::snowflake;
        QVERIFY(editor.showsLinesEditor());
        // Choosing snowflake again brings back the same untouched text.
        QCOMPARE(editor.bridgeLinesText, QStringLiteral("  bridge snowflake 192.0.2.3:1 \r\n"));
    }
};

QTEST_GUILESS_MAIN(tst_BridgeEditorState)
#include "tst_BridgeEditorState.moc"
