import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The Bridges & Logs tab: the bridges card with its editor, the preferences and shortcuts,
// the live daemon console and the version footer, in one scrolling column. The root view makes
// it anew each time its tab is selected; the bridge editor lives as long as this instance and
// copies the saved mode and lines once, when it first comes on screen. Texts and rules come
// from BridgesLogsTabBackend; every control calls a view-model action.
Item {
    id: root

    required property TorStudioViewModel viewModel
    required property color accent

    objectName: "bridgesAndLogsView"

    BridgeEditorForm {
        id: editor
    }

    BridgesLogsTabBackend {
        id: backend
        viewModel: root.viewModel
        selectedMode: editor.selectedMode
    }

    Component.onCompleted: editor.syncIfNeeded(root.viewModel)

    StudioTabScroll {
        objectName: "bridgesLogsScroll"
        scrollBarPolicy: ScrollBar.AlwaysOn

        // MARK: Bridges
        StudioCard {
            objectName: "bridgesCard"

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                StudioSymbolLabel {
                    objectName: "bridgesTitle"
                    Layout.fillWidth: true
                    symbol: backend.bridges.titleSymbol
                    text: backend.bridges.title
                    symbolSize: 15
                    font.pixelSize: 15
                    font.bold: true
                }

                ShieldSymbolButton {
                    objectName: "bridgeSaveButton"
                    primary: true
                    symbol: backend.bridges.saveSymbol
                    title: backend.bridges.saveButton
                    onClicked: editor.save(root.viewModel)
                }
            }

            GridLayout {
                id: tileGrid
                objectName: "bridgeTileGrid"
                readonly property var grid: backend.tileGrid(width)
                readonly property int columnCount: grid.columns
                Layout.fillWidth: true
                columns: columnCount
                columnSpacing: 8
                rowSpacing: 8

                // By count: a choice rebuilds the card's tiles, and the tiles stay, so the chosen
                // one keeps the keyboard focus.
                Repeater {
                    model: backend.bridges.modeTiles.length

                    BridgeModeTile {
                        required property int index
                        tile: backend.bridges.modeTiles[index]
                        accent: root.accent
                        selectedSymbol: backend.bridges.selectedSymbol
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: tileGrid.grid.columnWidth
                        onClicked: editor.selectedMode = tile.id
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 12

                Repeater {
                    model: backend.bridges.chips

                    Rectangle {
                        id: chip
                        required property var modelData
                        required property int index
                        objectName: "binaryChip_" + index
                        readonly property string statusText: modelData.statusText
                        implicitWidth: chipRow.implicitWidth + 18
                        implicitHeight: chipRow.implicitHeight + 10
                        radius: height / 2
                        color: TaviDesign.surface2

                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6

                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 7
                                height: 7
                                radius: 3.5
                                color: StudioTonePalette.color(chip.modelData.tone, root.accent)
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.name
                                color: TaviDesign.textPrimary
                                font.pixelSize: 10
                                font.bold: true
                                font.family: "monospace"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.statusText
                                color: TaviDesign.textSecondary
                                font.pixelSize: 10
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "bridgeLinesBox"
                visible: editor.showsLinesEditor
                Layout.fillWidth: true
                spacing: 6

                Text {
                    Layout.fillWidth: true
                    text: backend.bridges.linesCaption
                    color: TaviDesign.textSecondary
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 92
                    radius: 9
                    color: Qt.rgba(0, 0, 0, 0.30)
                    border.width: 1
                    border.color: TaviDesign.borderSubtle

                    ScrollView {
                        id: bridgeLinesScroll
                        anchors.fill: parent
                        anchors.margins: 1

                        TextArea {
                            id: bridgeLines
                            // Its ring goes round the box it scrolls in.
                            readonly property Item focusRing: bridgeLinesRing
                            objectName: "bridgeLinesEditor"
                            Accessible.name: backend.bridges.linesCaption
                            padding: 8
                            text: editor.bridgeLinesText
                            onTextChanged: editor.bridgeLinesText = text
                            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                            selectByMouse: true
                            color: TaviDesign.textPrimary
                            selectionColor: TaviDesign.borderStrong
                            selectedTextColor: TaviDesign.textPrimary
                            font.pixelSize: 12
                            font.family: "monospace"
                            background: null
                            // A bridge line holds no tab: Tab and Shift+Tab move on, as from
                            // every other control, rather than keep the keyboard here.
                            Keys.onPressed: event => {
                                if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                                    return
                                const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
                                const next = bridgeLines.nextItemInFocusChain(forward)
                                if (next)
                                    next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                                event.accepted = true
                            }
                        }
                    }

                    // Lines that fit, or the editor at its end: the tab scrolls on.
                    TaviWheelRelay { flickable: bridgeLinesScroll.contentItem }

                    TaviFocusRing {
                        id: bridgeLinesRing
                        shown: bridgeLines.activeFocus
                        cornerRadius: parent.radius
                    }
                }
            }
        }

        // MARK: Preferences and shortcuts
        StudioCard {
            objectName: "preferencesCard"
            contentSpacing: 12

            StudioSymbolLabel {
                objectName: "preferencesTitle"
                symbol: backend.preferences.titleSymbol
                text: backend.preferences.title
                symbolSize: 14
                font.pixelSize: 14
                font.bold: true
            }

            RowLayout {
                Layout.fillWidth: true

                Text {
                    objectName: "languageRowTitle"
                    Layout.fillWidth: true
                    text: backend.preferences.languageRow
                    color: TaviDesign.textPrimary
                    font.pixelSize: 13
                }

                TaviLanguagePicker {
                    objectName: "languagePicker"
                    accessibleName: backend.preferences.languageRow
                    showTitle: false
                    language: root.viewModel.language
                    onLanguageSelected: code => root.viewModel.language = code
                }
            }

            Repeater {
                model: 2

                ShieldSwitchRow {
                    required property int index
                    Layout.fillWidth: true
                    row: backend.preferences.switchRows[index]
                    accent: root.accent
                    titleWeight: Font.Normal
                    onFlipped: (switchId, on) => backend.setPreferenceSwitch(switchId, on)
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 12

                Repeater {
                    model: backend.preferences.shortcutChips

                    Rectangle {
                        id: shortcut
                        required property var modelData
                        required property int index
                        objectName: "shortcutChip_" + index
                        readonly property string keys: modelData.keys
                        readonly property string label: modelData.label
                        implicitWidth: shortcutRow.implicitWidth + 18
                        implicitHeight: shortcutRow.implicitHeight + 10
                        radius: 7
                        color: TaviDesign.surface2

                        Row {
                            id: shortcutRow
                            anchors.centerIn: parent
                            spacing: 6

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: shortcut.modelData.keys
                                color: root.accent
                                font.pixelSize: 10
                                font.bold: true
                                font.family: "monospace"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: shortcut.modelData.label
                                color: TaviDesign.textSecondary
                                font.pixelSize: 10
                            }
                        }
                    }
                }
            }
        }

        // MARK: Live daemon console
        StudioCard {
            objectName: "daemonConsole"
            contentSpacing: 10

            RowLayout {
                Layout.fillWidth: true

                StudioSymbolLabel {
                    objectName: "consoleTitle"
                    Layout.fillWidth: true
                    symbol: backend.daemonConsole.titleSymbol
                    text: backend.daemonConsole.title
                    symbolSize: 14
                    font.pixelSize: 14
                    font.bold: true
                }

                ShieldSymbolButton {
                    objectName: "consoleCopyButton"
                    symbol: backend.daemonConsole.copySymbol
                    title: backend.daemonConsole.copyButton
                    enabled: backend.daemonConsole.copyEnabled
                    onClicked: backend.copyConsole()
                }
            }

            Text {
                objectName: "consolePlaceholder"
                Layout.fillWidth: true
                visible: backend.daemonConsole.showsPlaceholder
                text: backend.daemonConsole.placeholder
                color: TaviDesign.textSecondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
            }

            Rectangle {
                objectName: "consoleBox"
                visible: !backend.daemonConsole.showsPlaceholder
                Layout.fillWidth: true
                implicitHeight: 140 + 20
                radius: 9
                color: Qt.rgba(0, 0, 0, 0.32)

                // The wheel scrolls the box until it reaches an end, then the tab.
                TaviWheelRelay { flickable: consoleScroll.contentItem }

                // Opens at the top of the window of lines and stays where the user
                // left it while lines arrive.
                ScrollView {
                    id: consoleScroll
                    objectName: "consoleScroll"
                    x: 10
                    y: 10
                    width: parent.width - 20
                    height: 140
                    contentWidth: availableWidth
                    contentHeight: consoleColumn.implicitHeight
                    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                    clip: true

                    Column {
                        id: consoleColumn
                        width: consoleScroll.availableWidth
                        spacing: 3

                        Repeater {
                            model: backend.daemonConsole.lines

                            TextEdit {
                                required property string modelData
                                required property int index
                                objectName: "consoleRow_" + index
                                width: consoleColumn.width
                                text: modelData
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                                color: TaviDesign.textSecondary
                                selectionColor: TaviDesign.borderStrong
                                font.pointSize: 7.875 // 10.5 pixels
                                font.family: "monospace"
                            }
                        }
                    }
                }
            }
        }

        // MARK: Version footer (the kit's cards, aligned with the cards above)
        Item {
            objectName: "versionFooter"
            Layout.fillWidth: true
            implicitHeight: Math.max(0, footer.implicitHeight - 36)

            TaviVersionAndLogsView {
                id: footer
                objectName: "versionAndLogsView"
                x: -18
                y: -18
                width: parent.width + 36
                height: implicitHeight
                model: backend.versionLogs
            }
        }
    }
}
