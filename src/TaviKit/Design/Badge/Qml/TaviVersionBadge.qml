import QtQuick
import TaviKit

// The version label ("v1.2.0", or "v1.2.0 (42)") in a small capsule.
Rectangle {
    id: badge

    property string text

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 5
    radius: height / 2
    color: TaviDesign.surface2
    border.width: 1
    border.color: TaviDesign.borderSubtle

    Text {
        id: label
        objectName: "versionBadgeLabel"
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.family: "monospace"
        color: TaviDesign.textSecondary
    }
}
