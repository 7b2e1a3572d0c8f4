import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The scrolling column of a Studio tab: its cards stacked 16 apart, 20 from every edge, under a
// vertical scroll bar shown as needed (or as `scrollBarPolicy` says).
Flickable {
    id: scroll

    default property alias content: column.data
    property int scrollBarPolicy: ScrollBar.AsNeeded

    anchors.fill: parent
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: scroll.scrollBarPolicy }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: scroll.width - 40
        spacing: 16
    }
}
