/*
 * Holds the ports card's editable texts in a PortEditorState and exposes them to QML. Edits go
 * through setText, which emits textsChanged only when a text really changes. syncIfNeeded copies
 * the view model's saved settings into the state and announces both the texts and the synced flag.
 * save asks the state for a submission, then either shows its error toast or passes the four ports
 * to the view model's updatePorts.
 */
#include "QuillonApp/Views/LeakShield/PortEditorForm.h"

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

PortEditorForm::PortEditorForm(QObject *parent)
    : QObject(parent)
{
}

QStringList PortEditorForm::fieldTexts() const
{
    QStringList texts;
    for (const PortsCard::PortField field : PortsCard::portFields)
        texts << m_state.text(field);
    return texts;
}

void PortEditorForm::setFieldText(int index, const QString &text)
{
    // An index of -1, or one past the end of PortsCard::portFields, is ignored without a signal.
    if (index >= 0 && index < int(PortsCard::portFields.size()))
        setText(PortsCard::portFields[size_t(index)], text);
}

void PortEditorForm::setText(PortsCard::PortField field, const QString &text)
{
    // Writing back the same text returns early, so it emits no textsChanged.
    if (m_state.text(field) == text)
        return;
    m_state.setText(field, text);
    Q_EMIT textsChanged();
}

void PortEditorForm::syncIfNeeded(TorStudioViewModel *viewModel)
{
    // Both signals are sent only when the state reports that it copied the settings; a null view
    // model does nothing.
    if (!viewModel || !m_state.syncIfNeeded(viewModel->settings()))
        return;
    Q_EMIT textsChanged();
    Q_EMIT syncedChanged();
}

void PortEditorForm::save(TorStudioViewModel *viewModel) const
{
    if (!viewModel)
        return;
    const PortsCard::PortSubmission submission = m_state.submission(viewModel->settings(), viewModel->language());
    if (!submission.isValid()) {
        viewModel->showToast(submission.errorText, true);
        return;
    }
    // Validated: every port lies within 1024...65535.
    const TorSettings &ports = *submission.settings;
    viewModel->updatePorts(int(ports.socksPort), int(ports.controlPort), int(ports.httpBridgePort), int(ports.dnsPort));
}
