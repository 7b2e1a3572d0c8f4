import QtQuick
import TaviKit

// A row that scrolls sideways when it is wider than its room: the mouse wheel moves it whichever
// way it turns, a fade with a chevron marks each end that hides more of it, and a control inside
// that takes the keyboard focus is scrolled into view. Put the row's one content item inside and
// set `contentWidth` to its width.
Item {
    id: scroller

    default property alias content: area.flickableData
    property alias contentWidth: area.contentWidth
    readonly property alias flickable: area

    TaviScrollArea {
        id: area
        anchors.fill: parent
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        showsScrollBars: false

        // A wheel that turns up or down moves the row too: a mouse has no sideways wheel.
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => {
                const delta = Math.abs(event.angleDelta.x) > Math.abs(event.angleDelta.y)
                            ? event.angleDelta.x : event.angleDelta.y
                const room = Math.max(0, area.contentWidth - area.width)
                const to = Math.max(0, Math.min(room, area.contentX - delta / 2))
                event.accepted = to !== area.contentX
                area.contentX = to
            }
        }
    }

    TaviEdgeFades {
        flickable: area
    }
}
