import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The AI settings card's advanced settings: which catalogue the card works from with a button
// that fetches it again and looks for local models, and the endpoint and model written into the
// configuration as typed.
TaviAIDisclosureCard {
    id: section

    required property TaviAIUnifiedSettingsCardModel cardModel
    readonly property aiAdvancedSectionView view: cardModel.advanced

    // A label and a monospaced field that reports every edit.
    component OverrideRow: Row {
        id: fieldRow

        property string name
        property string label
        property string value
        property string placeholder
        property real labelWidth: 72

        signal edited(string text)

        spacing: 10

        Text {
            width: fieldRow.labelWidth
            anchors.verticalCenter: parent.verticalCenter
            text: fieldRow.label
            horizontalAlignment: Text.AlignLeft
            color: TaviDesign.textSecondary
            font.pixelSize: 12
            font.weight: Font.Medium
            elide: Text.ElideRight
        }

        TaviGlassInputField {
            objectName: fieldRow.name + "Field"
            label: fieldRow.label
            width: fieldRow.width - fieldRow.labelWidth - fieldRow.spacing
            cornerRadius: 8
            horizontalPadding: 9
            verticalPadding: 6
            font.family: "monospace"
            font.pixelSize: 12
            text: fieldRow.value
            placeholderText: fieldRow.placeholder
            onTextEdited: fieldRow.edited(text)
        }
    }

    title: view.title
    expanded: view.expanded
    onToggled: cardModel.toggleAdvancedSettings()

    Column {
        width: parent.width
        spacing: 10

        Item {
            width: parent.width
            implicitHeight: Math.max(catalogLine.implicitHeight, updateButton.implicitHeight)

            Text {
                id: catalogLine
                objectName: "catalogLine"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - updateButton.width - 8
                text: section.view.catalogLine
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                color: TaviDesign.textSecondary
                font.pixelSize: 11
                elide: Text.ElideRight
            }

            TaviGlassButton {
                id: updateButton
                objectName: "updateModelListButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: !section.view.syncing
                opacity: !enabled ? 0.6 : (down ? 0.78 : 1)
                text: section.view.refreshText
                font.pixelSize: 13
                onClicked: section.cardModel.updateModelList()

                contentItem: Row {
                    spacing: 5

                    TaviBusyIndicator {
                        objectName: "updateSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: section.view.syncing
                        size: 14
                    }

                    TaviCreditsSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !section.view.syncing
                        symbol: "arrow.triangle.2.circlepath"
                        tint: TaviDesign.textPrimary
                        size: 12
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: updateButton.text
                        font: updateButton.font
                        color: TaviDesign.textPrimary
                    }
                }
            }
        }

        TaviCreditsDivider {
            width: parent.width
        }

        Column {
            id: overrides
            // Both labels in one column, at least 72 points wide.
            readonly property real labelWidth: Math.ceil(Math.max(72, endpointLabel.advanceWidth, modelLabel.advanceWidth))

            width: parent.width
            spacing: 8

            TextMetrics {
                id: endpointLabel
                font.pixelSize: 12
                font.weight: Font.Medium
                text: section.view.endpointLabel
            }

            TextMetrics {
                id: modelLabel
                font.pixelSize: 12
                font.weight: Font.Medium
                text: section.view.modelLabel
            }

            Text {
                anchors.left: parent.left
                text: section.view.heading
                color: TaviDesign.textSecondary
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }

            OverrideRow {
                width: parent.width
                name: "endpoint"
                labelWidth: overrides.labelWidth
                label: section.view.endpointLabel
                value: section.view.endpointText
                placeholder: section.view.endpointPlaceholder
                onEdited: text => section.cardModel.setEndpointURL(text)
            }

            OverrideRow {
                width: parent.width
                name: "model"
                labelWidth: overrides.labelWidth
                label: section.view.modelLabel
                value: section.view.modelText
                placeholder: section.view.modelPlaceholder
                onEdited: text => section.cardModel.setModel(text)
            }
        }
    }
}
