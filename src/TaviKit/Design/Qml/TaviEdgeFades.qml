import QtQuick
import TaviKit

// Marks the ends of a horizontally scrolling row that hide more of it: a dark fade with a chevron
// at each end past which something is out of view. Lay it over the Flickable.
Item {
    id: fades

    required property Flickable flickable
    readonly property bool moreBefore: flickable.contentX > 1
    readonly property bool moreAfter: flickable.contentX + flickable.width < flickable.contentWidth - 1

    x: flickable.x
    y: flickable.y
    width: flickable.width
    height: flickable.height

    component Fade: Rectangle {
        id: fade
        property bool before: false
        width: Math.min(32, fades.width / 4)
        height: fades.height
        x: before ? 0 : fades.width - width
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: fade.before ? Qt.rgba(0, 0, 0, 0.55) : Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 1; color: fade.before ? Qt.rgba(0, 0, 0, 0) : Qt.rgba(0, 0, 0, 0.55) }
        }

        TaviSymbol {
            anchors.verticalCenter: parent.verticalCenter
            x: fade.before ? 3 : parent.width - width - 3
            rotation: fade.before ? 180 : 0
            symbol: "chevron.right"
            color: TaviDesign.textPrimary
            size: 10
        }
    }

    Fade {
        objectName: "moreBefore"
        before: true
        visible: fades.moreBefore
    }

    Fade {
        objectName: "moreAfter"
        visible: fades.moreAfter
    }
}
