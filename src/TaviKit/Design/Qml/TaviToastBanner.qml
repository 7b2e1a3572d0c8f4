import QtQuick
import TaviKit

// A dark capsule with a check mark (or, for an error, a warning triangle) and a
// message. It neither times out nor animates: its owner shows and removes it.
Item {
    id: toast

    property string message
    property bool isError: false

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 20

    // Soft shadow: black 0.35, blurred about 12 points, 4 points down.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            x: -(index + 1) * 1.5
            y: 4 - (index + 1) * 1.5
            width: toast.width + 2 * (index + 1) * 1.5
            height: toast.height + 2 * (index + 1) * 1.5
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.35 / 4)
        }
    }

    Rectangle {
        objectName: "toastCapsule"
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.84)
        border.width: 1
        border.color: TaviDesign.borderSubtle
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        Image {
            objectName: "toastIcon"
            readonly property string symbol: toast.isError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
            readonly property color tint: toast.isError ? TaviDesign.warning : TaviDesign.success
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            cache: false
            source: TaviDesign.symbolSource(symbol, tint, 15)
        }

        // The message as written: code spans in the monospaced font, nothing read as markup.
        TaviCodeSpanText {
            objectName: "toastMessage"
            anchors.verticalCenter: parent.verticalCenter
            source: toast.message
            color: "white"
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }
}
