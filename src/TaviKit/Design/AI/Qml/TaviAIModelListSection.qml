import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The AI settings card's list of every model: a search field, the category chips and the rows
// that pass both, each picking its model when clicked.
TaviAIDisclosureCard {
    id: section

    required property TaviAIUnifiedSettingsCardModel cardModel
    readonly property aiModelListView view: cardModel.modelList
    readonly property color accent: cardModel.accentColor

    title: view.title
    expanded: view.expanded
    onToggled: cardModel.toggleAllModels()

    Column {
        width: parent.width
        spacing: 10

        // The search field: the magnifying glass at its start, the clear button at its end.
        Item {
            width: parent.width
            implicitHeight: searchField.implicitHeight

            TaviGlassInputField {
                id: searchField
                objectName: "modelSearchField"
                // Room for the glass at the leading edge and the clear button at the trailing one.
                readonly property real leadingPadding: 28
                readonly property real trailingPadding: clearButton.visible ? 30 : 10
                width: parent.width
                cornerRadius: 9
                verticalPadding: 7
                leftPadding: LayoutMirroring.enabled ? trailingPadding : leadingPadding
                rightPadding: LayoutMirroring.enabled ? leadingPadding : trailingPadding
                font.pixelSize: 12
                text: section.view.searchQuery
                placeholderText: section.view.searchPlaceholder
                onTextEdited: section.cardModel.setSearchQuery(text)

                TaviCreditsSymbol {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "magnifyingglass"
                    tint: TaviDesign.textMuted
                    size: 12
                }
            }

            AbstractButton {
                id: clearButton
                objectName: "clearSearchButton"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: section.view.showClearSearch
                width: 14
                height: 14
                text: section.view.clearSearchText
                Accessible.name: text
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: text
                ToolTip.delay: 600
                onClicked: section.cardModel.setSearchQuery("")
                contentItem: TaviCreditsSymbol {
                    symbol: "xmark.circle.fill"
                    tint: TaviDesign.textMuted
                    size: 12
                }
                background: Item {
                    TaviFocusRing {
                        shown: clearButton.visualFocus
                        cornerRadius: 7
                    }
                }
            }
        }

        TaviFlowLayout {
            objectName: "categoryChips"
            width: parent.width
            spacing: 6
            lineSpacing: 6

            Repeater {
                model: section.view.categories

                AbstractButton {
                    id: chip
                    required property var modelData
                    readonly property aiCategoryChipView chipView: modelData

                    objectName: "categoryChip_" + chipView.id
                    text: chip.chipView.title
                    Accessible.name: text
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4.5
                    bottomPadding: 4.5
                    onClicked: section.cardModel.selectCategory(chip.chipView.id)

                    contentItem: Text {
                        text: chip.chipView.title
                        color: chip.chipView.selected ? TaviDesign.readableTextColor(section.accent) : TaviDesign.textPrimary
                        font.pixelSize: 11
                        font.weight: chip.chipView.selected ? Font.DemiBold : Font.Medium
                    }

                    background: Rectangle {
                        radius: height / 2
                        color: chip.chipView.selected ? section.accent : TaviDesign.surface2
                        border.width: chip.chipView.selected ? 0 : 1
                        border.color: TaviDesign.borderSubtle

                        TaviFocusRing {
                            shown: chip.visualFocus
                            cornerRadius: parent.radius
                        }
                    }
                }
            }
        }

        // The rows keep room around them for a row's focus ring and, at the end, for the scroll bar.
        TaviScrollArea {
            id: scroller
            objectName: "modelListScroll"
            width: parent.width
            visible: section.view.rows.length > 0
            height: Math.max(160, Math.min(260, rowsColumn.implicitHeight + 12))
            contentWidth: width
            contentHeight: rowsColumn.implicitHeight + 12

            Column {
                id: rowsColumn
                // The scroll bar stands at the trailing edge.
                x: scroller.LayoutMirroring.enabled ? 16 : 6
                y: 6
                width: scroller.width - 22
                spacing: 6

                Repeater {
                    model: section.view.rows

                    TaviAIModelRow {
                        required property var modelData
                        required property int index
                        objectName: "modelRow" + index
                        width: rowsColumn.width
                        row: modelData
                        accent: section.accent
                        onClicked: section.cardModel.selectRow(row.id)
                    }
                }
            }
        }

        Text {
            objectName: "noModelsText"
            anchors.left: parent.left
            visible: section.view.rows.length === 0
            topPadding: 12
            bottomPadding: 12
            text: section.view.emptyText
            color: TaviDesign.textMuted
            font.pixelSize: 12
        }
    }
}
