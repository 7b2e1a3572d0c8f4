import QtQuick
import QtQuick.Controls.Basic
import TaviKit
import QuillonViews

// A glass (or, with `primary`, the filled call-to-action) button whose label is a symbol and
// a text; dimmed while disabled. `busy` puts a small spinning indicator in place of the symbol.
AbstractButton {
    id: control

    property string symbol
    property string title
    property bool primary: false
    property bool busy: false
    property int textSize: 11

    readonly property color labelColor: primary ? Qt.rgba(0, 0, 0, 0.9) : TaviDesign.textPrimary

    leftPadding: primary ? 14 : 11
    rightPadding: primary ? 14 : 11
    topPadding: primary ? 7 : 6
    bottomPadding: primary ? 7 : 6
    hoverEnabled: true
    // Named by its title; a button that shows its symbol alone sets Accessible.name itself.
    Accessible.name: control.title
    opacity: !enabled ? 0.45 : (down && !primary ? 0.78 : 1)
    scale: primary && down ? 0.98 : 1

    contentItem: Row {
        spacing: 6

        BusyIndicator {
            objectName: "busyIndicator"
            anchors.verticalCenter: parent.verticalCenter
            visible: control.busy
            running: control.busy
            width: 14
            height: 14
            padding: 0
        }

        Image {
            objectName: "symbolImage"
            anchors.verticalCenter: parent.verticalCenter
            visible: !control.busy && control.symbol !== ""
            width: 12
            height: 12
            sourceSize.width: 12
            sourceSize.height: 12
            cache: false
            source: control.symbol !== "" ? TaviDesign.symbolSource(control.symbol, control.labelColor, 12) : ""
        }

        Text {
            objectName: "labelText"
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            color: control.labelColor
            font.pixelSize: control.primary ? 13 : control.textSize
            font.weight: control.primary ? Font.DemiBold : Font.Medium
            maximumLineCount: 1
        }
    }

    background: Rectangle {
        radius: control.primary ? 9 : 8
        color: control.primary ? Qt.rgba(1, 1, 1, control.down ? 0.82 : 0.96) : TaviDesign.surface2
        border.width: control.primary ? 0 : 1
        border.color: TaviDesign.borderSubtle

        TaviFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
}
