import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// A banner under the Studio's header: a symbol in the banner's tint, the message (white, code
// spans monospaced, wrapped) and, when it can be dismissed, a close button. Shown while the
// message is not empty. `messageName` and `closeName` name the message and the button.
Rectangle {
    id: banner

    property string message
    property string symbol: "exclamationmark.triangle.fill"
    property color tint: TaviDesign.warning
    property real tintOpacity: 0.2
    property string messageName
    // Empty: the banner stays for as long as its message does, without a close button.
    property string closeName
    property string closeTitle
    property string closeSymbol: "xmark.circle.fill"

    signal closeRequested()

    visible: message !== ""
    implicitHeight: row.implicitHeight + 18
    color: Qt.rgba(tint.r, tint.g, tint.b, tintOpacity)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 10

        Image {
            objectName: banner.objectName + "Symbol"
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            cache: false
            source: TaviDesign.symbolSource(banner.symbol, banner.tint, 16)
        }

        TaviCodeSpanText {
            objectName: banner.messageName
            Layout.fillWidth: true
            source: banner.message
            color: "white"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }

        AbstractButton {
            id: closeButton
            objectName: banner.closeName
            visible: banner.closeName !== ""
            Accessible.name: banner.closeTitle
            implicitWidth: 18
            implicitHeight: 18
            contentItem: Image {
                cache: false
                source: TaviDesign.symbolSource(banner.closeSymbol, TaviDesign.textSecondary, 16)
            }
            background: Item {
                TaviFocusRing {
                    shown: closeButton.visualFocus
                    cornerRadius: 9
                }
            }
            onClicked: banner.closeRequested()
        }
    }
}
