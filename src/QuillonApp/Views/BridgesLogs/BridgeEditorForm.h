#pragma once

#include "QuillonApp/Presenters/BridgeEditorState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

// The bridges card's editor (BridgeEditorState) as a QML object: one per Bridges & Logs tab
// instance, declared inside the tab, so it goes with the tab and its unsaved choice with it. It
// copies the saved mode and lines once, when the tab first comes on screen, and hands them over
// only through save().
//     BridgeEditorForm { id: editor }
//     Component.onCompleted: editor.syncIfNeeded(root.viewModel)
class BridgeEditorForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The mode's raw value: "disabled", "obfs4", "snowflake", "custom" (anything else is ignored).
    Q_PROPERTY(QString selectedMode READ selectedMode WRITE setSelectedMode NOTIFY selectedModeChanged)
    Q_PROPERTY(QString bridgeLinesText READ bridgeLinesText WRITE setBridgeLinesText NOTIFY bridgeLinesTextChanged)
    // Every mode but Disabled shows the lines editor (Disabled keeps its text).
    Q_PROPERTY(bool showsLinesEditor READ showsLinesEditor NOTIFY selectedModeChanged)
    Q_PROPERTY(bool synced READ synced NOTIFY syncedChanged)

public:
    explicit BridgeEditorForm(QObject *parent = nullptr);

    const BridgeEditorState &state() const { return m_state; }

    QString selectedMode() const { return m_state.selectedMode.rawValue(); }
    void setSelectedMode(const QString &raw);
    QString bridgeLinesText() const { return m_state.bridgeLinesText; }
    void setBridgeLinesText(const QString &text);
    bool showsLinesEditor() const { return m_state.showsLinesEditor(); }
    bool synced() const { return m_state.synced; }

    Q_INVOKABLE void syncIfNeeded(TorStudioViewModel *viewModel);
    // Save Bridge Config: the chosen mode and the text exactly as typed, whatever the mode; the
    // view model checks, stores and reports.
    Q_INVOKABLE void save(TorStudioViewModel *viewModel) const;

Q_SIGNALS:
    void selectedModeChanged();
    void bridgeLinesTextChanged();
    void syncedChanged();

private:
    BridgeEditorState m_state;
};
