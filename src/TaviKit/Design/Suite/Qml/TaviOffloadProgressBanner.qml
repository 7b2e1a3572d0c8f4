import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit

// How far a memory-offload run of the offload sibling has come: step badge,
// phase, bytes and percentage with Cancel or close, a progress bar, the
// detail line and (not compact) the four step pills.
Rectangle {
    id: banner

    required property TaviOffloadProgressBannerBackend backend
    readonly property offloadBanner model: backend.banner

    implicitWidth: 520
    implicitHeight: content.implicitHeight + 2 * model.verticalPadding
    radius: model.cornerRadius
    color: model.backgroundColor
    border.width: 1
    border.color: model.borderColor

    ColumnLayout {
        id: content
        x: banner.model.horizontalPadding
        y: banner.model.verticalPadding
        width: banner.width - 2 * banner.model.horizontalPadding
        spacing: banner.model.rowSpacing

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TaviBusyIndicator {
                objectName: "offloadSpinner"
                visible: banner.model.showsSpinner
                color: banner.model.accentColor
                size: 16
            }

            TaviSymbol {
                objectName: "offloadSeal"
                visible: !banner.model.showsSpinner
                symbol: banner.model.statusSymbol
                color: banner.model.statusSymbolColor
                size: banner.model.statusSymbolSize
            }

            TaviSuiteBadgeLabel {
                objectName: "offloadStepBadge"
                badge: banner.model.stepBadge
                fontSize: banner.model.badgeFontSize
            }

            Text {
                objectName: "offloadPhaseTitle"
                text: banner.model.phaseTitle
                textFormat: Text.PlainText
                color: banner.model.phaseTitleColor
                font.pixelSize: Math.round(banner.model.titleFontSize)
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.minimumWidth: 4
            }

            Text {
                objectName: "offloadBytes"
                visible: banner.model.bytesText !== ""
                text: banner.model.bytesText
                color: banner.model.secondaryColor
                font.pixelSize: Math.round(banner.model.bytesFontSize)
                font.weight: Font.DemiBold
                font.family: "monospace"
            }

            Text {
                objectName: "offloadPercent"
                text: banner.model.percentText
                color: banner.model.accentColor
                font.pixelSize: Math.round(banner.model.percentFontSize)
                font.weight: Font.Bold
                font.family: "monospace"
            }

            TaviGlassButton {
                objectName: "offloadCancel"
                visible: banner.model.showsCancel
                text: banner.model.cancelText
                font.pixelSize: Math.round(banner.model.cancelFontSize)
                font.weight: Font.DemiBold
                leftPadding: 9
                rightPadding: 9
                topPadding: 3
                bottomPadding: 3
                onClicked: banner.backend.cancel()
            }

            AbstractButton {
                id: dismiss
                objectName: "offloadDismiss"
                visible: banner.model.showsDismiss
                implicitWidth: 16
                implicitHeight: 16
                text: banner.model.dismissText
                Accessible.name: text
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: text
                ToolTip.delay: 600
                onClicked: banner.backend.dismiss()

                contentItem: TaviSymbol {
                    symbol: banner.model.dismissSymbol
                    color: banner.model.dismissColor
                    size: 9.5
                }

                background: Item {
                    TaviFocusRing {
                        shown: dismiss.visualFocus
                        cornerRadius: 4
                    }
                }
            }
        }

        Item {
            id: track
            Layout.fillWidth: true
            implicitHeight: banner.model.barHeight

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: banner.model.trackColor
            }

            Rectangle {
                objectName: "offloadFill"
                height: parent.height
                width: Math.min(track.width, Math.max(banner.model.fraction * track.width, banner.model.minimumFill))
                visible: width > 0
                radius: height / 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: banner.model.fillStartColor }
                    GradientStop { position: 1; color: banner.model.accentColor }
                }
            }
        }

        Text {
            objectName: "offloadDetail"
            visible: banner.model.detail !== ""
            Layout.fillWidth: true
            text: banner.model.detail
            textFormat: Text.PlainText
            color: banner.model.secondaryColor
            font.pixelSize: Math.round(banner.model.detailFontSize)
            font.family: "monospace"
            wrapMode: Text.Wrap
            maximumLineCount: banner.model.detailLines
            elide: Text.ElideRight
        }

        GridLayout {
            objectName: "offloadSteps"
            visible: banner.model.showsSteps
            Layout.fillWidth: true
            columns: Math.max(1, Math.floor((width + columnSpacing) / (135 + columnSpacing)))
            columnSpacing: 6
            rowSpacing: 6

            Repeater {
                model: banner.model.steps

                Rectangle {
                    required property offloadStepPill modelData
                    required property int index
                    objectName: "offloadStep" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 135
                    implicitHeight: pillRow.implicitHeight + 6
                    radius: height / 2
                    color: modelData.fillColor

                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 4

                        TaviSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: modelData.symbol
                            color: modelData.color
                            size: 9.5
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.title
                            color: modelData.color
                            font.pixelSize: 10
                            font.weight: modelData.semibold ? Font.DemiBold : Font.Normal
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
