import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The filled white call-to-action button.
Button {
    id: control

    // Named by its title for screen readers; a button that shows a label of its own sets
    // Accessible.name itself.
    Accessible.name: control.text

    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    font.pixelSize: 13
    font.weight: Font.DemiBold
    scale: control.down ? 0.98 : 1

    Behavior on scale {
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }

    contentItem: Text {
        objectName: "primaryButtonLabel"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Qt.rgba(0, 0, 0, 0.9)
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        objectName: "primaryButtonBackground"
        radius: 9
        color: Qt.rgba(1, 1, 1, control.down ? 0.82 : 0.96)

        Behavior on color {
            ColorAnimation { duration: 120; easing.type: Easing.OutQuad }
        }

        TaviFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
}
