#pragma once

#include "QuillonApp/Presenters/PortEditorState.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "QuillonApp/ViewModels/TorStudioViewModel.h"

// The ports card's form (PortEditorState) as a QML object: one per Leak Shield tab instance,
// declared inside the tab, so it goes with the tab and its unsaved texts with it. It copies the
// saved ports once, when the tab first comes on screen, and hands the texts over only through
// save().
//     PortEditorForm { id: portForm }
//     Component.onCompleted: portForm.syncIfNeeded(root.viewModel)
class PortEditorForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The four texts in the card's field order (PortsCard::portFields).
    Q_PROPERTY(QStringList fieldTexts READ fieldTexts NOTIFY textsChanged)
    Q_PROPERTY(bool synced READ synced NOTIFY syncedChanged)

public:
    explicit PortEditorForm(QObject *parent = nullptr);

    const PortEditorState &state() const { return m_state; }

    QString socksPortText() const { return m_state.socksPortText; }
    void setSocksPortText(const QString &text) { setText(PortsCard::PortField::socks, text); }
    QString controlPortText() const { return m_state.controlPortText; }
    void setControlPortText(const QString &text) { setText(PortsCard::PortField::control, text); }
    QString httpBridgePortText() const { return m_state.httpBridgePortText; }
    void setHttpBridgePortText(const QString &text) { setText(PortsCard::PortField::httpBridge, text); }
    QString dnsPortText() const { return m_state.dnsPortText; }
    void setDnsPortText(const QString &text) { setText(PortsCard::PortField::dns, text); }
    bool synced() const { return m_state.synced; }
    QStringList fieldTexts() const;
    // The text of the field at `index` in the card's order was edited.
    Q_INVOKABLE void setFieldText(int index, const QString &text);

    // Copies the view model's saved ports unless the form did already.
    Q_INVOKABLE void syncIfNeeded(TorStudioViewModel *viewModel);
    // Save Ports: a text that is not a whole number, or ports the engine rejects, give the error
    // toast (naming the field and its text) and save nothing; otherwise the view model's
    // updatePorts stores them. The texts stay as typed.
    Q_INVOKABLE void save(TorStudioViewModel *viewModel) const;

Q_SIGNALS:
    void textsChanged();
    void syncedChanged();

private:
    void setText(PortsCard::PortField field, const QString &text);

    PortEditorState m_state;
};
