import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit

// One mode tile of the bridges card: the mode's title (with a check while selected) and its
// subtitle on a rounded tile, lit with the accent while selected. `tile` is
// {id, title, subtitle, selected}; a click only chooses the mode.
AbstractButton {
    id: control

    required property var tile
    property color accent: TaviDesign.accentColor("deepCobalt")
    property string selectedSymbol: "checkmark.circle.fill"

    objectName: "bridgeTile_" + tile.id
    readonly property bool selected: tile.selected

    padding: 10
    hoverEnabled: true
    Accessible.name: control.tile.title
    Accessible.description: control.tile.subtitle
    Accessible.checkable: true
    Accessible.checked: control.selected

    contentItem: ColumnLayout {
        spacing: 4

        RowLayout {
            Layout.fillWidth: true

            Text {
                Layout.fillWidth: true
                text: control.tile.title
                color: control.selected ? "white" : TaviDesign.textPrimary
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }

            Image {
                objectName: "tileCheck"
                visible: control.selected
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                sourceSize.width: 14
                sourceSize.height: 14
                cache: false
                source: TaviDesign.symbolSource(control.selectedSymbol, TaviDesign.success, 14)
            }
        }

        Text {
            Layout.fillWidth: true
            text: control.tile.subtitle
            color: TaviDesign.textSecondary
            font.pixelSize: 10
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }

        Item { Layout.fillHeight: true }
    }

    background: Rectangle {
        radius: 10
        color: control.selected ? Qt.rgba(control.accent.r, control.accent.g, control.accent.b, 0.24)
                                : (control.hovered ? TaviDesign.surface2 : TaviDesign.surface1)
        border.width: 1
        border.color: control.selected ? Qt.rgba(control.accent.r, control.accent.g, control.accent.b, 0.75)
                                       : TaviDesign.borderSubtle

        TaviFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
}
