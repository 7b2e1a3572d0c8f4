import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// One tab of the Studio header: the tab's symbol and title on a rounded chip, lit with the
// accent while its tab is shown. A page tab for screen readers, named by its title and checked
// while shown; the view model's selection alone decides which one is.
TabButton {
    id: control

    property string symbol
    property string title
    property bool selected: false
    property color accent: TaviDesign.accentColor("deepCobalt")

    leftPadding: 11
    rightPadding: 11
    topPadding: 7
    bottomPadding: 7
    hoverEnabled: true
    // As wide as the selected (heavier) title needs, selected or not: selecting a tab moves
    // no other tab.
    implicitWidth: leftPadding + rightPadding + label.symbolSize + label.spacing + Math.ceil(selectedTitle.advanceWidth)
    implicitHeight: topPadding + bottomPadding + label.implicitHeight

    checkable: false
    checked: control.selected
    text: control.title
    Accessible.name: control.title

    TextMetrics {
        id: selectedTitle
        font.pixelSize: 12
        font.weight: Font.DemiBold
        text: control.title
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        StudioSymbolLabel {
            id: label
            anchors.centerIn: parent
            symbol: control.symbol
            text: control.title
            symbolSize: 13
            color: control.selected ? "white" : TaviDesign.textSecondary
            font.pixelSize: 12
            font.weight: control.selected ? Font.DemiBold : Font.Medium
        }
    }

    background: Rectangle {
        objectName: "tabBackground"
        radius: 9
        color: control.selected ? Qt.rgba(control.accent.r, control.accent.g, control.accent.b, 0.28)
                                : (control.hovered ? TaviDesign.surface2 : TaviDesign.surface1)
        border.width: 1
        border.color: control.selected ? Qt.rgba(control.accent.r, control.accent.g, control.accent.b, 0.72) : TaviDesign.borderSubtle

        TaviFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
}
