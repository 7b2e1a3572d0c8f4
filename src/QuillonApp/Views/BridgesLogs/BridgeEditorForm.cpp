/*
 * Wraps a BridgeEditorState as a QML object. The setters change the state and signal only on a
 * real change, syncIfNeeded copies values from the view model's settings, and save passes the
 * current mode and text to updateBridgeConfiguration.
 */
#include "QuillonApp/Views/BridgesLogs/BridgeEditorForm.h"

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

BridgeEditorForm::BridgeEditorForm(QObject *parent)
    : QObject(parent)
{
}

void BridgeEditorForm::setSelectedMode(const QString &raw)
{
    const std::optional<TorBridgeMode> mode = TorBridgeMode::fromRaw(raw);
    // A raw value that fromRaw rejects, such as "bridges", is dropped with no signal, and so is
    // the mode already held.
    if (!mode || *mode == m_state.selectedMode)
        return;
    m_state.selectedMode = *mode;
    Q_EMIT selectedModeChanged();
}

void BridgeEditorForm::setBridgeLinesText(const QString &text)
{
    if (text == m_state.bridgeLinesText)
        return;
    m_state.bridgeLinesText = text;
    Q_EMIT bridgeLinesTextChanged();
}

void BridgeEditorForm::syncIfNeeded(TorStudioViewModel *viewModel)
{
    if (!viewModel)
        return;
    // The snapshot lets each field signal only if the sync actually changed it. syncedChanged
    // follows whenever the state's syncIfNeeded returns true.
    const BridgeEditorState before = m_state;
    if (!m_state.syncIfNeeded(viewModel->settings()))
        return;
    if (m_state.selectedMode != before.selectedMode)
        Q_EMIT selectedModeChanged();
    if (m_state.bridgeLinesText != before.bridgeLinesText)
        Q_EMIT bridgeLinesTextChanged();
    Q_EMIT syncedChanged();
}

void BridgeEditorForm::save(TorStudioViewModel *viewModel) const
{
    if (!viewModel)
        return;
    const BridgeSaveRequest request = m_state.saveRequest();
    viewModel->updateBridgeConfiguration(request.mode, request.rawLinesText);
}
