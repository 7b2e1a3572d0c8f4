import QtQuick
import TaviKit
import QuillonViews

// One tab of the Studio window: streams and traffic: speeds, the bandwidth graph and the stream list.
// The root view creates it anew each time its tab is selected. Until its cards are in place it
// shows the tab's symbol.
Item {
    id: root

    required property TorStudioViewModel viewModel
    required property color accent

    objectName: "streamsAndTrafficView"

    Image {
        objectName: "tabEmblem"
        anchors.centerIn: parent
        width: 96
        height: 96
        opacity: 0.16
        cache: false
        source: TaviDesign.symbolSource("waveform.path.ecg", root.accent, 96)
    }
}
