import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// Connects the shared credits account: in the browser, with a device code, or with a pasted
// connection code; while connected, behind a "Switch Account" row.
Column {
    id: block

    required property TaviCreditsAuthPresenter presenter
    readonly property creditsAuthView view: presenter.view

    spacing: 8

    TaviCreditsDisclosureRow {
        objectName: "switchAccountRow"
        width: block.width
        visible: block.view.showSwitchRow
        chevron: block.view.switchChevron
        text: block.view.switchText
        onClicked: block.presenter.toggleReconnectOptions()
    }

    Column {
        objectName: "signInControls"
        width: block.width
        spacing: 8
        visible: block.view.showControls

        TaviCreditsPrimaryLabelButton {
            objectName: "browserSignInButton"
            anchors.left: parent.left
            symbol: "safari"
            busy: block.view.browserBusy
            enabled: block.view.browserEnabled
            text: block.view.browserText
            onClicked: block.presenter.startBrowserSignIn()
        }

        // The status and its buttons on one line; the buttons go below the status when both
        // do not fit.
        Item {
            id: pendingRow
            objectName: "pendingRow"
            readonly property bool oneLine: pendingSpinner.width + 8 + pendingText.implicitWidth + 8
                                            + pendingButtons.implicitWidth <= width
            readonly property bool mirrored: LayoutMirroring.enabled
            width: block.width
            height: oneLine ? Math.max(pendingText.implicitHeight, pendingButtons.implicitHeight)
                            : Math.max(pendingText.implicitHeight, pendingSpinner.height) + 6 + pendingButtons.implicitHeight
            visible: block.view.showPending

            TaviBusyIndicator {
                id: pendingSpinner
                objectName: "pendingSpinner"
                x: pendingRow.mirrored ? pendingRow.width - width : 0
                y: pendingRow.oneLine ? (pendingRow.height - height) / 2 : (pendingText.height - height) / 2
                visible: pendingRow.visible
                size: 16
            }

            Text {
                id: pendingText
                objectName: "pendingText"
                // Between the spinner and the buttons, from the leading edge.
                readonly property real room: pendingRow.width - pendingSpinner.width - 8
                                             - (pendingRow.oneLine ? pendingButtons.width + 8 : 0)
                x: pendingRow.mirrored ? pendingRow.width - pendingSpinner.width - 8 - width : pendingSpinner.width + 8
                y: pendingRow.oneLine ? (pendingRow.height - height) / 2 : 0
                width: room
                text: block.view.pendingText
                horizontalAlignment: Text.AlignLeft
                color: TaviDesign.textSecondary
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }

            Row {
                id: pendingButtons
                x: pendingRow.mirrored ? 0 : pendingRow.width - width
                y: pendingRow.oneLine ? (pendingRow.height - height) / 2 : pendingRow.height - height
                spacing: 8

                TaviGlassButton {
                    objectName: "openBrowserButton"
                    visible: block.view.showOpenBrowser
                    text: block.view.openBrowserText
                    onClicked: block.presenter.openConnectPage()
                }

                TaviGlassButton {
                    objectName: "cancelSignInButton"
                    text: block.view.cancelText
                    onClicked: block.presenter.cancelSignIn()
                }
            }
        }

        Row {
            objectName: "deviceCodeRow"
            anchors.left: parent.left
            spacing: 8
            visible: block.view.showDeviceCode

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: code.implicitWidth + 20
                height: code.implicitHeight + 10
                radius: 8
                color: TaviDesign.surface2

                Text {
                    id: code
                    objectName: "deviceCode"
                    anchors.centerIn: parent
                    text: block.view.userCode
                    textFormat: Text.PlainText
                    color: block.view.codeColor
                    font.pixelSize: 14
                    font.bold: true
                    font.family: "monospace"
                }
            }

            TaviGlassButton {
                objectName: "copyCodeButton"
                anchors.verticalCenter: parent.verticalCenter
                text: block.view.copyText
                onClicked: block.presenter.copyDeviceCode()
            }

            TaviGlassButton {
                objectName: "openVerificationButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: block.view.showOpenCode
                text: block.view.openCodeText
                onClicked: block.presenter.openVerificationPage()
            }
        }

        TaviCreditsDisclosureRow {
            objectName: "otherOptionsRow"
            width: block.width
            chevron: block.view.otherChevron
            chevronSize: 9.5
            chevronTint: TaviDesign.textMuted
            gap: 5
            text: block.view.otherText
            onClicked: block.presenter.toggleOtherOptions()
        }

        TaviFlowLayout {
            objectName: "otherOptions"
            width: block.width
            spacing: 7
            lineSpacing: 7
            visible: block.view.showOtherOptions

            TaviCreditsGlassLabelButton {
                objectName: "deviceCodeButton"
                symbol: "qrcode"
                enabled: block.view.deviceCodeEnabled
                text: block.view.deviceCodeText
                onClicked: block.presenter.startDeviceSignIn()
            }

            TaviCreditsGlassLabelButton {
                objectName: "connectionCodeButton"
                symbol: "key.fill"
                isActive: block.view.connectionCodeActive
                text: block.view.connectionCodeText
                onClicked: block.presenter.toggleManualToken()
            }
        }

        // The field with Save beside it, or Save under the field when the field's placeholder would
        // not fit beside it.
        Item {
            id: manualEntry
            objectName: "manualEntryRow"
            readonly property bool oneLine: tokenField.placeholderWidth + 6 + saveToken.implicitWidth <= width
            width: block.width
            height: oneLine ? Math.max(tokenField.implicitHeight, saveToken.implicitHeight)
                            : tokenField.implicitHeight + 6 + saveToken.implicitHeight
            visible: block.view.showManualEntry

            TaviGlassInputField {
                id: tokenField
                objectName: "connectionCodeField"
                label: block.view.connectionCodeText
                x: manualEntry.LayoutMirroring.enabled ? manualEntry.width - width : 0
                width: manualEntry.oneLine ? manualEntry.width - 6 - saveToken.width : manualEntry.width
                y: manualEntry.oneLine ? (manualEntry.height - height) / 2 : 0
                cornerRadius: 8
                horizontalPadding: 8
                verticalPadding: 6
                font.pixelSize: 13
                echoMode: TextInput.Password
                placeholderText: block.view.manualPlaceholder
                text: block.view.manualToken
                onTextEdited: block.presenter.setManualTokenInput(text)
            }

            TaviPrimaryButton {
                id: saveToken
                objectName: "saveConnectionCodeButton"
                anchors.right: parent.right
                y: manualEntry.oneLine ? (manualEntry.height - height) / 2 : manualEntry.height - height
                enabled: block.view.saveEnabled
                opacity: enabled ? 1 : 0.55
                text: block.view.saveText
                onClicked: block.presenter.saveManualToken()
            }
        }
    }
}
