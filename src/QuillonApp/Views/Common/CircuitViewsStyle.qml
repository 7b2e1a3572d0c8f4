pragma Singleton
import QtQuick
import TaviKit

// What the circuit map, the streams tab and the tray popover share of their look: the text
// sizes of the caption styles and the relay badge colours.
QtObject {
    readonly property int caption: 11
    readonly property int caption2: 10
    readonly property string monospace: "monospace"

    readonly property color guardBadge: Qt.rgba(92 / 255, 196 / 255, 1, 1)
    readonly property color middleBadge: Qt.rgba(139 / 255, 166 / 255, 1, 1)
    readonly property color streamsTint: Qt.rgba(139 / 255, 166 / 255, 1, 1)

    function alpha(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, color.a * opacity)
    }
}
