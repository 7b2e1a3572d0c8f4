import QtQuick
import TaviKit

// An application's emblem or the maker's mark, `size` x `size` points.
// style: "app" (set `app` to an identity's raw value), "currentApp" or "lumbrelSuite".
Image {
    id: mark

    property real size: 32
    property string style: "currentApp"
    property string app

    width: size
    height: size
    fillMode: Image.Stretch
    smooth: true
    cache: false
    source: TaviDesign.brandMarkSource(style, app, size)
}
