import QtQuick
import TaviKit
import QuillonViews

// One tab of the Studio window: bridges, preferences and the daemon console.
// The root view creates it anew each time its tab is selected. Until its cards are in place it
// shows the tab's symbol.
Item {
    id: root

    required property TorStudioViewModel viewModel
    required property color accent

    objectName: "bridgesAndLogsView"

    Image {
        objectName: "tabEmblem"
        anchors.centerIn: parent
        width: 96
        height: 96
        opacity: 0.16
        cache: false
        source: TaviDesign.symbolSource("network.badge.shield.half.filled", root.accent, 96)
    }
}
