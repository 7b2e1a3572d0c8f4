import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The exit-country card: the strict-exit switch, a note on how a choice is applied, and one
// tile per catalogue country in as many columns of at least 155 points as fit. A tile hands its
// code to the view model's exit-country action, also when it is already selected.
TaviGlassCard {
    id: card

    required property CircuitMapBackend backend
    required property TorStudioViewModel viewModel
    required property color accent
    readonly property var grid: backend.exitGrid

    objectName: "exitCountryCard"
    padding: 18
    cornerRadius: 14

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            StudioSymbolLabel {
                objectName: "exitCardTitle"
                symbol: card.grid.symbol
                text: card.grid.title
                symbolSize: 16
                font.pixelSize: 15
                font.bold: true
            }

            Item { Layout.fillWidth: true }

            TaviCodeSpanText {
                objectName: "strictExitTitle"
                source: card.grid.strictTitle
                color: TaviDesign.textSecondary
                font.pixelSize: CircuitViewsStyle.caption
            }

            CircuitViewsSwitch {
                objectName: "strictExitSwitch"
                Accessible.name: TaviDesign.codeSpanPlainText(card.grid.strictTitle)
                accent: card.accent
                value: card.grid.strictOn
                onRequested: on => card.viewModel.setStrictExitNodes(on)
            }
        }

        TaviCodeSpanText {
            objectName: "exitCardNote"
            Layout.fillWidth: true
            source: card.grid.note
            color: TaviDesign.textSecondary
            font.pixelSize: CircuitViewsStyle.caption
            wrapMode: Text.Wrap
        }

        // A choice tor has not confirmed yet.
        RowLayout {
            objectName: "exitPendingRow"
            Layout.fillWidth: true
            visible: card.grid.pendingText !== ""
            spacing: 6

            Image {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                sourceSize: Qt.size(12, 12)
                cache: false
                source: TaviDesign.symbolSource("arrow.triangle.2.circlepath", card.accent, 12)
            }

            Text {
                objectName: "exitPendingText"
                Layout.fillWidth: true
                text: card.grid.pendingText
                textFormat: Text.PlainText
                color: card.accent
                font.pixelSize: CircuitViewsStyle.caption
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }

        Grid {
            id: tiles
            objectName: "exitTiles"
            readonly property real tileWidth: card.backend.exitTileWidth(width)
            // Every tile as tall as the tallest, so a name on two lines keeps the rows even.
            readonly property real tileHeight: {
                let tallest = 0
                for (let i = 0; i < children.length; ++i)
                    tallest = Math.max(tallest, children[i].implicitHeight)
                return tallest
            }
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            columns: card.backend.exitColumns(width)
            columnSpacing: 8
            rowSpacing: 8

            Repeater {
                model: card.grid.tiles.length

                AbstractButton {
                    id: tile
                    required property int index
                    readonly property var tileData: card.grid.tiles[index]
                    readonly property bool selected: tileData.selected
                    readonly property bool pending: tileData.pending
                    objectName: "exitTile_" + tileData.code
                    Accessible.name: tileData.name + " (" + tileData.code + ")"
                    Accessible.checkable: true
                    Accessible.checked: selected
                    width: tiles.tileWidth
                    height: tiles.tileHeight
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 8
                    bottomPadding: 8
                    hoverEnabled: true

                    contentItem: RowLayout {
                        spacing: 8

                        Text {
                            text: tile.tileData.flag
                            textFormat: Text.PlainText
                            font.pixelSize: 16
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1

                            Text {
                                objectName: "exitTileName"
                                Layout.fillWidth: true
                                text: tile.tileData.name
                                textFormat: Text.PlainText
                                color: tile.selected ? "white" : TaviDesign.textPrimary
                                font.pixelSize: 12
                                font.weight: tile.selected ? Font.DemiBold : Font.Medium
                                // A long name ("Amerika Birleşik Devletleri") takes a second
                                // line in a narrow column rather than being cut.
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }

                            Text {
                                text: tile.tileData.code
                                textFormat: Text.PlainText
                                color: tile.selected ? card.accent : TaviDesign.textMuted
                                font.pixelSize: 10
                                font.family: CircuitViewsStyle.monospace
                            }
                        }

                        Image {
                            objectName: "exitTileCheck"
                            visible: tile.tileData.checkSymbol !== ""
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            sourceSize: Qt.size(14, 14)
                            cache: false
                            source: tile.tileData.checkSymbol !== ""
                                    ? TaviDesign.symbolSource(tile.tileData.checkSymbol,
                                                              tile.pending ? card.accent : TaviDesign.success, 14)
                                    : ""
                        }
                    }

                    // Pending (chosen, not yet confirmed by tor): the outline without the fill.
                    background: Rectangle {
                        radius: 9
                        color: tile.selected ? CircuitViewsStyle.alpha(card.accent, 0.24)
                                             : (tile.hovered ? TaviDesign.surface2 : TaviDesign.surface1)
                        border.width: 1
                        border.color: tile.selected || tile.pending ? CircuitViewsStyle.alpha(card.accent, 0.75)
                                                                    : TaviDesign.borderSubtle

                        TaviFocusRing {
                            shown: tile.visualFocus
                            cornerRadius: parent.radius
                        }
                    }

                    onClicked: card.viewModel.selectExitCountry(tileData.code)
                }
            }
        }
    }
}
