import QtQuick
import TaviKit

// A badge (suiteBadge) as a capsule of text at its ideal size.
Rectangle {
    id: capsule

    property suiteBadge badge
    property real fontSize: 9.5
    property int fontWeight: Font.Bold
    property bool monospaced: true
    property real horizontalPadding: 6

    visible: badge.visible
    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: badge.fillColor

    Text {
        id: label
        objectName: capsule.objectName + "Text"
        anchors.centerIn: parent
        text: capsule.badge.text
        textFormat: Text.PlainText
        color: capsule.badge.textColor
        font.pixelSize: Math.round(capsule.fontSize)
        font.weight: capsule.fontWeight
        font.family: capsule.monospaced ? "monospace" : Qt.application.font.family
    }
}
