import QtQuick
import QtQuick.Layouts
import TaviKit

// The virtual-memory gauge card: title and badges with the offload sibling's
// buttons, the physical and virtual gauges, and four stat pills.
TaviGlassCard {
    id: card

    required property TaviVirtualMemoryGaugeCardBackend backend
    readonly property virtualMemoryGaugeCard model: backend.card

    padding: 14
    cornerRadius: 13

    ColumnLayout {
        width: card.availableWidth
        spacing: 10

        // The title badges and the buttons in one row when both fit, else stacked.
        Item {
            id: header
            objectName: "gaugeCardHeader"

            readonly property bool hasButtons: buttons.visible
            readonly property bool oneRow: !hasButtons || titleBadges.implicitWidth + 8 + buttons.implicitWidth <= width

            Layout.fillWidth: true
            implicitHeight: oneRow ? Math.max(titleBadges.height, buttons.implicitHeight)
                                   : titleBadges.height + 8 + buttons.implicitHeight

            TaviFlowLayout {
                id: titleBadges
                objectName: "gaugeCardTitleBadges"
                width: header.oneRow ? Math.min(implicitWidth, header.width) : header.width
                y: header.oneRow ? (header.height - height) / 2 : 0
                spacing: 7
                lineSpacing: 5

                Row {
                    spacing: 6

                    TaviSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: card.model.titleSymbol
                        color: card.model.statusColor
                        size: 13
                    }

                    Text {
                        objectName: "gaugeCardTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.model.title
                        color: TaviDesign.textPrimary
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        maximumLineCount: 1
                    }
                }

                TaviSuiteBadgeLabel {
                    objectName: "gaugeCardStateBadge"
                    badge: card.model.stateBadge
                    horizontalPadding: 7
                }

                TaviSuiteBadgeLabel {
                    objectName: "gaugeCardLiveBadge"
                    badge: card.model.liveBadge
                    monospaced: false
                    fontWeight: Font.DemiBold
                }

                TaviSuiteBadgeLabel {
                    objectName: "gaugeCardEffectiveBadge"
                    badge: card.model.effectiveBadge
                    fontWeight: Font.DemiBold
                }
            }

            Row {
                id: buttons
                objectName: "gaugeCardButtons"
                visible: card.model.actions.length > 0
                x: header.oneRow ? header.width - width : 0
                y: header.oneRow ? (header.height - height) / 2 : titleBadges.height + 8
                spacing: 6

                Repeater {
                    model: card.model.actions

                    TaviGlassButton {
                        required property suiteActionChip modelData
                        objectName: "gaugeCardAction_" + modelData.action
                        text: modelData.title
                        symbol: modelData.symbol
                        isActive: modelData.isActive
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        leftPadding: 9
                        rightPadding: 9
                        topPadding: 4
                        bottomPadding: 4
                        onClicked: card.backend.trigger(modelData.action)
                    }
                }
            }
        }

        GridLayout {
            objectName: "gaugeCardGauges"
            Layout.fillWidth: true
            columns: Math.max(1, Math.floor((width + columnSpacing) / (260 + columnSpacing)))
            columnSpacing: 14
            rowSpacing: 10

            Repeater {
                model: card.model.gauges

                ColumnLayout {
                    required property gaugeBarRow modelData
                    required property int index
                    objectName: "gaugeBar" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 260
                    spacing: 5

                    RowLayout {
                        Layout.fillWidth: true

                        Text {
                            text: modelData.title
                            color: TaviDesign.textSecondary
                            font.pixelSize: 11
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }

                        Text {
                            objectName: "gaugeBarValue" + index
                            text: modelData.valueText
                            color: TaviDesign.textPrimary
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.family: "monospace"
                        }
                    }

                    Item {
                        id: track
                        Layout.fillWidth: true
                        implicitHeight: 6

                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.08)
                        }

                        Rectangle {
                            objectName: "gaugeBarFill" + index
                            height: parent.height
                            width: Math.min(track.width, Math.max(modelData.fraction * track.width, modelData.minimumFill))
                            visible: width > 0
                            radius: height / 2
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: modelData.startColor }
                                GradientStop { position: 1; color: modelData.endColor }
                            }
                        }
                    }
                }
            }
        }

        GridLayout {
            objectName: "gaugeCardPills"
            Layout.fillWidth: true
            columns: Math.max(1, Math.floor((width + columnSpacing) / (155 + columnSpacing)))
            columnSpacing: 8
            rowSpacing: 8

            Repeater {
                model: card.model.pills

                Rectangle {
                    required property statPillRow modelData
                    required property int index
                    objectName: "statPill" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 155
                    implicitHeight: pillColumn.implicitHeight + 14
                    radius: 8
                    color: TaviDesign.surface1

                    Column {
                        id: pillColumn
                        x: 9
                        y: 7
                        width: parent.width - 18
                        spacing: 2

                        Text {
                            width: parent.width
                            text: modelData.label
                            color: TaviDesign.textMuted
                            font.pixelSize: 10
                            elide: Text.ElideRight
                        }

                        Text {
                            objectName: "statPillValue" + index
                            width: parent.width
                            height: 14
                            text: modelData.value
                            color: modelData.tint
                            font.pixelSize: 11
                            font.weight: Font.Bold
                            font.family: "monospace"
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                        }

                        Text {
                            objectName: "statPillDetail" + index
                            width: parent.width
                            visible: modelData.detail !== ""
                            text: modelData.detail
                            textFormat: Text.PlainText
                            color: TaviDesign.textSecondary
                            font.pixelSize: 9
                            font.family: "monospace"
                            elide: Text.ElideMiddle
                        }
                    }
                }
            }
        }
    }
}
