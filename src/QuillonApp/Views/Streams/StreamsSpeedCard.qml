import QtQuick
import QtQuick.Layouts
import TaviKit
import QuillonViews

// One speed card of the streams tab: the title with its symbol in the card's tint, the big
// rate line and the small total line.
TaviGlassCard {
    id: card

    // {title, symbol, rateText, totalText}
    required property var speed
    required property color tint

    padding: 15
    cornerRadius: 14

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        StudioSymbolLabel {
            symbol: card.speed.symbol
            text: card.speed.title
            color: card.tint
            symbolSize: 14
            font.pixelSize: CircuitViewsStyle.caption
            font.weight: Font.DemiBold
        }

        Text {
            objectName: "speedRate"
            Layout.fillWidth: true
            text: card.speed.rateText
            textFormat: Text.PlainText
            color: TaviDesign.textPrimary
            font.pixelSize: 22
            font.bold: true
            font.family: CircuitViewsStyle.monospace
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Text {
            objectName: "speedTotal"
            Layout.fillWidth: true
            text: card.speed.totalText
            textFormat: Text.PlainText
            color: TaviDesign.textSecondary
            font.pixelSize: CircuitViewsStyle.caption2
            font.family: CircuitViewsStyle.monospace
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
