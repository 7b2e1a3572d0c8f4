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

        // The active capsule beside the heading while its whole text fits in the room there, else
        // under the heading across the card, its text cut after a whole word.
        Item {
            id: head
            readonly property real capsuleWidth: Math.ceil(activeMetrics.advanceWidth) + 18
            readonly property bool capsuleBeside: capsuleWidth <= width * 0.45
            readonly property bool mirrored: LayoutMirroring.enabled
            width: column.width
            implicitHeight: capsuleBeside ? Math.max(heading.implicitHeight, activeCapsule.height)
                                          : heading.implicitHeight + 8 + activeCapsule.height

            TextMetrics {
                id: activeMetrics
                font: activeText.font
                text: section.view.activeText
            }

            Column {
                id: heading
                x: head.mirrored ? head.width - width : 0
                width: head.capsuleBeside ? parent.width - activeCapsule.width - 6 : parent.width
                spacing: 2

                Text {
                    width: parent.width
                    text: section.view.title
                    horizontalAlignment: Text.AlignLeft
                    color: TaviDesign.textPrimary
                    font.pixelSize: 14
                    font.bold: true
                    elide: Text.ElideRight
                }

                Text {
                    width: parent.width
                    text: section.view.subtitle
                    horizontalAlignment: Text.AlignLeft
                    color: TaviDesign.textSecondary
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            Rectangle {
                id: activeCapsule
                objectName: "activeModelCapsule"
                // Trailing beside the heading, leading under it.
                x: head.capsuleBeside === head.mirrored ? 0 : head.width - width
                y: head.capsuleBeside ? 0 : heading.implicitHeight + 8
                width: Math.min(head.capsuleWidth, head.width)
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
                    text: TaviDesign.elideAtWord(section.view.activeText, font, width)
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    color: section.accent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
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
                    text: tile.tileView.title
                    Accessible.name: tile.tileView.title + ", " + tile.tileView.badge
                    Accessible.description: tile.tileView.description + " " + tile.tileView.modelName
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

                            // The badge beside the title while the whole title fits there, else
                            // under it; the title is cut after a whole word if it must be.
                            Item {
                                id: tileHead
                                readonly property bool badgeBeside: Math.ceil(titleMetrics.advanceWidth) + 4 + badge.width <= width
                                readonly property bool mirrored: LayoutMirroring.enabled
                                width: parent.width
                                implicitHeight: badgeBeside ? Math.max(tileTitle.implicitHeight, badge.height)
                                                            : tileTitle.implicitHeight + 3 + badge.height

                                TextMetrics {
                                    id: titleMetrics
                                    font: tileTitle.font
                                    text: tile.tileView.title
                                }

                                Text {
                                    id: tileTitle
                                    objectName: "quickPickTitle"
                                    x: tileHead.mirrored ? tileHead.width - width : 0
                                    y: tileHead.badgeBeside ? (tileHead.height - height) / 2 : 0
                                    width: tileHead.badgeBeside ? parent.width - badge.width - 4 : parent.width
                                    text: TaviDesign.elideAtWord(tile.tileView.title, font, width)
                                    horizontalAlignment: Text.AlignLeft
                                    color: TaviDesign.textPrimary
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }

                                Rectangle {
                                    id: badge
                                    objectName: "quickPickBadge"
                                    // Trailing beside the title, leading under it.
                                    x: tileHead.badgeBeside === tileHead.mirrored ? 0 : parent.width - width
                                    y: tileHead.badgeBeside ? (tileHead.height - height) / 2 : tileTitle.implicitHeight + 3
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
                                horizontalAlignment: Text.AlignLeft
                                color: TaviDesign.textSecondary
                                font.pixelSize: 11
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }

                        Text {
                            id: modelName
                            objectName: "quickPickModelName"
                            anchors.bottom: parent.bottom
                            width: parent.width
                            text: TaviDesign.elideAtWord(tile.tileView.modelName, font, width)
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            color: TaviDesign.textMuted
                            font.pixelSize: 11
                            font.weight: Font.Medium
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

                        TaviFocusRing {
                            shown: tile.visualFocus
                            cornerRadius: parent.radius
                        }
                    }
                }
            }
        }
    }
}
