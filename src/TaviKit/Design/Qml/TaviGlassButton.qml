import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The translucent secondary button; `isActive` marks a selected or toggled-on button.
Button {
    id: control

    property bool isActive: false

    leftPadding: 11
    rightPadding: 11
    topPadding: 6
    bottomPadding: 6
    font.pixelSize: 13
    font.weight: Font.Medium
    opacity: control.down ? 0.78 : 1

    contentItem: Text {
        objectName: "glassButtonLabel"
        text: control.text
        font: control.font
        color: TaviDesign.textPrimary
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        objectName: "glassButtonBackground"
        radius: 8
        color: control.isActive ? TaviDesign.surface3 : TaviDesign.surface2
        border.width: 1
        border.color: control.isActive ? TaviDesign.borderStrong : TaviDesign.borderSubtle
    }
}
