import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A scrolling area of the kit: a Flickable whose content scrolls on each axis where it is larger
// than the area, with the kit's scroll bar on that axis; the wheel moves it, and a control inside
// that takes the keyboard focus is scrolled into view. Set contentWidth and contentHeight as for
// any Flickable. A row that marks its ends otherwise (TaviScrollRow) turns the bars off.
Flickable {
    id: area

    property bool showsScrollBars: true

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: TaviScrollBar { shown: area.showsScrollBars }
    ScrollBar.horizontal: TaviScrollBar { shown: area.showsScrollBars }

    // Scrolls so that `item` (inside the area) is in view, with a little room around it; an item
    // near an end of the content brings that end into view too.
    function reveal(item) {
        let inside = false
        for (let p = item; p; p = p.parent) {
            if (p === area.contentItem) {
                inside = true
                break
            }
        }
        if (!inside)
            return
        const box = item.mapToItem(area.contentItem, 0, 0, item.width, item.height)
        const room = (before, after) => [before < 24 ? before : 8, after < 24 ? after : 8]
        const [top, bottom] = room(box.y, area.contentHeight - box.y - box.height)
        if (box.y - top < area.contentY)
            area.contentY = Math.max(0, box.y - top)
        else if (box.y + box.height + bottom > area.contentY + area.height)
            area.contentY = Math.max(0, Math.min(area.contentHeight - area.height, box.y + box.height + bottom - area.height))
        const [left, right] = room(box.x, area.contentWidth - box.x - box.width)
        if (box.x - left < area.contentX)
            area.contentX = Math.max(0, box.x - left)
        else if (box.x + box.width + right > area.contentX + area.width)
            area.contentX = Math.max(0, Math.min(area.contentWidth - area.width, box.x + box.width + right - area.width))
    }

    Connections {
        target: area.Window.window
        function onActiveFocusItemChanged() {
            const item = area.Window.activeFocusItem
            if (item)
                area.reveal(item)
        }
    }
}
