import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit

// The translucent secondary button; `isActive` marks a selected or toggled-on button.
// A `symbol` ("bolt.fill") stands before the title.
Button {
    id: control

    // Named by its title for screen readers; a button that shows a label of its own sets
    // Accessible.name itself.
    Accessible.name: control.text

    property bool isActive: false
    property string symbol

    leftPadding: 11
    rightPadding: 11
    topPadding: 6
    bottomPadding: 6
    font.pixelSize: 13
    font.weight: Font.Medium
    opacity: control.down ? 0.78 : 1

    contentItem: RowLayout {
        spacing: 5

        Item { Layout.fillWidth: true }

        TaviSymbol {
            visible: control.symbol !== ""
            symbol: control.symbol
            color: TaviDesign.textPrimary
            size: control.font.pixelSize
        }

        Text {
            objectName: "glassButtonLabel"
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: TaviDesign.textPrimary
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Item { Layout.fillWidth: true }
    }

    background: Rectangle {
        objectName: "glassButtonBackground"
        radius: 8
        color: control.isActive ? TaviDesign.surface3 : TaviDesign.surface2
        border.width: 1
        border.color: control.isActive ? TaviDesign.borderStrong : TaviDesign.borderSubtle

        TaviFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
}
