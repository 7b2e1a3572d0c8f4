import QtQuick
import TaviKit

// A symbol followed by a one-line text, as buttons and tabs show their titles.
Row {
    id: label

    property string symbol
    property string text
    property color color: TaviDesign.textPrimary
    property real symbolSize: 14
    property alias font: title.font

    spacing: 6

    Image {
        objectName: "symbolImage"
        anchors.verticalCenter: parent.verticalCenter
        visible: label.symbol !== ""
        width: label.symbolSize
        height: label.symbolSize
        sourceSize.width: label.symbolSize
        sourceSize.height: label.symbolSize
        cache: false
        source: label.symbol !== "" ? TaviDesign.symbolSource(label.symbol, label.color, label.symbolSize) : ""
    }

    // Code spans of the title (a card that names a command) in the monospaced font.
    TaviCodeSpanText {
        id: title
        objectName: "labelText"
        anchors.verticalCenter: parent.verticalCenter
        visible: label.text !== ""
        source: label.text
        color: label.color
        maximumLineCount: 1
    }
}
