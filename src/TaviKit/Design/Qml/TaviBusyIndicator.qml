import QtQuick
import TaviKit

// The kit's busy indicator: eight dots in a circle, in `color`, fading round while `running`
// (by default while it is shown). At least 12 points, so it shows beside a caption.
Item {
    id: indicator

    property color color: TaviDesign.textPrimary
    property real size: 16
    property bool running: visible

    objectName: "busyIndicator"
    implicitWidth: Math.max(12, size)
    implicitHeight: implicitWidth

    Item {
        id: dots
        anchors.centerIn: parent
        width: indicator.implicitWidth
        height: width

        Repeater {
            model: 8

            Rectangle {
                required property int index
                readonly property real dot: Math.max(2.5, dots.width * 0.2)
                width: dot
                height: dot
                radius: dot / 2
                color: indicator.color
                opacity: 0.25 + 0.75 * (index + 1) / 8
                x: dots.width / 2 - dot / 2 + (dots.width / 2 - dot / 2) * Math.sin(index * Math.PI / 4)
                y: dots.height / 2 - dot / 2 - (dots.height / 2 - dot / 2) * Math.cos(index * Math.PI / 4)
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: indicator.running
        }
    }
}
