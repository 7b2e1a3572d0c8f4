import QtQuick
import TaviKit

// The keyboard-focus ring of a kit control: a band in the focus colour between two dark
// hairlines, just outside the control's edge, so that it stands out on dark glass, on a light
// button and on a light host window alike. Put it in the control's background (or any item that
// covers the control) and bind `shown` to the control's visualFocus (activeFocus for a text field).
Item {
    id: ring

    property bool shown: false
    // The control's own corner radius; the ring follows it outside.
    property real cornerRadius: 8

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -5
    visible: shown
    z: 100

    Rectangle {
        anchors.fill: parent
        radius: ring.cornerRadius + 5
        color: "transparent"
        border.width: 1
        border.color: TaviDesign.focusHalo
    }

    Rectangle {
        objectName: "focusRingBand"
        anchors.fill: parent
        anchors.margins: 1
        radius: ring.cornerRadius + 4
        color: "transparent"
        border.width: 2
        border.color: TaviDesign.focusRing
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        radius: ring.cornerRadius + 2
        color: "transparent"
        border.width: 1
        border.color: TaviDesign.focusHalo
    }
}
