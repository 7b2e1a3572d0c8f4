import QtQuick
import TaviKit

// The suite quick-actions strip: chips that reach the sibling tools, in a
// horizontally scrolling row. The full strip has a label and a glass fill;
// the compact one shows the chips alone. Nothing is drawn without chips.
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

    Flickable {
        anchors.fill: parent
        contentWidth: row.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: row
            leftPadding: strip.model.compact ? 2 : 14
            rightPadding: leftPadding
            topPadding: strip.model.compact ? 0 : 7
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
