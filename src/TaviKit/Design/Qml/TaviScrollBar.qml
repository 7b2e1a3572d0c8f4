import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The kit's scroll bar: shown whenever the content does not fit (not only while it moves), a
// light thumb on a faint track.
ScrollBar {
    id: bar

    // False: never shown (the owner marks its scrolling otherwise).
    property bool shown: true

    objectName: orientation === Qt.Horizontal ? "horizontalScrollBar" : "verticalScrollBar"
    policy: bar.shown && bar.size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    minimumSize: 0.08
    padding: 2

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: 3
        color: bar.pressed || bar.hovered ? TaviDesign.textSecondary : TaviDesign.textMuted
    }

    background: Rectangle {
        implicitWidth: 10
        implicitHeight: 10
        radius: 5
        color: TaviDesign.surface1
    }
}
