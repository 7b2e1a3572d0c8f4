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

        Rectangle {
            width: parent.width
            implicitHeight: searchField.implicitHeight + 14
            radius: 9
            color: TaviDesign.surface2
            border.width: 1
            border.color: TaviDesign.borderSubtle

            TaviCreditsSymbol {
                id: glass
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                symbol: "magnifyingglass"
                tint: TaviDesign.textMuted
                size: 12
            }

            TextField {
                id: searchField
                objectName: "modelSearchField"
                anchors.left: glass.right
                anchors.leftMargin: 6
                anchors.right: clearButton.visible ? clearButton.left : parent.right
                anchors.rightMargin: clearButton.visible ? 6 : 10
                anchors.verticalCenter: parent.verticalCenter
                padding: 0
                text: section.view.searchQuery
                placeholderText: section.view.searchPlaceholder
                placeholderTextColor: TaviDesign.textMuted
                color: TaviDesign.textPrimary
                selectionColor: TaviDesign.borderStrong
                selectedTextColor: TaviDesign.textPrimary
                font.pixelSize: 12
                background: Item {}
                onTextEdited: section.cardModel.setSearchQuery(text)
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
                onClicked: section.cardModel.setSearchQuery("")
                contentItem: TaviCreditsSymbol {
                    symbol: "xmark.circle.fill"
                    tint: TaviDesign.textMuted
                    size: 12
                }
                background: Item {}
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
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4.5
                    bottomPadding: 4.5
                    onClicked: section.cardModel.selectCategory(chip.chipView.id)

                    contentItem: Text {
                        text: chip.chipView.title
                        color: chip.chipView.selected ? Qt.rgba(0, 0, 0, 0.9) : TaviDesign.textPrimary
                        font.pixelSize: 11
                        font.weight: chip.chipView.selected ? Font.DemiBold : Font.Medium
                    }

                    background: Rectangle {
                        radius: height / 2
                        color: chip.chipView.selected ? section.accent : TaviDesign.surface2
                        border.width: chip.chipView.selected ? 0 : 1
                        border.color: TaviDesign.borderSubtle
                    }
                }
            }
        }

        ScrollView {
            id: scroller
            objectName: "modelListScroll"
            width: parent.width
            visible: section.view.rows.length > 0
            height: Math.max(160, Math.min(260, rowsColumn.implicitHeight + 4))
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            Column {
                id: rowsColumn
                y: 2
                width: scroller.availableWidth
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
            visible: section.view.rows.length === 0
            topPadding: 12
            bottomPadding: 12
            text: section.view.emptyText
            color: TaviDesign.textMuted
            font.pixelSize: 12
        }
    }
}
