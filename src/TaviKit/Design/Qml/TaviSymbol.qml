import QtQuick
import TaviKit

// A symbol icon ("bolt.fill") in one colour, `size` x `size` points.
Image {
    property string symbol
    property color color: TaviDesign.textPrimary
    property real size: 12

    width: size
    height: size
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    cache: false
    source: symbol !== "" ? TaviDesign.symbolSource(symbol, color, size) : ""
}
