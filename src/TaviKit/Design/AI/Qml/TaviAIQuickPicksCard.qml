import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The AI settings card's quick picks: the active model, and up to four tiles in two columns that
// each pick the best available model for a common need.
TaviGlassCard {
    id: section

    required property TaviAIUnifiedSettingsCardModel cardModel
    readonly property aiQuickPicksView view: cardModel.quickPicks
    readonly property color accent: cardModel.accentColor

    padding: 16
    cornerRadius: 14

    Column {
        id: column
        width: section.availableWidth
        spacing: 11

        Item {
            width: column.width
            implicitHeight: Math.max(heading.implicitHeight, activeCapsule.height)

            Column {
                id: heading
                width: parent.width - activeCapsule.width - 6
                spacing: 2

                Text {
                    width: parent.width
                    text: section.view.title
                    color: TaviDesign.textPrimary
                    font.pixelSize: 14
                    font.bold: true
                    elide: Text.ElideRight
                }

                Text {
                    width: parent.width
                    text: section.view.subtitle
                    color: TaviDesign.textSecondary
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            Rectangle {
                id: activeCapsule
                objectName: "activeModelCapsule"
                anchors.right: parent.right
                width: Math.min(activeText.implicitWidth + 18, column.width * 0.55)
                height: activeText.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(section.accent.r, section.accent.g, section.accent.b, 0.14)
                border.width: 1
                border.color: Qt.rgba(section.accent.r, section.accent.g, section.accent.b, 0.35)

                Text {
                    id: activeText
                    objectName: "activeModelText"
                    x: 9
                    width: parent.width - 18
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.view.activeText
                    color: section.accent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }
        }

        Grid {
            id: grid
            objectName: "quickPickGrid"
            width: column.width
            columns: 2
            spacing: 8

            Repeater {
                model: section.view.tiles

                AbstractButton {
                    id: tile
                    required property var modelData
                    required property int index
                    readonly property aiQuickPickTileView tileView: modelData

                    objectName: "quickPickTile" + index
                    width: (grid.width - grid.spacing) / 2
                    implicitHeight: Math.max(84, tileColumn.implicitHeight + 5 + modelName.implicitHeight + 22)
                    padding: 11
                    opacity: tile.down ? 0.85 : 1
                    onClicked: section.cardModel.selectRow(tile.tileView.rowId)

                    contentItem: Item {
                        Column {
                            id: tileColumn
                            width: parent.width
                            spacing: 5

                            Item {
                                width: parent.width
                                implicitHeight: Math.max(tileTitle.implicitHeight, badge.height)

                                Text {
                                    id: tileTitle
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - badge.width - 4
                                    text: tile.tileView.title
                                    color: TaviDesign.textPrimary
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }

                                Rectangle {
                                    id: badge
                                    objectName: "quickPickBadge"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: badgeText.implicitWidth + 13
                                    height: badgeText.implicitHeight + 4
                                    radius: height / 2
                                    color: tile.tileView.badgeFill

                                    Text {
                                        id: badgeText
                                        anchors.centerIn: parent
                                        text: tile.tileView.badge
                                        color: tile.tileView.badgeTint
                                        font.pixelSize: 10
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }

                            Text {
                                width: parent.width
                                text: tile.tileView.description
                                color: TaviDesign.textSecondary
                                font.pixelSize: 11
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }

                        Text {
                            id: modelName
                            anchors.bottom: parent.bottom
                            width: parent.width
                            text: tile.tileView.modelName
                            color: TaviDesign.textMuted
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                        }
                    }

                    background: Rectangle {
                        radius: 11
                        color: tile.tileView.selected
                               ? Qt.rgba(section.accent.r, section.accent.g, section.accent.b, 0.16)
                               : TaviDesign.surface1
                        border.width: 1
                        border.color: tile.tileView.selected
                                      ? Qt.rgba(section.accent.r, section.accent.g, section.accent.b, 0.8)
                                      : TaviDesign.borderSubtle
                    }
                }
            }
        }
    }
}
