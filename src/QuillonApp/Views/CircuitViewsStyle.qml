pragma Singleton
import QtQuick
import TaviKit

// What the circuit map, the streams tab and the tray popover share of their look: the text
// sizes of the caption styles, the relay badge colours, and the colour of a tone name as the
// presenters give it ("success", "accent", ...).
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

    function tone(name, accent) {
        switch (name) {
        case "accent": return accent
        case "success": return TaviDesign.success
        case "warning": return TaviDesign.warning
        case "danger": return TaviDesign.danger
        case "muted": return TaviDesign.textMuted
        default: return TaviDesign.textSecondary
        }
    }
}
