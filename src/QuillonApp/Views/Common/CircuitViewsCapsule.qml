import QtQuick
import TaviKit

// A text on a capsule: `fill` behind it and, when set, an outline inside its edge.
Rectangle {
    id: capsule

    property alias text: label.text
    property alias font: label.font
    property color textColor: "white"
    property color fill: TaviDesign.surface2
    property color outline: "transparent"
    property real horizontalPadding: 8
    property real verticalPadding: 3

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: fill
    border.width: outline.a > 0 ? 1 : 0
    border.color: outline

    Text {
        id: label
        objectName: "capsuleText"
        anchors.centerIn: parent
        color: capsule.textColor
        maximumLineCount: 1
        textFormat: Text.PlainText
    }
}
