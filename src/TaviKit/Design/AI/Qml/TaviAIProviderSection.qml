import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The AI settings card's provider choice: the credits gateway, an OpenAI-compatible service with
// the user's own key, or local Ollama; under the tiles the own-key block or the credits hint.
TaviAIDisclosureCard {
    id: section

    required property TaviAIUnifiedSettingsCardModel cardModel
    readonly property aiProviderSectionView view: cardModel.provider
    readonly property color accent: cardModel.accentColor

    title: view.title
    expanded: view.expanded
    onToggled: cardModel.toggleOwnKeySection()

    Column {
        width: parent.width
        spacing: 11

        Item {
            width: parent.width
            implicitHeight: Math.max(explanation.implicitHeight, carrowenButton.visible ? carrowenButton.implicitHeight : 0)

            Text {
                id: explanation
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (carrowenButton.visible ? carrowenButton.width + 8 : 0)
                text: section.view.explanation
                horizontalAlignment: Text.AlignLeft
                color: TaviDesign.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            TaviCreditsGlassLabelButton {
                id: carrowenButton
                objectName: "connectCarrowenButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: section.view.showCarrowen
                symbol: "bolt.fill"
                text: section.view.carrowenText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                onClicked: section.cardModel.connectCarrowen()
            }
        }

        Row {
            id: tiles
            width: parent.width
            spacing: 8

            Repeater {
                model: section.view.tiles

                AbstractButton {
                    id: tile
                    required property var modelData
                    readonly property aiProviderTileView tileView: modelData

                    objectName: "providerTile_" + tileView.provider
                    text: tile.tileView.title
                    Accessible.name: tile.tileView.title
                    Accessible.description: tile.tileView.subtitle
                    width: (tiles.width - 2 * tiles.spacing) / 3
                    padding: 10
                    opacity: tile.down ? 0.85 : 1
                    onClicked: section.cardModel.selectProvider(tile.tileView.provider)

                    contentItem: Column {
                        spacing: 4

                        Item {
                            width: parent.width
                            implicitHeight: 14

                            TaviCreditsSymbol {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: tile.tileView.symbol
                                tint: tile.tileView.selected ? section.accent : TaviDesign.textSecondary
                                size: 14
                            }

                            TaviCreditsSymbol {
                                objectName: "providerSelectedMark"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: tile.tileView.selected
                                symbol: "checkmark.circle.fill"
                                tint: section.accent
                                size: 12
                            }
                        }

                        Text {
                            width: parent.width
                            text: TaviDesign.elideAtWord(tile.tileView.title, font, width)
                            horizontalAlignment: Text.AlignLeft
                            color: TaviDesign.textPrimary
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }

                        Text {
                            width: parent.width
                            text: TaviDesign.elideAtWord(tile.tileView.subtitle, font, width)
                            horizontalAlignment: Text.AlignLeft
                            color: TaviDesign.textSecondary
                            font.pixelSize: 11
                        }
                    }

                    background: Rectangle {
                        radius: 10
                        color: tile.tileView.selected ? TaviDesign.surface3 : TaviDesign.surface1
                        border.width: 1
                        border.color: tile.tileView.selected
                                      ? Qt.rgba(section.accent.r, section.accent.g, section.accent.b, 0.85)
                                      : TaviDesign.borderSubtle

                        TaviFocusRing {
                            shown: tile.visualFocus
                            cornerRadius: parent.radius
                        }
                    }
                }
            }
        }

        TaviCreditsDivider {
            width: parent.width
            visible: section.view.showKeyBlock
        }

        Column {
            objectName: "ownKeyBlock"
            width: parent.width
            spacing: 6
            visible: section.view.showKeyBlock

            Item {
                width: parent.width
                implicitHeight: keyLabel.implicitHeight

                Text {
                    id: keyLabel
                    anchors.left: parent.left
                    text: section.view.keyLabel
                    color: TaviDesign.textSecondary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }

                Row {
                    objectName: "savedKeyBadge"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: section.view.showSavedBadge
                    spacing: 4

                    TaviCreditsSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checkmark.shield.fill"
                        tint: TaviDesign.success
                        size: 11
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: section.view.savedBadgeText
                        color: TaviDesign.success
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
            }

            // The key field with its buttons beside it, or the buttons under it when the field's
            // placeholder would not fit beside them.
            Item {
                id: keyRow
                readonly property real buttonsWidth: saveButton.implicitWidth
                                                     + (clearButton.visible ? clearButton.implicitWidth + 8 : 0)
                readonly property bool oneLine: keyField.placeholderWidth + 8 + buttonsWidth <= width
                readonly property bool mirrored: LayoutMirroring.enabled
                width: parent.width
                implicitHeight: oneLine ? Math.max(keyField.implicitHeight, keyButtons.implicitHeight)
                                        : keyField.implicitHeight + 8 + keyButtons.implicitHeight

                TaviGlassInputField {
                    id: keyField
                    objectName: "apiKeyField"
                    x: keyRow.mirrored ? keyRow.width - width : 0
                    label: section.view.keyLabel
                    width: keyRow.oneLine ? keyRow.width - keyRow.buttonsWidth - 8 : keyRow.width
                    y: keyRow.oneLine ? (keyRow.height - height) / 2 : 0
                    cornerRadius: 9
                    horizontalPadding: 10
                    verticalPadding: 7
                    font.pixelSize: 13
                    echoMode: TextInput.Password
                    text: section.view.keyInput
                    placeholderText: section.view.keyPlaceholder
                    onTextEdited: section.cardModel.setApiKeyInput(text)
                }

                Row {
                    id: keyButtons
                    x: keyRow.mirrored ? 0 : keyRow.width - width
                    y: keyRow.oneLine ? (keyRow.height - height) / 2 : keyField.implicitHeight + 8
                    spacing: 8

                    TaviPrimaryButton {
                        id: saveButton
                        objectName: "saveKeyButton"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: section.view.saveEnabled
                        opacity: enabled ? 1 : 0.45
                        text: section.view.saveText
                        onClicked: section.cardModel.saveAPIKey()
                    }

                    TaviGlassButton {
                        id: clearButton
                        objectName: "clearKeyButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: section.view.showClear
                        text: section.view.clearText
                        font.pixelSize: 13
                        onClicked: section.cardModel.clearAPIKey()
                    }
                }
            }

            Text {
                objectName: "apiKeyOriginNotice"
                width: parent.width
                visible: text.length > 0
                text: section.view.keyOriginNotice
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                color: TaviDesign.warning
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "apiKeyFeedback"
                width: parent.width
                visible: text.length > 0
                text: section.view.feedback
                horizontalAlignment: Text.AlignLeft
                color: section.view.feedbackColor
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }

        Row {
            objectName: "creditsHint"
            width: parent.width
            visible: section.view.showCreditsHint
            spacing: 6

            TaviCreditsSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: section.view.hintSymbol
                tint: section.view.hintTint
                size: 12
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18
                text: section.view.hintText
                horizontalAlignment: Text.AlignLeft
                color: TaviDesign.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
}
