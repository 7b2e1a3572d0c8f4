import QtQuick
import TaviKit
import QuillonViews

// One tab of the Studio window: the live circuit map: connection hero, circuit topology and exit countries.
// The root view creates it anew each time its tab is selected. Until its cards are in place it
// shows the tab's symbol.
Item {
    id: root

    required property TorStudioViewModel viewModel
    required property color accent

    objectName: "circuitMapView"

    Image {
        objectName: "tabEmblem"
        anchors.centerIn: parent
        width: 96
        height: 96
        opacity: 0.16
        cache: false
        source: TaviDesign.symbolSource("point.3.connected.trianglepath.dotted", root.accent, 96)
    }
}
