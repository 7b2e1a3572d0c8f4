import QtQuick
import TaviKit

// The header band along the top of one of our windows: its content keeps clear of
// the leading edge by the title-bar metrics, empty parts of it move the window, and
// a double click does what the desktop's title-bar setting says. Put the row's
// items inside; they are laid out from the leading clearance on.
Item {
    id: bar

    property TaviTitlebarMetricsStore metrics
    property real minHeight: 52
    property real trailingPadding: 18
    property real verticalPadding: 8
    property color backgroundColor: "transparent"
    default property alias content: holder.data

    implicitHeight: Math.max(minHeight, holder.childrenRect.height + 2 * verticalPadding)
    z: 1

    Rectangle {
        anchors.fill: parent
        color: bar.backgroundColor
    }

    TaviWindowDragArea {
        objectName: "headerDragArea"
        anchors.fill: parent
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: bar.metrics ? bar.metrics.leadingClearance : 93
        anchors.rightMargin: bar.trailingPadding
        anchors.topMargin: bar.verticalPadding
        anchors.bottomMargin: bar.verticalPadding
    }
}
