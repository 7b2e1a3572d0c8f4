import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The virtual-memory pill for a window header: a dot, a symbol and the figures
// on a capsule coloured by the memory pressure and the offload sibling's disks.
AbstractButton {
    id: control

    required property TaviVirtualMemoryPillBackend backend
    readonly property virtualMemoryPill pill: backend.pill

    text: pill.title
    Accessible.name: pill.title
    Accessible.description: pill.tooltip
    leftPadding: 9
    rightPadding: 9
    topPadding: 4
    bottomPadding: 4
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.text: pill.tooltip
    ToolTip.delay: 600
    onClicked: backend.tap()

    contentItem: Row {
        spacing: 5

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: control.pill.color
        }

        TaviSymbol {
            objectName: "virtualMemoryPillSymbol"
            anchors.verticalCenter: parent.verticalCenter
            symbol: control.pill.symbol
            color: control.pill.color
            size: 10
        }

        Text {
            objectName: "virtualMemoryPillTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: control.pill.title
            color: control.pill.color
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.family: "monospace"
            maximumLineCount: 1
        }
    }

    background: Rectangle {
        radius: height / 2
        color: control.pill.fillColor
        border.width: 1
        border.color: control.pill.borderColor

        TaviFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
}
