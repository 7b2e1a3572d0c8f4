import QtQuick
import TaviKit

// A small capsule label: the text in its tint on the tint at low opacity.
Rectangle {
    property aiModelChip chip
    property real textSize: 10
    property real horizontalPadding: 6
    property real verticalPadding: 2

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: chip.fill

    Text {
        id: label
        anchors.centerIn: parent
        text: parent.chip.text
        textFormat: Text.PlainText
        color: parent.chip.tint
        font.pixelSize: parent.textSize
        font.weight: Font.Medium
    }
}
