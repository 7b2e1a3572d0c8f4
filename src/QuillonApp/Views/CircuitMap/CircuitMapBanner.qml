import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The banner above the circuit map while no `tor` executable was found: what to do, the
// install / re-check or cancel buttons, and the tail of the installer's output.
TaviGlassCard {
    id: card

    required property CircuitMapBackend backend
    required property color accent
    readonly property var banner: backend.banner

    objectName: "missingTorBanner"
    padding: 16
    cornerRadius: 14

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Image {
                objectName: "bannerSymbol"
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                Layout.alignment: Qt.AlignVCenter
                sourceSize: Qt.size(26, 26)
                cache: false
                source: TaviDesign.symbolSource(card.banner.symbol, TaviDesign.warning, 26)
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                TaviCodeSpanText {
                    objectName: "bannerTitle"
                    Layout.fillWidth: true
                    source: card.banner.title
                    color: TaviDesign.textPrimary
                    font.pixelSize: 15
                    font.bold: true
                    wrapMode: Text.Wrap
                }

                TaviCodeSpanText {
                    objectName: "bannerHint"
                    Layout.fillWidth: true
                    source: card.banner.hint
                    color: TaviDesign.textSecondary
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            TaviPrimaryButton {
                id: installButton
                objectName: "bannerInstallButton"
                visible: card.banner.installButton.shown
                Accessible.name: card.banner.installButton.title
                contentItem: StudioSymbolLabel {
                    symbol: card.banner.installButton.symbol
                    text: card.banner.installButton.title
                    font: installButton.font
                    color: Qt.rgba(0, 0, 0, 0.9)
                    symbolSize: 13
                }
                onClicked: card.backend.pressBannerButton("install")
            }

            TaviGlassButton {
                id: recheckButton
                objectName: "bannerRecheckButton"
                visible: card.banner.recheckButton.shown
                Accessible.name: card.banner.recheckButton.title
                contentItem: StudioSymbolLabel {
                    symbol: card.banner.recheckButton.symbol
                    text: card.banner.recheckButton.title
                    font: recheckButton.font
                    symbolSize: 13
                }
                onClicked: card.backend.pressBannerButton("recheck")
            }

            TaviGlassButton {
                id: cancelButton
                objectName: "bannerCancelButton"
                visible: card.banner.cancelButton.shown
                Accessible.name: card.banner.cancelButton.title
                contentItem: StudioSymbolLabel {
                    symbol: card.banner.cancelButton.symbol
                    text: card.banner.cancelButton.title
                    font: cancelButton.font
                    symbolSize: 13
                }
                onClicked: card.backend.pressBannerButton("cancel")
            }
        }

        ColumnLayout {
            objectName: "installerOutput"
            Layout.fillWidth: true
            visible: card.banner.showsOutput
            spacing: 4

            RowLayout {
                spacing: 6

                BusyIndicator {
                    objectName: "installerSpinner"
                    visible: card.banner.showsSpinner
                    running: visible
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    padding: 0
                }

                Text {
                    objectName: "installerOutputTitle"
                    text: card.banner.outputTitle
                    textFormat: Text.PlainText
                    color: card.accent
                    font.pixelSize: CircuitViewsStyle.caption
                    font.weight: Font.DemiBold
                }
            }

            Rectangle {
                objectName: "installerLogBox"
                Layout.fillWidth: true
                implicitHeight: logScroll.height + 16
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.32)

                // The wheel scrolls the output until it reaches an end, then the tab.
                TaviWheelRelay { flickable: logScroll }

                Flickable {
                    id: logScroll
                    objectName: "installerLogScroll"
                    x: 8
                    y: 8
                    width: parent.width - 16
                    height: Math.min(logLines.implicitHeight, 110)
                    contentWidth: width
                    contentHeight: logLines.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: logLines
                        width: logScroll.width
                        spacing: 2

                        Repeater {
                            model: card.banner.outputLines

                            Text {
                                required property string modelData
                                required property int index
                                objectName: "installerLine_" + index
                                width: logLines.width
                                text: modelData
                                textFormat: Text.PlainText
                                color: TaviDesign.textSecondary
                                font.pixelSize: 11
                                font.family: CircuitViewsStyle.monospace
                                wrapMode: Text.WrapAnywhere
                            }
                        }
                    }
                }
            }
        }
    }
}
