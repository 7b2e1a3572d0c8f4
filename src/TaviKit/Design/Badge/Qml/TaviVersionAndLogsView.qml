import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit

// The diagnostics screen of one application: its version, its release history and
// its newest runtime log entries with a level filter and Refresh, Copy, Folder and
// Clear. With a close action (in a sheet) it paints the palette's ground and a
// header row with the emblem, the title and a close button; embedded it shows only
// the three cards.
Item {
    id: root

    property TaviVersionLogsViewModel model
    readonly property color accent: TaviDesign.accentColor(root.model ? root.model.paletteName : "deepCobalt")

    // The whole content's height, so an embedding screen can show it without scrolling.
    implicitHeight: content.implicitHeight + 36

    Component.onCompleted: if (root.model) root.model.reloadAll()

    function levelColor(level) {
        switch (level) {
        case "info": return TaviDesign.success
        case "warn": return TaviDesign.warning
        case "error": return TaviDesign.danger
        default: return TaviDesign.textMuted
        }
    }

    TaviGroundBackground {
        anchors.fill: parent
        visible: root.model !== null && root.model.hasClose
        productPalette: root.model ? root.model.paletteName : "deepCobalt"
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.model !== null && root.model.hasClose
        onActivated: root.model.requestClose()
    }

    // Embedded in a scrolling page the view shows its whole height and cannot scroll itself:
    // the wheel goes on to the page; in a sheet it scrolls the sheet up to either end.
    TaviWheelRelay { flickable: scroll.contentItem }

    ScrollView {
        id: scroll
        objectName: "versionLogsScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: root.model !== null && !root.model.hasClose ? ScrollBar.AsNeeded : ScrollBar.AlwaysOn

        ColumnLayout {
            id: content
            width: scroll.availableWidth - 36
            x: 18
            y: 18
            spacing: 16

            // Header row.
            RowLayout {
                objectName: "logsHeader"
                visible: root.model !== null && root.model.hasClose
                Layout.fillWidth: true
                spacing: 10

                TaviBrandMark {
                    objectName: "logsEmblem"
                    size: 24
                    style: root.model && root.model.emblemApp.length > 0 ? "app" : "currentApp"
                    app: root.model ? root.model.emblemApp : ""
                }
                Text {
                    objectName: "logsTitle"
                    text: root.model ? root.model.title : ""
                    font.pixelSize: 16
                    font.bold: true
                    color: "white"
                }
                Item { Layout.fillWidth: true }
                Image {
                    objectName: "logsCloseButton"
                    width: 18
                    height: 18
                    cache: false
                    source: TaviDesign.symbolSource("xmark.circle.fill", TaviDesign.textSecondary, 18)
                    Accessible.role: Accessible.Button
                    Accessible.name: root.model ? root.model.closeLabel : ""
                    Accessible.onPressAction: root.model.requestClose()
                    TapHandler { onTapped: root.model.requestClose() }
                }
            }

            // Version card.
            TaviGlassCard {
                objectName: "versionSummaryCard"
                Layout.fillWidth: true
                padding: 16
                cornerRadius: 14

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 10

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        Text {
                            text: root.model ? root.model.versionCardTitle : ""
                            font.pixelSize: 13
                            font.bold: true
                            color: root.accent
                        }
                        Item { Layout.fillWidth: true }
                        TaviVersionBadge { text: root.model ? root.model.badgeText : "" }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.model ? root.model.versionCardDescription : ""
                        wrapMode: Text.WordWrap
                        font.pixelSize: 11
                        color: TaviDesign.textSecondary
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Repeater {
                            model: root.model ? [[root.model.versionChipTitle, root.model.versionChipValue],
                                                 [root.model.buildChipTitle, root.model.buildChipValue]] : []
                            Rectangle {
                                required property var modelData
                                implicitWidth: chip.implicitWidth + 16
                                implicitHeight: chip.implicitHeight + 8
                                radius: 6
                                color: TaviDesign.surface2
                                Row {
                                    id: chip
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Text { text: modelData[0]; font.pixelSize: 10; color: TaviDesign.textMuted }
                                    Text {
                                        text: modelData[1]
                                        font.pixelSize: 10
                                        font.family: "monospace"
                                        font.bold: true
                                        color: TaviDesign.textPrimary
                                    }
                                }
                            }
                        }
                        Item { Layout.fillWidth: true }
                        TaviFeedbackButton {
                            objectName: "logsFeedbackButton"
                            model: root.model ? root.model.feedback : null
                        }
                        Text {
                            objectName: "logFileName"
                            text: root.model ? root.model.logFileName : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 10
                            font.family: "monospace"
                            color: TaviDesign.textMuted
                        }
                    }
                }
            }

            // Release history card.
            TaviGlassCard {
                objectName: "releaseHistoryCard"
                Layout.fillWidth: true
                padding: 16
                cornerRadius: 14

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12

                    Text {
                        text: root.model ? root.model.releaseCardTitle : ""
                        font.pixelSize: 13
                        font.bold: true
                        color: TaviDesign.textPrimary
                    }
                    Text {
                        objectName: "releasesEmptyText"
                        visible: root.model !== null && root.model.releases.length === 0
                        text: root.model ? root.model.releasesEmptyText : ""
                        font.pixelSize: 11
                        color: TaviDesign.textSecondary
                    }
                    Repeater {
                        objectName: "releaseRows"
                        model: root.model ? root.model.releases : []
                        Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: release.implicitHeight + 20
                            radius: 10
                            color: TaviDesign.surface1
                            ColumnLayout {
                                id: release
                                x: 10
                                y: 10
                                width: parent.width - 20
                                spacing: 5
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Text {
                                        text: modelData.version
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                        font.family: "monospace"
                                        font.bold: true
                                        color: root.accent
                                    }
                                    Text {
                                        text: modelData.meta
                                        textFormat: Text.PlainText
                                        font.pixelSize: 10
                                        font.family: "monospace"
                                        color: TaviDesign.textSecondary
                                    }
                                    Item { Layout.fillWidth: true }
                                    Text {
                                        text: modelData.date
                                        textFormat: Text.PlainText
                                        font.pixelSize: 10
                                        font.family: "monospace"
                                        color: TaviDesign.textMuted
                                    }
                                }
                                Text {
                                    visible: modelData.summary.length > 0
                                    Layout.fillWidth: true
                                    text: modelData.summary
                                    textFormat: Text.PlainText
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 11
                                    font.weight: Font.Medium
                                    color: TaviDesign.textPrimary
                                }
                                Repeater {
                                    model: modelData.details
                                    Text {
                                        required property string modelData
                                        Layout.fillWidth: true
                                        text: "\u2022 " + modelData
                                        textFormat: Text.PlainText
                                        wrapMode: Text.WordWrap
                                        font.pixelSize: 10
                                        color: TaviDesign.textSecondary
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Runtime logs card.
            TaviGlassCard {
                objectName: "runtimeLogsCard"
                Layout.fillWidth: true
                padding: 16
                cornerRadius: 14

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12

                    // The title with the filter and the buttons at the trailing edge while all of
                    // them fit on one line; else the controls go under the title, wrapping
                    // within the card.
                    Item {
                        id: logsHead
                        objectName: "logsCardHead"
                        readonly property bool oneLine: logsTitle.implicitWidth + 8 + logControls.implicitWidth <= width
                        Layout.fillWidth: true
                        implicitHeight: oneLine ? Math.max(logsTitle.implicitHeight, logControls.height)
                                                : logsTitle.implicitHeight + 10 + logControls.height

                        Text {
                            id: logsTitle
                            objectName: "logsCardTitle"
                            y: logsHead.oneLine ? (logsHead.height - height) / 2 : 0
                            width: Math.min(implicitWidth, logsHead.width)
                            text: root.model ? root.model.logsCardTitle : ""
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            font.bold: true
                            color: TaviDesign.textPrimary
                        }

                        TaviFlowLayout {
                            id: logControls
                            objectName: "logControls"
                            x: logsHead.oneLine ? logsHead.width - width : 0
                            y: logsHead.oneLine ? (logsHead.height - height) / 2 : logsTitle.implicitHeight + 10
                            width: Math.min(implicitWidth, logsHead.width)
                            spacing: 8
                            lineSpacing: 8

                            // One height for the filter and every button (the refresh symbol's),
                            // so that a line of them reads as one row.
                            readonly property real controlHeight: refreshButton.implicitHeight

                            Row {
                                objectName: "levelPicker"
                                Repeater {
                                    model: root.model ? root.model.levelSegments : []
                                    TaviGlassButton {
                                        required property int index
                                        required property string modelData
                                        objectName: "levelSegment" + index
                                        width: 230 / 4
                                        implicitHeight: logControls.controlHeight
                                        leftPadding: 2
                                        rightPadding: 2
                                        text: modelData
                                        font.pixelSize: 10
                                        isActive: root.model.selectedLevelIndex === index
                                        onClicked: root.model.selectedLevelIndex = index
                                    }
                                }
                            }
                            TaviGlassButton {
                                id: refreshButton
                                objectName: "refreshButton"
                                text: "\u21bb"
                                Accessible.name: root.model ? root.model.refreshTooltip : ""
                                onClicked: root.model.reloadEntries()
                                ToolTip.visible: hovered
                                ToolTip.text: root.model ? root.model.refreshTooltip : ""
                            }
                            TaviGlassButton {
                                objectName: "copyButton"
                                implicitHeight: logControls.controlHeight
                                text: root.model ? root.model.copyLabel : ""
                                font.pixelSize: 11
                                onClicked: root.model.copy()
                            }
                            TaviGlassButton {
                                objectName: "folderButton"
                                implicitHeight: logControls.controlHeight
                                text: root.model ? root.model.folderLabel : ""
                                font.pixelSize: 11
                                onClicked: root.model.revealFolder()
                            }
                            TaviGlassButton {
                                objectName: "clearButton"
                                implicitHeight: logControls.controlHeight
                                text: root.model ? root.model.clearLabel : ""
                                font.pixelSize: 11
                                onClicked: root.model.clearLogs()
                            }
                        }
                    }
                    Text {
                        objectName: "logsEmptyText"
                        visible: root.model !== null && root.model.entries.length === 0
                        topPadding: 8
                        bottomPadding: 8
                        text: root.model ? root.model.logsEmptyText : ""
                        font.pixelSize: 11
                        color: TaviDesign.textSecondary
                    }
                    Repeater {
                        objectName: "logRows"
                        model: root.model ? root.model.entries : []
                        Rectangle {
                            required property var modelData
                            objectName: "logRow"
                            Layout.fillWidth: true
                            implicitHeight: row.implicitHeight + 6
                            radius: 6
                            color: Qt.rgba(TaviDesign.surface1.r, TaviDesign.surface1.g, TaviDesign.surface1.b,
                                           TaviDesign.surface1.a * 0.65)
                            RowLayout {
                                id: row
                                x: 6
                                y: 3
                                width: parent.width - 12
                                spacing: 8
                                Text {
                                    Layout.preferredWidth: 66
                                    Layout.alignment: Qt.AlignTop
                                    text: modelData.time
                                    font.pixelSize: 10
                                    font.family: "monospace"
                                    color: TaviDesign.textMuted
                                }
                                Text {
                                    Layout.preferredWidth: 42
                                    Layout.alignment: Qt.AlignTop
                                    text: modelData.levelLabel
                                    font.pointSize: 7.125 // 9.5 pixels
                                    font.bold: true
                                    font.family: "monospace"
                                    color: root.levelColor(modelData.level)
                                }
                                Text {
                                    Layout.preferredWidth: 82
                                    Layout.alignment: Qt.AlignTop
                                    text: modelData.category
                                    elide: Text.ElideRight
                                    font.pixelSize: 10
                                    font.family: "monospace"
                                    color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.9)
                                }
                                TextEdit {
                                    objectName: "logMessage"
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignTop
                                    text: modelData.message
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.Wrap
                                    font.pixelSize: 11
                                    color: TaviDesign.textPrimary
                                }
                            }
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 2 }
        }
    }
}
