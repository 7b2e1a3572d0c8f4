import QtQuick
import TaviKit

// An identity's emblem (`app`: its raw value), drawn at two pixels per point and
// shown `size` x `size` points.
Image {
    property string app
    property real size: 32

    width: size
    height: size
    fillMode: Image.Stretch
    smooth: true
    cache: false
    source: TaviDesign.emblemSource(app, size)
}
