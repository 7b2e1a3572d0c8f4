import QtQuick
import QtQuick.Layouts
import TaviKit
import QuillonViews

// One stream of the stream list: "#" and its id, its status as the daemon reports it (green
// for "SUCCEEDED", amber otherwise), its circuit and its target, which can be selected and
// copied.
Rectangle {
    id: row

    required property int index
    required property string idText
    required property string status
    required property int statusTone
    required property string circuitText
    required property string target
    property color accent: TaviDesign.accentColor("deepCobalt")

    objectName: "streamRow_" + index
    implicitHeight: cells.implicitHeight + 14
    radius: 8
    color: TaviDesign.surface1

    RowLayout {
        id: cells
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 12

        Text {
            objectName: "streamId"
            Layout.preferredWidth: 48
            text: row.idText
            textFormat: Text.PlainText
            color: row.accent
            font.pixelSize: CircuitViewsStyle.caption
            font.bold: true
            font.family: CircuitViewsStyle.monospace
            elide: Text.ElideRight
        }

        Item {
            Layout.preferredWidth: 96
            implicitHeight: statusCapsule.implicitHeight

            CircuitViewsCapsule {
                id: statusCapsule
                objectName: "streamStatus"
                width: Math.min(implicitWidth, parent.width)
                text: row.status
                textColor: StudioTonePalette.color(row.statusTone, row.accent)
                fill: TaviDesign.surface2
                horizontalPadding: 7
                verticalPadding: 2
                font.pixelSize: CircuitViewsStyle.caption2
                font.bold: true
                font.family: CircuitViewsStyle.monospace
                clip: true
            }
        }

        Text {
            objectName: "streamCircuit"
            Layout.preferredWidth: 92
            text: row.circuitText
            textFormat: Text.PlainText
            color: TaviDesign.textSecondary
            font.pixelSize: CircuitViewsStyle.caption
            font.family: CircuitViewsStyle.monospace
            elide: Text.ElideRight
        }

        TextInput {
            objectName: "streamTarget"
            Layout.fillWidth: true
            text: row.target
            readOnly: true
            selectByMouse: true
            clip: true
            autoScroll: false
            color: TaviDesign.textPrimary
            selectionColor: CircuitViewsStyle.alpha(row.accent, 0.45)
            selectedTextColor: "white"
            font.pixelSize: 12
            font.family: CircuitViewsStyle.monospace
        }
    }
}
