import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The tray popover's content, 318 points wide: title, status and exit badge; the bootstrap
// progress while tor starts; Connect / Disconnect and New ID; three metric tiles; the quick
// exit-country tiles; Open Studio and Quit. The popover window takes this view's implicit size.
// Texts and rules come from PopoverViewBackend; the controls call view-model actions, and
// Open Studio and Quit go to the popover's owner through the two signals.
Item {
    id: root

    required property TorStudioViewModel viewModel
    property color accent: TaviDesign.accentColor("deepCobalt")
    readonly property var popover: popoverBackend.popover

    // The popover's owner opens the Studio window and closes the popover, or quits.
    signal openStudioRequested()
    signal quitRequested()

    objectName: "menuBarPopoverView"
    implicitWidth: 318
    implicitHeight: content.implicitHeight + 28

    PopoverViewBackend {
        id: popoverBackend
        viewModel: root.viewModel
    }

    TaviGroundBackground {
        anchors.fill: parent
        productPalette: "deepCobalt"
    }

    ColumnLayout {
        id: content
        x: 14
        y: 14
        width: root.width - 28
        spacing: 12

        RowLayout {
            objectName: "popoverHeader"
            Layout.fillWidth: true
            spacing: 9

            TaviBrandMark {
                size: 20
                style: "currentApp"
            }

            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true

                Text {
                    objectName: "popoverTitle"
                    text: root.popover.title
                    textFormat: Text.PlainText
                    color: TaviDesign.textPrimary
                    font.pixelSize: 14
                    font.bold: true
                }

                TaviCodeSpanText {
                    objectName: "popoverStatus"
                    Layout.fillWidth: true
                    source: root.popover.statusLine
                    color: StudioTonePalette.color(root.popover.statusTone, root.accent)
                    font.pixelSize: CircuitViewsStyle.caption2
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }

            // The exit country; while tor has not confirmed a new choice, that one, pending.
            CircuitViewsCapsule {
                objectName: "popoverExitBadge"
                text: root.popover.exitBadge
                fill: CircuitViewsStyle.alpha(root.accent, root.popover.exitBadgePending ? 0.1 : 0.28)
                outline: root.popover.exitBadgePending ? CircuitViewsStyle.alpha(root.accent, 0.55) : "transparent"
                font.pixelSize: CircuitViewsStyle.caption
                font.bold: true
                font.family: CircuitViewsStyle.monospace
            }
        }

        Text {
            objectName: "popoverExitPending"
            Layout.fillWidth: true
            visible: root.popover.exitPendingText !== ""
            text: root.popover.exitPendingText
            textFormat: Text.PlainText
            color: root.accent
            font.pixelSize: CircuitViewsStyle.caption
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }

        // An exit switch tor did not take, until dismissed (here or in the Studio).
        Rectangle {
            objectName: "popoverExitFailure"
            Layout.fillWidth: true
            visible: root.popover.exitFailure !== ""
            implicitHeight: exitFailureRow.implicitHeight + 12
            radius: 7
            color: CircuitViewsStyle.alpha(TaviDesign.warning, 0.2)

            RowLayout {
                id: exitFailureRow
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 6
                spacing: 6

                TaviCodeSpanText {
                    objectName: "popoverExitFailureText"
                    Layout.fillWidth: true
                    source: root.popover.exitFailure
                    color: "white"
                    font.pixelSize: CircuitViewsStyle.caption
                    wrapMode: Text.Wrap
                }

                AbstractButton {
                    id: exitFailureClose
                    objectName: "popoverExitFailureClose"
                    Layout.alignment: Qt.AlignTop
                    Accessible.name: root.popover.exitFailureCloseTitle
                    implicitWidth: 16
                    implicitHeight: 16
                    contentItem: Image {
                        cache: false
                        source: TaviDesign.symbolSource("xmark.circle.fill", TaviDesign.textSecondary, 14)
                    }
                    background: Item {
                        TaviFocusRing {
                            shown: exitFailureClose.visualFocus
                            cornerRadius: 8
                        }
                    }
                    onClicked: root.viewModel.exitSwitchFailure = ""
                }
            }
        }

        ColumnLayout {
            objectName: "popoverBootstrap"
            Layout.fillWidth: true
            visible: root.popover.showsBootstrap
            spacing: 4

            CircuitViewsProgressBar {
                objectName: "popoverProgressBar"
                Layout.fillWidth: true
                value: root.popover.bootstrapValue
                total: 100
                tint: root.accent
            }

            Text {
                objectName: "popoverBootstrapSummary"
                Layout.fillWidth: true
                text: root.popover.bootstrapSummary
                textFormat: Text.PlainText
                color: TaviDesign.textSecondary
                font.pixelSize: CircuitViewsStyle.caption2
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TaviPrimaryButton {
                id: mainButton
                objectName: "popoverConnectButton"
                Accessible.name: mainLabel.text
                Layout.fillWidth: true
                contentItem: Item {
                    implicitWidth: mainLabel.implicitWidth
                    implicitHeight: mainLabel.implicitHeight

                    StudioSymbolLabel {
                        id: mainLabel
                        anchors.centerIn: parent
                        symbol: root.popover.mainSymbol
                        text: root.popover.mainTitle
                        font: mainButton.font
                        color: Qt.rgba(0, 0, 0, 0.9)
                        symbolSize: 13
                    }
                }
                onClicked: popoverBackend.pressMainButton()
            }

            TaviGlassButton {
                id: newIdentityButton
                objectName: "popoverNewIdentityButton"
                Accessible.name: root.popover.newIdentityTitle
                enabled: root.popover.newIdentityEnabled
                opacity: !enabled ? 0.45 : (down ? 0.78 : 1)
                contentItem: StudioSymbolLabel {
                    symbol: root.popover.newIdentitySymbol
                    text: root.popover.newIdentityTitle
                    font: newIdentityButton.font
                    symbolSize: 13
                }
                onClicked: root.viewModel.requestNewIdentity()
            }
        }

        RowLayout {
            objectName: "popoverMetrics"
            Layout.fillWidth: true
            // 6, not 8: the two rates in the common format ("999.9 KB/s / 999.9 KB/s") and both
            // ports fit the 290-point row whole.
            spacing: 6

            Repeater {
                model: root.popover.metrics.length

                Rectangle {
                    id: metric
                    required property int index
                    readonly property var metricData: root.popover.metrics[index]
                    objectName: "popoverMetric_" + index
                    // The tiles share the row; each is at least as wide as its value (in whole
                    // points: the layout rounds), so the two rates are never cut.
                    Layout.fillWidth: true
                    Layout.preferredWidth: Math.ceil(Math.max(metricLabel.implicitWidth, metricValue.implicitWidth)) + 16
                    implicitHeight: metricColumn.implicitHeight + 10
                    radius: 7
                    color: TaviDesign.surface1

                    Column {
                        id: metricColumn
                        x: 8
                        y: 5
                        width: parent.width - 16
                        spacing: 2

                        Text {
                            id: metricLabel
                            text: metric.metricData.label
                            textFormat: Text.PlainText
                            color: TaviDesign.textMuted
                            font.pixelSize: 10
                        }

                        Text {
                            id: metricValue
                            objectName: "popoverMetricValue_" + metric.index
                            width: parent.width
                            text: metric.metricData.value
                            textFormat: Text.PlainText
                            color: TaviDesign.textPrimary
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.family: CircuitViewsStyle.monospace
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Text {
                objectName: "popoverQuickExitHeading"
                text: root.popover.quickExitHeading
                textFormat: Text.PlainText
                color: TaviDesign.textMuted
                font.pixelSize: CircuitViewsStyle.caption2
                font.weight: Font.DemiBold
            }

            Grid {
                id: quickTiles
                objectName: "popoverQuickTiles"
                readonly property real tileWidth: popoverBackend.quickTileWidth(width)
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                columns: popoverBackend.quickTileColumns(width)
                columnSpacing: 6
                rowSpacing: 6

                Repeater {
                    model: root.popover.quickTiles.length

                    AbstractButton {
                        id: quickTile
                        required property int index
                        readonly property var tileData: root.popover.quickTiles[index]
                        readonly property bool selected: tileData.selected
                        readonly property bool pending: tileData.pending
                        objectName: "popoverTile_" + tileData.code
                        Accessible.name: tileData.code
                        Accessible.checkable: true
                        Accessible.checked: selected
                        width: quickTiles.tileWidth
                        topPadding: 5
                        bottomPadding: 5
                        hoverEnabled: true

                        contentItem: Text {
                            text: quickTile.tileData.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            color: quickTile.selected ? "white" : TaviDesign.textSecondary
                            font.pixelSize: CircuitViewsStyle.caption2
                            font.bold: true
                            font.family: CircuitViewsStyle.monospace
                        }

                        background: Rectangle {
                            radius: 7
                            color: quickTile.selected ? CircuitViewsStyle.alpha(root.accent, 0.32)
                                                      : (quickTile.hovered ? TaviDesign.surface2 : TaviDesign.surface1)
                            border.width: 1
                            // Pending (chosen, not yet confirmed by tor): the outline without the fill.
                            border.color: quickTile.selected || quickTile.pending
                                          ? CircuitViewsStyle.alpha(root.accent, 0.75) : TaviDesign.borderSubtle

                            TaviFocusRing {
                                shown: quickTile.visualFocus
                                cornerRadius: parent.radius
                            }
                        }

                        onClicked: root.viewModel.selectExitCountry(tileData.code)
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TaviDesign.borderSubtle
        }

        RowLayout {
            Layout.fillWidth: true

            TaviGlassButton {
                id: openStudioButton
                objectName: "popoverOpenStudioButton"
                Accessible.name: root.popover.openStudioTitle
                font.pixelSize: CircuitViewsStyle.caption
                topPadding: 4
                bottomPadding: 4
                contentItem: StudioSymbolLabel {
                    symbol: root.popover.openStudioSymbol
                    text: root.popover.openStudioTitle
                    font: openStudioButton.font
                    symbolSize: 12
                }
                onClicked: root.openStudioRequested()
            }

            Item { Layout.fillWidth: true }

            AbstractButton {
                id: quitButton
                objectName: "popoverQuitButton"
                Accessible.name: root.popover.quitTitle
                hoverEnabled: true
                padding: 4
                contentItem: Text {
                    text: root.popover.quitTitle
                    textFormat: Text.PlainText
                    color: quitButton.hovered ? TaviDesign.textPrimary : TaviDesign.textSecondary
                    font.pixelSize: CircuitViewsStyle.caption
                }
                background: Item {
                    TaviFocusRing {
                        shown: quitButton.visualFocus
                        cornerRadius: 4
                    }
                }
                onClicked: root.quitRequested()
            }
        }
    }
}
