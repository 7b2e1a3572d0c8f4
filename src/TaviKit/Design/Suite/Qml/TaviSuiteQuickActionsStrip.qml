import QtQuick
import TaviKit

// The suite quick-actions strip: chips that reach the sibling tools, in a
// horizontally scrolling row (the wheel moves it; faded ends mark chips out of
// view). The full strip has a label and a glass fill; the compact one shows the
// chips alone, with room for a chip's focus ring. Nothing is drawn without chips.
Item {
    id: strip

    required property TaviSuiteQuickActionsBackend backend
    readonly property suiteQuickActions model: backend.strip

    visible: model.visible
    implicitWidth: row.implicitWidth
    implicitHeight: model.visible ? row.implicitHeight : 0

    Rectangle {
        objectName: "quickActionsBackground"
        anchors.fill: parent
        visible: !strip.model.compact
        color: TaviDesign.surface1
    }

    TaviScrollRow {
        objectName: "quickActionsScroller"
        anchors.fill: parent
        contentWidth: row.implicitWidth

        Row {
            id: row
            leftPadding: strip.model.compact ? 6 : 14
            rightPadding: leftPadding
            topPadding: strip.model.compact ? 6 : 7
            bottomPadding: topPadding
            spacing: strip.model.compact ? 6 : 8

            Row {
                objectName: "quickActionsLabel"
                visible: !strip.model.compact
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                rightPadding: 2

                TaviSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: strip.model.labelSymbol
                    color: TaviDesign.textMuted
                    size: 10
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: strip.model.label
                    color: TaviDesign.textMuted
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }

            Repeater {
                model: strip.model.chips

                TaviSuiteChip {
                    required property suiteActionChip modelData
                    objectName: "quickAction_" + modelData.action
                    anchors.verticalCenter: parent.verticalCenter
                    chip: modelData
                    compact: strip.model.compact
                    onClicked: strip.backend.trigger(modelData.action)
                }
            }
        }
    }
}
