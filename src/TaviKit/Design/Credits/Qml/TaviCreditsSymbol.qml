import QtQuick
import TaviKit

// A symbol icon of the kit, `size` points square, in `tint`.
Image {
    property string symbol
    property color tint: TaviDesign.textSecondary
    property real size: 11

    width: size
    height: size
    sourceSize.width: Math.ceil(size * 2)
    sourceSize.height: Math.ceil(size * 2)
    cache: false
    source: symbol.length > 0 ? TaviDesign.symbolSource(symbol, tint, size) : ""
}
