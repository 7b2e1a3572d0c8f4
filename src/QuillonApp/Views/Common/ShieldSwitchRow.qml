import QtQuick
import QtQuick.Layouts
import TaviKit
import QuillonViews

// One switch row: a title with a wrapping subtitle (or the title alone), and the switch at the
// trailing edge. `row` is a switch row (id, title, subtitle, isOn, pending) from a tab backend;
// the switch is named row.id + "Switch". The switch always shows row.isOn: after a flip it hands
// the new value to `flipped` and binds to row.isOn again, so a refused action springs back.
RowLayout {
    id: shieldRow

    required property var row
    property color accent: TaviDesign.accentColor("deepCobalt")
    property int titleSize: 13
    property int titleWeight: Font.DemiBold

    signal flipped(string id, bool on)

    spacing: 14

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3

        TaviCodeSpanText {
            objectName: shieldRow.row.id + "Title"
            Layout.fillWidth: true
            source: shieldRow.row.title
            color: TaviDesign.textPrimary
            font.pixelSize: shieldRow.titleSize
            font.weight: shieldRow.titleWeight
            wrapMode: Text.WordWrap
        }

        TaviCodeSpanText {
            objectName: shieldRow.row.id + "Subtitle"
            Layout.fillWidth: true
            visible: (shieldRow.row.subtitle || "") !== ""
            source: shieldRow.row.subtitle || ""
            color: TaviDesign.textSecondary
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
    }

    ShieldSwitch {
        objectName: shieldRow.row.id + "Switch"
        Layout.alignment: Qt.AlignVCenter
        accent: shieldRow.accent
        Accessible.name: shieldRow.row.title
        // A switch on its way takes no flip until it has landed.
        enabled: !shieldRow.row.pending
        checked: shieldRow.row.isOn
        onToggled: {
            shieldRow.flipped(shieldRow.row.id, checked)
            checked = Qt.binding(function() { return shieldRow.row.isOn })
        }
    }
}
