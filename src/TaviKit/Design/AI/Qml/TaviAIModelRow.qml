import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// One model of the AI settings' list: name, badges, vendor and the check mark of the configured
// model; the summary; the price, memory and capability chips. Clicking picks the model.
AbstractButton {
    id: button

    property aiModelRowView row
    property color accent

    text: row.name
    Accessible.name: row.name
    Accessible.description: row.summary
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    opacity: button.down ? 0.85 : 1

    contentItem: Column {
        spacing: 5

        Item {
            width: parent.width
            implicitHeight: Math.max(nameText.implicitHeight, 13)

            // The name is cut after a whole word so that its badges always show beside it.
            Row {
                id: nameRow
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Text {
                    id: nameText
                    objectName: "modelName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(Math.ceil(fullName.advanceWidth),
                                                button.availableWidth - trailing.width - 4 - badgeRow.width
                                                - (badgeRow.width > 0 ? nameRow.spacing : 0)))
                    text: TaviDesign.elideAtWord(button.row.name, font, width)
                    textFormat: Text.PlainText
                    color: TaviDesign.textPrimary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold

                    TextMetrics {
                        id: fullName
                        font: nameText.font
                        text: button.row.name
                    }
                }

                Row {
                    id: badgeRow
                    objectName: "modelBadges"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    Repeater {
                        model: button.row.badges

                        TaviAIChipLabel {
                            required property var modelData
                            anchors.verticalCenter: parent.verticalCenter
                            chip: modelData
                        }
                    }
                }
            }

            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.row.vendor
                    textFormat: Text.PlainText
                    color: TaviDesign.textMuted
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }

                TaviCreditsSymbol {
                    objectName: "selectedMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: button.row.selected
                    symbol: "checkmark.circle.fill"
                    tint: button.accent
                    size: 13
                }
            }
        }

        Text {
            width: parent.width
            visible: text.length > 0
            text: button.row.summary
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            color: TaviDesign.textSecondary
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        TaviFlowLayout {
            width: parent.width
            spacing: 5
            lineSpacing: 4

            Repeater {
                model: button.row.chips

                TaviAIChipLabel {
                    required property var modelData
                    chip: modelData
                }
            }
        }
    }

    background: Rectangle {
        radius: 9
        color: button.row.selected ? TaviDesign.surface3 : TaviDesign.surface1
        border.width: 1
        border.color: button.row.selected ? Qt.rgba(button.accent.r, button.accent.g, button.accent.b, 0.8)
                                          : TaviDesign.borderSubtle

        TaviFocusRing {
            shown: button.visualFocus
            cornerRadius: parent.radius
        }
    }
}
