import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The scrolling column of a Studio tab: its cards stacked 16 apart, 20 from every edge, under a
// vertical scroll bar shown as needed (or as `scrollBarPolicy` says). A control reached with the
// keyboard scrolls into sight, its focus ring with it.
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

    // Scrolls the least that shows `item` (a control in the column that Tab or Shift+Tab reached)
    // whole with room for its ring; a control taller than the view shows its top.
    function reveal(item) {
        if (!item || (item.focusReason !== Qt.TabFocusReason && item.focusReason !== Qt.BacktabFocusReason))
            return
        let inColumn = false
        for (let up = item.parent; up && !inColumn; up = up.parent)
            inColumn = up === column
        if (!inColumn)
            return
        const room = 10
        const top = item.mapToItem(scroll.contentItem, 0, 0).y - room
        const bottom = top + item.height + 2 * room
        const lowest = Math.max(0, scroll.contentHeight - scroll.height)
        if (top < scroll.contentY || bottom - top > scroll.height)
            scroll.contentY = Math.min(lowest, Math.max(0, top))
        else if (bottom > scroll.contentY + scroll.height)
            scroll.contentY = Math.min(lowest, bottom - scroll.height)
    }

    Connections {
        target: scroll.Window.window
        function onActiveFocusItemChanged() { scroll.reveal(scroll.Window.activeFocusItem) }
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: scroll.width - 40
        spacing: 16
    }
}
