import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The Leak Shield tab: the shield switches, the exit-IP check with its verdict, the loopback
// ports form and the per-application recipes, in one scrolling column. The root view makes it
// anew each time its tab is selected; the ports form lives as long as this instance and copies
// the saved ports once, when it first comes on screen. Texts and rules come from
// LeakShieldTabBackend; every control calls a view-model action.
Item {
    id: root

    required property TorStudioViewModel viewModel
    required property color accent

    objectName: "leakShieldAndProfilesView"

    LeakShieldTabBackend {
        id: backend
        viewModel: root.viewModel
    }

    PortEditorForm {
        id: portForm
    }

    Component.onCompleted: portForm.syncIfNeeded(root.viewModel)

    StudioTabScroll {
        objectName: "leakShieldScroll"
        scrollBarPolicy: ScrollBar.AlwaysOn

        // MARK: Shield switches
        StudioCard {
            objectName: "leakShieldControlsCard"

            StudioSymbolLabel {
                objectName: "controlsTitle"
                symbol: backend.shield.controlsSymbol
                text: backend.shield.controlsTitle
                symbolSize: 15
                font.pixelSize: 15
                font.bold: true
            }

            Repeater {
                model: 4

                ColumnLayout {
                    required property int index
                    Layout.fillWidth: true
                    spacing: 14

                    Rectangle {
                        visible: index > 0
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: TaviDesign.borderSubtle
                    }

                    ShieldSwitchRow {
                        Layout.fillWidth: true
                        row: backend.shield.switchRows[index]
                        accent: root.accent
                        onFlipped: (switchId, on) => backend.setSwitch(switchId, on)
                    }
                }
            }
        }

        // MARK: Exit IP check
        StudioCard {
            objectName: "exitIPCard"
            contentSpacing: 12

            RowLayout {
                Layout.fillWidth: true

                StudioSymbolLabel {
                    objectName: "exitCheckTitle"
                    Layout.fillWidth: true
                    symbol: backend.shield.exitCheckSymbol
                    text: backend.shield.exitCheckTitle
                    symbolSize: 14
                    font.pixelSize: 14
                    font.bold: true
                }

                ShieldSymbolButton {
                    objectName: "verifyExitButton"
                    primary: true
                    symbol: backend.shield.verifySymbol
                    title: backend.shield.verifyButton
                    busy: backend.shield.isChecking
                    enabled: backend.shield.verifyEnabled
                    onClicked: backend.verify()
                }
            }

            Text {
                objectName: "exitCheckExplanation"
                Layout.fillWidth: true
                visible: !backend.shield.verdict.shown
                text: backend.shield.explanation
                textFormat: Text.PlainText
                color: TaviDesign.textSecondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
            }

            Rectangle {
                objectName: "verdictRow"
                visible: backend.shield.verdict.shown
                Layout.fillWidth: true
                implicitHeight: verdictLayout.implicitHeight + 24
                radius: 10
                color: TaviDesign.surface2

                RowLayout {
                    id: verdictLayout
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 14

                    Image {
                        objectName: "verdictSymbol"
                        readonly property string symbol: backend.shield.verdict.symbol || ""
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        sourceSize.width: 24
                        sourceSize.height: 24
                        cache: false
                        source: symbol !== "" ? TaviDesign.symbolSource(symbol, StudioTonePalette.color(backend.shield.verdict.tone, root.accent), 24) : ""
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3

                        RowLayout {
                            spacing: 8

                            TextEdit {
                                objectName: "exitIPText"
                                text: backend.shield.verdict.exitIP || ""
                                readOnly: true
                                selectByMouse: true
                                color: TaviDesign.textPrimary
                                selectionColor: TaviDesign.borderStrong
                                font.pixelSize: 15
                                font.bold: true
                                font.family: "monospace"
                            }

                            Rectangle {
                                objectName: "verdictBadge"
                                readonly property string text: badgeText.text
                                implicitWidth: badgeText.implicitWidth + 16
                                implicitHeight: badgeText.implicitHeight + 4
                                radius: height / 2
                                color: TaviDesign.surface3

                                Text {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: backend.shield.verdict.badge || ""
                                    color: StudioTonePalette.color(backend.shield.verdict.tone, root.accent)
                                    font.pixelSize: 10
                                    font.bold: true
                                }
                            }
                        }

                        Text {
                            objectName: "verdictNote"
                            Layout.fillWidth: true
                            text: backend.shield.verdict.note || ""
                            textFormat: Text.PlainText
                            color: TaviDesign.textSecondary
                            font.pixelSize: 11
                            wrapMode: Text.WordWrap
                        }
                    }

                    ShieldSymbolButton {
                        objectName: "copyIPButton"
                        symbol: backend.profiles.copySymbol
                        title: backend.shield.verdict.copyButton || ""
                        onClicked: backend.copyExitIP()
                    }
                }
            }
        }

        // MARK: Ports
        StudioCard {
            objectName: "portsCard"
            contentSpacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                StudioSymbolLabel {
                    objectName: "portsTitle"
                    symbol: backend.ports.titleSymbol
                    text: backend.ports.title
                    symbolSize: 14
                    font.pixelSize: 14
                    font.bold: true
                }

                Item { Layout.fillWidth: true }

                Rectangle {
                    objectName: "portsReconnectNote"
                    readonly property string text: noteText.text
                    visible: backend.ports.reconnectNote !== ""
                    implicitWidth: noteText.implicitWidth + 18
                    implicitHeight: noteText.implicitHeight + 8
                    radius: height / 2
                    color: Qt.rgba(TaviDesign.warning.r, TaviDesign.warning.g, TaviDesign.warning.b, 0.16)
                    border.width: 1
                    border.color: Qt.rgba(TaviDesign.warning.r, TaviDesign.warning.g, TaviDesign.warning.b, 0.5)

                    Text {
                        id: noteText
                        anchors.centerIn: parent
                        text: backend.ports.reconnectNote
                        color: TaviDesign.warning
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }

                ShieldSymbolButton {
                    objectName: "portsSaveButton"
                    symbol: backend.ports.saveSymbol
                    title: backend.ports.saveButton
                    onClicked: portForm.save(root.viewModel)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Repeater {
                    model: backend.ports.fieldLabels

                    LeakShieldPortField {
                        required property int index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        field: backend.ports.fieldIds[index]
                        title: backend.ports.fieldLabels[index]
                        text: portForm.fieldTexts[index]
                        onEdited: text => portForm.setFieldText(index, text)
                    }
                }
            }
        }

        // MARK: Per-application profiles
        StudioCard {
            objectName: "profilesCard"
            contentSpacing: 12

            StudioSymbolLabel {
                objectName: "profilesTitle"
                symbol: backend.profiles.titleSymbol
                text: backend.profiles.title
                symbolSize: 15
                font.pixelSize: 15
                font.bold: true
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10

                Repeater {
                    model: backend.profiles.rows

                    Rectangle {
                        id: profileRow
                        required property var modelData
                        objectName: "profileRow_" + modelData.id
                        Layout.fillWidth: true
                        implicitHeight: profileLayout.implicitHeight + 24
                        radius: 10
                        color: TaviDesign.surface1
                        border.width: 1
                        border.color: TaviDesign.borderSubtle

                        ColumnLayout {
                            id: profileLayout
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8

                                Image {
                                    Layout.preferredWidth: 15
                                    Layout.preferredHeight: 15
                                    sourceSize.width: 15
                                    sourceSize.height: 15
                                    cache: false
                                    source: TaviDesign.symbolSource(profileRow.modelData.symbol, root.accent, 15)
                                }
                                Text {
                                    text: profileRow.modelData.name
                                    color: TaviDesign.textPrimary
                                    font.pixelSize: 13
                                    font.bold: true
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: profileRow.modelData.category
                                    color: TaviDesign.textMuted
                                    font.pixelSize: 11
                                    elide: Text.ElideRight
                                }
                                ShieldSymbolButton {
                                    objectName: "profileCopy_" + profileRow.modelData.id
                                    symbol: backend.profiles.copySymbol
                                    title: backend.profiles.copyButton
                                    onClicked: backend.copyProfile(profileRow.modelData.id)
                                }
                            }

                            Text {
                                Layout.fillWidth: true
                                text: profileRow.modelData.summary
                                color: TaviDesign.textSecondary
                                font.pixelSize: 11
                                wrapMode: Text.WordWrap
                            }

                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: snippet.implicitHeight + 20
                                radius: 8
                                color: Qt.rgba(0, 0, 0, 0.28)

                                TextEdit {
                                    id: snippet
                                    objectName: "profileSnippet_" + profileRow.modelData.id
                                    x: 10
                                    y: 10
                                    width: parent.width - 20
                                    text: profileRow.modelData.snippet
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                                    color: TaviDesign.textPrimary
                                    selectionColor: TaviDesign.borderStrong
                                    font.pixelSize: 11
                                    font.family: "monospace"
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
