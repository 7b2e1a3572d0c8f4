import QtQuick
import TaviKit

// A thin capsule bar: the track, and the used part (`ratio`, 0...1) in `tint`, at least a
// 4-point stub once anything is used.
Item {
    id: bar

    property real ratio: 0
    property color tint: TaviDesign.success

    implicitHeight: 5

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: TaviDesign.surface2
    }

    Rectangle {
        objectName: "progressFill"
        x: bar.LayoutMirroring.enabled ? bar.width - width : 0
        height: parent.height
        width: bar.ratio > 0 ? Math.max(bar.ratio * bar.width, 4) : 0
        visible: width > 0
        radius: height / 2
        color: bar.tint
    }
}
