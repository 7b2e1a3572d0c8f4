import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// One capsule chip of a suite widget (suiteActionChip): symbol and title on a
// tinted capsule, its help text as a tooltip.
AbstractButton {
    id: control

    property suiteActionChip chip
    property bool compact: false

    text: chip.title
    Accessible.name: chip.title
    Accessible.description: chip.tooltip

    leftPadding: compact ? 8 : 10
    rightPadding: leftPadding
    topPadding: compact ? 4 : 5
    bottomPadding: topPadding
    opacity: down ? 0.78 : 1
    hoverEnabled: true
    ToolTip.visible: hovered && chip.tooltip !== ""
    ToolTip.text: chip.tooltip
    ToolTip.delay: 600

    contentItem: Row {
        spacing: 5

        TaviSymbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: control.chip.symbol
            color: control.chip.contentColor
            size: control.compact ? 9.5 : 10.5
        }

        Text {
            objectName: control.objectName + "Title"
            anchors.verticalCenter: parent.verticalCenter
            text: control.chip.title
            textFormat: Text.PlainText
            color: control.chip.contentColor
            font.pixelSize: control.compact ? 10 : 11
            font.weight: Font.DemiBold
            maximumLineCount: 1
        }
    }

    background: Rectangle {
        radius: height / 2
        color: control.chip.fillColor
        border.width: 1
        border.color: control.chip.borderColor

        TaviFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
}
