import QtQuick
import TaviKit

// A tinted box with a symbol and a message that wraps: a budget warning or the last error.
Rectangle {
    id: box

    property creditsNotice notice
    property real textSize: 11
    property real padding: 8
    property real verticalPadding: padding

    implicitHeight: row.implicitHeight + 2 * verticalPadding
    radius: 8
    color: notice.fill
    border.width: notice.border.a > 0 ? 1 : 0
    border.color: notice.border

    Row {
        id: row
        x: box.padding
        y: box.verticalPadding
        width: box.width - 2 * box.padding
        spacing: 6

        TaviCreditsSymbol {
            objectName: "noticeSymbol"
            y: 1
            symbol: box.notice.symbol
            tint: box.notice.tint
            size: box.textSize
        }

        Text {
            objectName: "noticeText"
            width: row.width - box.textSize - row.spacing
            text: box.notice.text
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            color: TaviDesign.textPrimary
            font.pixelSize: box.textSize
            wrapMode: Text.Wrap
        }
    }
}
