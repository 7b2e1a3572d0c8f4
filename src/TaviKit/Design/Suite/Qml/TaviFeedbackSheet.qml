import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import TaviKit

// The in-app feedback sheet: kind chips, contact and details, screenshots from
// the clipboard or from disk, and Send; after an accepted upload, the receipt.
// Everything it shows and does comes from its TaviFeedbackSheetState. The sheet is never laid
// out smaller than its minimum size: in a smaller host it scrolls.
Item {
    id: sheet

    required property TaviFeedbackSheetState sheetState
    readonly property feedbackSheetTexts texts: sheetState.texts
    // For the host's window.
    readonly property int minimumWidth: sheetState.minimumWidth
    readonly property int minimumHeight: sheetState.minimumHeight

    implicitWidth: 640
    implicitHeight: 720
    LayoutMirroring.enabled: sheetState.rightToLeft
    LayoutMirroring.childrenInherit: true

    // The bordered, accent-filled call to action of the sheet; its label takes the colour that
    // reads on the fill (dark on the light accents).
    component AccentButton: Button {
        id: accentButton
        property color accent: sheet.sheetState.accentColor
        readonly property color fill: enabled ? accent : Qt.darker(accent, 1.6)
        readonly property color labelColor: TaviDesign.readableTextColor(fill)
        Accessible.name: text
        leftPadding: 14
        rightPadding: 14
        topPadding: 7
        bottomPadding: 7
        font.pixelSize: 13
        font.weight: Font.DemiBold
        contentItem: Text {
            objectName: accentButton.objectName + "Label"
            text: accentButton.text
            color: accentButton.labelColor
            font: accentButton.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            objectName: "accentButtonBackground"
            radius: 7
            color: accentButton.fill
            opacity: accentButton.down ? 0.85 : 1

            TaviFocusRing {
                shown: accentButton.visualFocus
                cornerRadius: parent.radius
            }
        }
    }

    // A button that shows only a symbol; `text` names it for screen readers and its tooltip.
    component SymbolButton: AbstractButton {
        id: symbolButton
        property string symbol
        property color tint
        property real symbolSize: 12
        Accessible.name: text
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.text: text
        ToolTip.delay: 600
        implicitWidth: symbolSize + 2
        implicitHeight: symbolSize + 2
        contentItem: TaviSymbol {
            symbol: symbolButton.symbol
            color: symbolButton.tint
            size: symbolButton.symbolSize
        }
        background: Item {
            TaviFocusRing {
                shown: symbolButton.visualFocus
                cornerRadius: parent.width / 2
            }
        }
    }

    // A caption over a field.
    component FieldLabel: Text {
        color: TaviDesign.textSecondary
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }

    TaviGroundBackground {
        anchors.fill: parent
        productPalette: sheet.sheetState.paletteName
    }

    Shortcut {
        sequence: StandardKey.Cancel
        enabled: sheet.sheetState.hasClose
        onActivated: sheet.sheetState.close()
    }

    FileDialog {
        id: fileDialog
        title: sheet.texts.fileDialogTitle
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Images (*.png *.jpg *.jpeg *.webp *.gif)"]
        onAccepted: sheet.sheetState.addChosenFiles(selectedFiles)
    }

    Connections {
        target: sheet.sheetState
        function onFileChooserRequested() { fileDialog.open() }
    }

    TaviScrollArea {
        id: scroller
        objectName: "feedbackScroll"
        anchors.fill: parent
        contentWidth: Math.max(width, sheet.minimumWidth)
        contentHeight: Math.max(height, sheet.minimumHeight, page.implicitHeight + 40)
        // Right to left, a sheet wider than its host shows its right edge, where it starts.
        function showStart() {
            if (sheet.sheetState.rightToLeft)
                contentX = Math.max(0, contentWidth - width)
        }
        onWidthChanged: showStart()
        onContentWidthChanged: showStart()

        ColumnLayout {
            id: page
            x: 20
            y: 20
            width: scroller.contentWidth - 40
            spacing: 16

            // Header
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                TaviBrandMark {
                    Layout.alignment: Qt.AlignTop
                    size: 28
                    style: sheet.sheetState.emblemApp !== "" ? "app" : "currentApp"
                    app: sheet.sheetState.emblemApp
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4

                    Text {
                        objectName: "feedbackTitle"
                        Layout.fillWidth: true
                        text: sheet.texts.title
                        color: "white"
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                    }

                    Text {
                        Layout.fillWidth: true
                        text: sheet.texts.subtitle
                        color: TaviDesign.textSecondary
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                }

                SymbolButton {
                    objectName: "feedbackCloseButton"
                    Layout.alignment: Qt.AlignTop
                    visible: sheet.sheetState.hasClose
                    text: sheet.texts.closeLabel
                    symbol: "xmark.circle.fill"
                    tint: TaviDesign.textSecondary
                    symbolSize: 18
                    onClicked: sheet.sheetState.close()
                }
            }

            // Composer
            ColumnLayout {
                objectName: "feedbackComposer"
                visible: !sheet.sheetState.receipt.visible
                Layout.fillWidth: true
                spacing: 14

                TaviGlassCard {
                    Layout.fillWidth: true
                    padding: 14
                    cornerRadius: 14

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        FieldLabel { text: sheet.texts.kindLabel }

                        GridLayout {
                            Layout.fillWidth: true
                            columns: 2
                            rowSpacing: 8
                            columnSpacing: 8

                            Repeater {
                                model: sheet.sheetState.kindChips

                                AbstractButton {
                                    id: kindChip
                                    required property feedbackKindChip modelData
                                    objectName: "feedbackKind_" + modelData.kind
                                    text: modelData.title
                                    Accessible.name: text
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    leftPadding: 10
                                    rightPadding: 10
                                    topPadding: 8
                                    bottomPadding: 8
                                    onClicked: sheet.sheetState.selectKind(modelData.kind)

                                    contentItem: RowLayout {
                                        spacing: 8
                                        TaviSymbol {
                                            symbol: kindChip.modelData.symbol
                                            color: kindChip.modelData.symbolColor
                                            size: 13
                                        }
                                        Text {
                                            Layout.fillWidth: true
                                            text: kindChip.modelData.title
                                            color: "white"
                                            font.pixelSize: 11
                                            font.weight: kindChip.modelData.selected ? Font.DemiBold : Font.Medium
                                            elide: Text.ElideRight
                                        }
                                    }

                                    background: Rectangle {
                                        radius: 10
                                        color: kindChip.modelData.fillColor
                                        border.width: 1
                                        border.color: kindChip.modelData.borderColor

                                        TaviFocusRing {
                                            shown: kindChip.visualFocus
                                            cornerRadius: parent.radius
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                TaviGlassCard {
                    Layout.fillWidth: true
                    padding: 14
                    cornerRadius: 14

                    ColumnLayout {
                        width: parent.width
                        spacing: 12

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10

                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                spacing: 4
                                FieldLabel { objectName: "feedbackEmailLabel"; text: sheet.texts.emailLabel }
                                TaviGlassInputField {
                                    objectName: "feedbackEmail"
                                    label: sheet.texts.emailLabel
                                    Layout.fillWidth: true
                                    placeholderText: sheet.texts.emailPlaceholder
                                    text: sheet.sheetState.email
                                    onTextEdited: sheet.sheetState.email = text
                                }
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                spacing: 4
                                FieldLabel { objectName: "feedbackNameLabel"; text: sheet.texts.nameLabel }
                                TaviGlassInputField {
                                    objectName: "feedbackName"
                                    label: sheet.texts.nameLabel
                                    Layout.fillWidth: true
                                    placeholderText: sheet.texts.namePlaceholder
                                    text: sheet.sheetState.senderName
                                    onTextEdited: sheet.sheetState.senderName = text
                                }
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            FieldLabel { text: sheet.texts.subjectLabel }
                            TaviGlassInputField {
                                objectName: "feedbackSubject"
                                label: sheet.texts.subjectLabel
                                Layout.fillWidth: true
                                placeholderText: sheet.texts.subjectPlaceholder
                                text: sheet.sheetState.subject
                                onTextEdited: sheet.sheetState.subject = text
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            FieldLabel { text: sheet.texts.detailsLabel }
                            TextArea {
                                id: details
                                objectName: "feedbackDetails"
                                Accessible.name: sheet.texts.detailsLabel
                                Layout.fillWidth: true
                                Layout.minimumHeight: 105
                                padding: 6
                                wrapMode: TextEdit.Wrap
                                color: TaviDesign.textPrimary
                                selectionColor: TaviDesign.borderStrong
                                selectedTextColor: TaviDesign.textPrimary
                                font.pixelSize: 13
                                text: sheet.sheetState.message
                                onTextChanged: if (text !== sheet.sheetState.message) sheet.sheetState.message = text
                                // Tab and Shift+Tab move on as in every other field; Ctrl+Tab
                                // writes a tab.
                                Keys.onPressed: event => {
                                    if (event.key === Qt.Key_Tab && (event.modifiers & Qt.ControlModifier)) {
                                        details.remove(details.selectionStart, details.selectionEnd)
                                        details.insert(details.cursorPosition, "\t")
                                        event.accepted = true
                                    } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                                        const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
                                        const next = details.nextItemInFocusChain(forward)
                                        if (next)
                                            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                                        event.accepted = true
                                    }
                                }
                                background: Rectangle {
                                    radius: 8
                                    color: TaviDesign.surface1
                                    border.width: 1
                                    border.color: TaviDesign.borderSubtle

                                    TaviFocusRing {
                                        shown: details.activeFocus
                                        cornerRadius: parent.radius
                                    }
                                }
                            }
                        }
                    }
                }

                TaviGlassCard {
                    Layout.fillWidth: true
                    padding: 14
                    cornerRadius: 14

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        RowLayout {
                            Layout.fillWidth: true

                            TaviSymbol {
                                symbol: "photo.on.rectangle.angled"
                                color: "white"
                                size: 12
                            }
                            Text {
                                Layout.fillWidth: true
                                text: sheet.texts.screenshotsLabel
                                color: "white"
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            TaviGlassButton {
                                objectName: "feedbackPaste"
                                text: sheet.texts.pasteLabel
                                symbol: "doc.on.clipboard"
                                font.pixelSize: 11
                                onClicked: sheet.sheetState.pasteFromClipboard()
                            }
                            TaviGlassButton {
                                objectName: "feedbackChoose"
                                text: sheet.texts.chooseLabel
                                symbol: "plus.circle"
                                font.pixelSize: 11
                                onClicked: sheet.sheetState.pickScreenshotsFromDisk()
                            }
                        }

                        Text {
                            objectName: "feedbackHint"
                            Layout.fillWidth: true
                            visible: sheet.sheetState.statusHint !== ""
                            text: sheet.sheetState.statusHint
                            color: TaviDesign.textSecondary
                            font.pixelSize: 10
                            wrapMode: Text.Wrap
                        }

                        TaviScrollRow {
                            objectName: "feedbackScreenshotStrip"
                            visible: sheet.sheetState.tiles.length > 0
                            Layout.fillWidth: true
                            implicitHeight: tilesRow.implicitHeight
                            contentWidth: tilesRow.implicitWidth

                            Row {
                                id: tilesRow
                                spacing: 10

                                Repeater {
                                    model: sheet.sheetState.tiles

                                    Rectangle {
                                        id: tile
                                        required property feedbackScreenshotTile modelData
                                        required property int index
                                        objectName: "feedbackTile" + index
                                        width: 124
                                        height: tileColumn.implicitHeight + 12
                                        radius: 10
                                        color: TaviDesign.surface1

                                        Column {
                                            id: tileColumn
                                            x: 6
                                            y: 6
                                            width: 112
                                            spacing: 4

                                            Rectangle {
                                                objectName: "feedbackThumbnail" + tile.index
                                                visible: tile.modelData.thumbnail.toString() !== ""
                                                width: 112
                                                height: 68
                                                radius: 8
                                                clip: true
                                                color: "transparent"
                                                Image {
                                                    anchors.fill: parent
                                                    fillMode: Image.PreserveAspectCrop
                                                    source: tile.modelData.thumbnail
                                                }
                                            }

                                            RowLayout {
                                                width: parent.width
                                                spacing: 4
                                                Text {
                                                    Layout.fillWidth: true
                                                    text: tile.modelData.sizeText
                                                    color: TaviDesign.textMuted
                                                    font.pixelSize: 10
                                                    font.family: "monospace"
                                                }
                                                SymbolButton {
                                                    objectName: "feedbackRemove" + tile.index
                                                    text: sheet.texts.removeScreenshotLabel + " " + (tile.index + 1)
                                                    symbol: "xmark.circle.fill"
                                                    tint: TaviDesign.danger
                                                    onClicked: sheet.sheetState.removeScreenshot(tile.modelData.id)
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "feedbackErrorRow"
                    visible: sheet.sheetState.errorMessage !== ""
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(TaviDesign.danger.r, TaviDesign.danger.g, TaviDesign.danger.b, 0.22)

                    RowLayout {
                        id: errorRow
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 8
                        TaviSymbol {
                            symbol: "exclamationmark.triangle.fill"
                            color: TaviDesign.warning
                            size: 12
                        }
                        Text {
                            objectName: "feedbackErrorText"
                            Layout.fillWidth: true
                            text: sheet.sheetState.errorMessage
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 11
                            wrapMode: Text.Wrap
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    TaviGlassButton {
                        objectName: "feedbackOpenInBrowser"
                        text: sheet.texts.openInBrowserLabel
                        symbol: "safari"
                        font.pixelSize: 11
                        onClicked: sheet.sheetState.openInBrowser()
                    }

                    Item { Layout.fillWidth: true }

                    Text {
                        objectName: "feedbackFooter"
                        text: sheet.texts.footer
                        color: TaviDesign.textMuted
                        font.pixelSize: 10
                        font.family: "monospace"
                    }

                    AccentButton {
                        id: sendButton
                        objectName: "feedbackSend"
                        enabled: !sheet.sheetState.isSubmitting
                        text: sheet.sheetState.isSubmitting ? sheet.texts.sendingLabel : sheet.texts.sendLabel
                        onClicked: sheet.sheetState.submitFeedback()

                        contentItem: Row {
                            spacing: 6
                            TaviBusyIndicator {
                                objectName: "feedbackSendProgress"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: sheet.sheetState.isSubmitting
                                color: sendButton.labelColor
                                size: 14
                            }
                            Text {
                                objectName: "feedbackSendLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: sendButton.text
                                color: sendButton.labelColor
                                font: sendButton.font
                            }
                        }
                    }
                }
            }

            // Receipt
            TaviGlassCard {
                objectName: "feedbackReceipt"
                visible: sheet.sheetState.receipt.visible
                Layout.fillWidth: true
                padding: 20
                cornerRadius: 14

                ColumnLayout {
                    width: parent.width
                    spacing: 12

                    RowLayout {
                        spacing: 8
                        TaviSymbol {
                            symbol: "checkmark.seal.fill"
                            color: TaviDesign.success
                            size: 22
                        }
                        Text {
                            text: sheet.texts.receiptTitle
                            color: "white"
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }

                    Text {
                        objectName: "feedbackReceiptMessage"
                        Layout.fillWidth: true
                        text: sheet.sheetState.receipt.message
                        textFormat: Text.PlainText
                        color: TaviDesign.textSecondary
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }

                    RowLayout {
                        spacing: 10
                        Rectangle {
                            implicitWidth: referenceText.implicitWidth + 20
                            implicitHeight: referenceText.implicitHeight + 10
                            radius: 8
                            color: TaviDesign.surface2
                            Text {
                                id: referenceText
                                objectName: "feedbackReference"
                                anchors.centerIn: parent
                                text: sheet.sheetState.receipt.referenceText
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 11
                                font.weight: Font.Bold
                                font.family: "monospace"
                            }
                        }
                        Text {
                            objectName: "feedbackAttachmentCount"
                            visible: sheet.sheetState.receipt.attachmentsText !== ""
                            text: sheet.sheetState.receipt.attachmentsText
                            color: TaviDesign.textSecondary
                            font.pixelSize: 11
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        TaviGlassButton {
                            objectName: "feedbackSendAnother"
                            text: sheet.texts.sendAnotherLabel
                            font.pixelSize: 11
                            onClicked: sheet.sheetState.sendAnotherNote()
                        }
                        Item { Layout.fillWidth: true }
                        AccentButton {
                            objectName: "feedbackDone"
                            visible: sheet.sheetState.hasClose
                            text: sheet.texts.doneLabel
                            font.weight: Font.Normal
                            onClicked: sheet.sheetState.close()
                        }
                    }
                }
            }

        }
    }
}
