import QtQuick
import TaviKit

// The balance of a credits view: the credits in large type and their dollar value beside them, or
// under them when both do not fit. Neither ever runs past the line's width: the credits shrink
// (down to 12 points) and the dollar value is cut at its end. Both start at the leading edge.
Item {
    id: line

    property string balanceText
    property string dollarText
    property real balanceSize: 22
    property real dollarSize: 12

    readonly property bool oneLine: balance.implicitWidth + 8 + dollar.implicitWidth <= width

    implicitWidth: balance.implicitWidth + 8 + dollar.implicitWidth
    implicitHeight: oneLine ? balance.height : balance.height + 2 + dollar.height

    Text {
        id: balance
        objectName: "balanceText"
        x: line.LayoutMirroring.enabled ? line.width - width : 0
        width: Math.min(implicitWidth, line.width)
        height: implicitHeight
        text: line.balanceText
        color: TaviDesign.textPrimary
        font.pixelSize: line.balanceSize
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
        maximumLineCount: 1
        elide: Text.ElideRight
        verticalAlignment: Text.AlignBottom
    }

    Text {
        id: dollar
        objectName: "dollarText"
        x: line.LayoutMirroring.enabled ? (line.oneLine ? balance.x - 8 : line.width) - width
                                        : (line.oneLine ? balance.width + 8 : 0)
        y: line.oneLine ? balance.y + balance.baselineOffset - baselineOffset : balance.height + 2
        width: Math.min(implicitWidth, line.oneLine ? line.width - balance.width - 8 : line.width)
        text: line.dollarText
        color: TaviDesign.textSecondary
        font.pixelSize: line.dollarSize
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
