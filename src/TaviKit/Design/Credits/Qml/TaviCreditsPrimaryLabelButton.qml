import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The filled call-to-action button with a symbol before its text, or a small spinner while
// `busy`.
TaviPrimaryButton {
    id: control

    property string symbol
    property bool busy: false

    opacity: enabled ? 1 : 0.55

    contentItem: Row {
        spacing: 6

        TaviBusyIndicator {
            objectName: "buttonSpinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: control.busy
            color: Qt.rgba(0, 0, 0, 0.85)
            size: 13
        }

        TaviCreditsSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: !control.busy && control.symbol.length > 0
            symbol: control.symbol
            tint: Qt.rgba(0, 0, 0, 0.9)
            size: 13
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: Qt.rgba(0, 0, 0, 0.9)
        }
    }
}
