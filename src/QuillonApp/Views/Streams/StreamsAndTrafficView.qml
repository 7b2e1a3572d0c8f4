import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The Studio's streams and traffic tab: three speed cards (download, upload, streams), the
// live bandwidth graph, and the daemon's streams, in a vertical scroll view. Texts come from
// StreamsTrafficBackend, the rows from its list model; the tab has no controls.
Item {
    id: root

    required property TorStudioViewModel viewModel
    required property color accent

    objectName: "streamsAndTrafficView"

    StreamsTrafficBackend {
        id: streamsBackend
        viewModel: root.viewModel
    }

    component LegendDot: Row {
        required property string label
        required property color dotColor
        spacing: 5

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: parent.dotColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            textFormat: Text.PlainText
            color: TaviDesign.textSecondary
            font.pixelSize: CircuitViewsStyle.caption
        }
    }

    StudioTabScroll {
        objectName: "streamsScroll"

        RowLayout {
            objectName: "speedCards"
            Layout.fillWidth: true
            spacing: 12

            StreamsSpeedCard {
                objectName: "downloadSpeedCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 100
                speed: streamsBackend.tab.speedCards[0]
                tint: root.accent
            }

            StreamsSpeedCard {
                objectName: "uploadSpeedCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 100
                speed: streamsBackend.tab.speedCards[1]
                tint: TaviDesign.success
            }

            StreamsSpeedCard {
                objectName: "streamCountCard"
                Layout.fillWidth: true
                Layout.preferredWidth: 100
                speed: streamsBackend.tab.speedCards[2]
                tint: CircuitViewsStyle.streamsTint
            }
        }

        StudioCard {
            objectName: "bandwidthCard"
            contentSpacing: 10

            RowLayout {
                Layout.fillWidth: true

                StudioSymbolLabel {
                    symbol: streamsBackend.tab.graphSymbol
                    text: streamsBackend.tab.graphTitle
                    symbolSize: 15
                    font.pixelSize: 14
                    font.bold: true
                }

                Item { Layout.fillWidth: true }

                Row {
                    spacing: 12

                    LegendDot {
                        label: streamsBackend.tab.downloadLegend
                        dotColor: root.accent
                    }

                    LegendDot {
                        label: streamsBackend.tab.uploadLegend
                        dotColor: TaviDesign.success
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 148
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.22)
                border.width: 1
                border.color: TaviDesign.borderSubtle

                BandwidthSparklineItem {
                    objectName: "bandwidthSparkline"
                    anchors.fill: parent
                    viewModel: root.viewModel
                    downloadColor: root.accent
                    uploadColor: TaviDesign.success
                }
            }
        }

        StudioCard {
            objectName: "streamsCard"
            contentSpacing: 12

            RowLayout {
                Layout.fillWidth: true

                StudioSymbolLabel {
                    symbol: streamsBackend.tab.streamsSymbol
                    text: streamsBackend.tab.streamsTitle
                    symbolSize: 15
                    font.pixelSize: 14
                    font.bold: true
                }

                Item { Layout.fillWidth: true }

                CircuitViewsCapsule {
                    objectName: "streamCountBadge"
                    text: streamsBackend.tab.countText
                    textColor: root.accent
                    fill: CircuitViewsStyle.alpha(root.accent, 0.2)
                    font.pixelSize: CircuitViewsStyle.caption
                    font.bold: true
                    font.family: CircuitViewsStyle.monospace
                }
            }

            ListView {
                id: streamsList
                objectName: "streamsList"
                Layout.fillWidth: true
                Layout.preferredHeight: contentHeight
                visible: count > 0
                interactive: false
                spacing: 6
                model: streamsBackend.streams

                delegate: StreamsRow {
                    width: ListView.view.width
                    accent: root.accent
                }
            }

            Text {
                objectName: "streamsEmptyText"
                Layout.fillWidth: true
                visible: streamsBackend.tab.showsEmptyText
                topPadding: 10
                bottomPadding: 10
                text: streamsBackend.tab.emptyText
                textFormat: Text.PlainText
                color: TaviDesign.textSecondary
                font.pixelSize: CircuitViewsStyle.caption
                wrapMode: Text.Wrap
            }
        }
    }
}
