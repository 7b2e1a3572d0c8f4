import QtQuick
import TaviKit

// A thin linear progress bar: `value` of `total`, filled with `tint`.
Rectangle {
    id: bar

    property real value: 0
    property real total: 100
    property color tint: TaviDesign.accentColor("deepCobalt")
    readonly property real fraction: total > 0 ? Math.max(0, Math.min(value / total, 1)) : 0

    implicitHeight: 5
    radius: height / 2
    color: TaviDesign.surface2

    Rectangle {
        objectName: "progressFill"
        width: parent.width * bar.fraction
        height: parent.height
        radius: parent.radius
        color: bar.tint
    }
}
