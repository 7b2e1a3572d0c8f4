import QtQuick
import TaviKit

// The translucent button with a symbol before its text.
TaviGlassButton {
    id: control

    property string symbol

    opacity: !enabled ? 0.5 : (down ? 0.78 : 1)

    contentItem: Row {
        spacing: 5

        TaviCreditsSymbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: control.symbol
            tint: TaviDesign.textPrimary
            size: 12
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: TaviDesign.textPrimary
        }
    }
}
