import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The live circuit map: the built-circuit count and the rotate button; this computer, then the
// guard, middle and exit relays of the drawn circuit joined by arrows that light up as the path
// comes into being; and, with two built circuits or more, the chips that choose the drawn one.
TaviGlassCard {
    id: card

    required property CircuitMapBackend backend
    required property TorStudioViewModel viewModel
    required property color accent
    readonly property var topology: backend.topology

    objectName: "circuitTopologyCard"
    padding: 18
    cornerRadius: 14

    component Arrow: Image {
        required property bool active
        required property color activeColor
        Layout.preferredWidth: 14
        Layout.preferredHeight: 14
        Layout.alignment: Qt.AlignVCenter
        sourceSize: Qt.size(14, 14)
        cache: false
        source: TaviDesign.symbolSource("chevron.right.2",
                                        active ? activeColor : CircuitViewsStyle.alpha(TaviDesign.textMuted, 0.45), 14)
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            StudioSymbolLabel {
                objectName: "topologyTitle"
                symbol: card.topology.symbol
                text: card.topology.title
                symbolSize: 16
                font.pixelSize: 15
                font.bold: true
            }

            Item { Layout.fillWidth: true }

            Text {
                objectName: "builtCircuitCount"
                visible: card.topology.showsCount
                text: card.topology.countText
                textFormat: Text.PlainText
                color: TaviDesign.textSecondary
                font.pixelSize: CircuitViewsStyle.caption
                font.family: CircuitViewsStyle.monospace
            }

            TaviGlassButton {
                id: rotateButton
                objectName: "rotateCircuitButton"
                Accessible.name: card.topology.rotateTitle
                enabled: card.topology.rotateEnabled
                opacity: !enabled ? 0.45 : (down ? 0.78 : 1)
                topPadding: 5
                bottomPadding: 5
                font.pixelSize: CircuitViewsStyle.caption
                font.weight: Font.Medium
                contentItem: StudioSymbolLabel {
                    symbol: card.topology.rotateSymbol
                    text: card.topology.rotateTitle
                    font: rotateButton.font
                    symbolSize: 12
                }
                onClicked: card.viewModel.requestNewIdentity()
            }
        }

        RowLayout {
            objectName: "nodeRow"
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                objectName: "localNodeCard"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 100
                implicitHeight: localColumn.implicitHeight + 24
                radius: 11
                color: TaviDesign.surface2
                border.width: 1
                border.color: TaviDesign.borderSubtle

                ColumnLayout {
                    id: localColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6

                    StudioSymbolLabel {
                        symbol: "laptopcomputer"
                        text: card.topology.localNode.title
                        color: TaviDesign.textPrimary
                        symbolSize: 15
                        font.pixelSize: CircuitViewsStyle.caption
                        font.bold: true
                    }

                    Text {
                        objectName: "localNodeAddress"
                        text: card.topology.localNode.address
                        textFormat: Text.PlainText
                        color: TaviDesign.textSecondary
                        font.pixelSize: 11
                        font.family: CircuitViewsStyle.monospace
                    }

                    Text {
                        text: card.topology.localNode.cipherLine
                        textFormat: Text.PlainText
                        color: TaviDesign.textMuted
                        font.pixelSize: CircuitViewsStyle.caption2
                    }
                }
            }

            Arrow { objectName: "circuitArrow_0"; active: card.topology.arrows[0]; activeColor: card.accent }

            CircuitMapRelayCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 100
                relay: card.topology.relays[0]
                slot: 0
                badgeColor: CircuitViewsStyle.guardBadge
            }

            Arrow { objectName: "circuitArrow_1"; active: card.topology.arrows[1]; activeColor: card.accent }

            CircuitMapRelayCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 100
                relay: card.topology.relays[1]
                slot: 1
                badgeColor: CircuitViewsStyle.middleBadge
            }

            Arrow { objectName: "circuitArrow_2"; active: card.topology.arrows[2]; activeColor: card.accent }

            CircuitMapRelayCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 100
                relay: card.topology.relays[2]
                slot: 2
                badgeColor: TaviDesign.success
            }
        }

        ColumnLayout {
            objectName: "circuitChips"
            Layout.fillWidth: true
            visible: card.topology.showsChips
            spacing: 6

            Text {
                text: card.topology.chipsCaption
                textFormat: Text.PlainText
                color: TaviDesign.textMuted
                font.pixelSize: CircuitViewsStyle.caption
            }

            TaviFlowLayout {
                Layout.fillWidth: true
                spacing: 6
                lineSpacing: 6

                Repeater {
                    model: card.topology.chips.length

                    AbstractButton {
                        id: chip
                        required property int index
                        readonly property var chipData: card.topology.chips[index]
                        readonly property bool selected: chipData.selected
                        objectName: "circuitChip_" + chipData.circuitID
                        Accessible.name: chipData.idText + " " + chipData.label
                        Accessible.checkable: true
                        Accessible.checked: selected
                        leftPadding: 9
                        rightPadding: 9
                        topPadding: 5
                        bottomPadding: 5
                        hoverEnabled: true

                        contentItem: Row {
                            spacing: 5

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.chipData.idText
                                textFormat: Text.PlainText
                                color: chip.selected ? "white" : TaviDesign.textSecondary
                                font.pixelSize: CircuitViewsStyle.caption2
                                font.bold: true
                                font.family: CircuitViewsStyle.monospace
                            }

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.chipData.label
                                textFormat: Text.PlainText
                                color: chip.selected ? "white" : TaviDesign.textSecondary
                                font.pixelSize: CircuitViewsStyle.caption2
                                maximumLineCount: 1
                            }
                        }

                        background: Rectangle {
                            radius: 7
                            color: chip.selected ? CircuitViewsStyle.alpha(card.accent, 0.32)
                                                 : (chip.hovered ? TaviDesign.surface3 : TaviDesign.surface2)
                            border.width: 1
                            border.color: chip.selected ? CircuitViewsStyle.alpha(card.accent, 0.75) : TaviDesign.borderSubtle

                            TaviFocusRing {
                                shown: chip.visualFocus
                                cornerRadius: parent.radius
                            }
                        }

                        onClicked: card.backend.selectCircuit(chipData.circuitID)
                    }
                }
            }
        }
    }
}
