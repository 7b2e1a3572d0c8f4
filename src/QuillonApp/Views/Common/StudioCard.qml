import QtQuick
import QtQuick.Layouts
import TaviKit

// A card of a Studio tab: the glass card with the tabs' padding and corner radius, filling the
// tab's width, its content laid out in one column across the card.
TaviGlassCard {
    default property alias content: column.data
    property alias contentSpacing: column.spacing

    Layout.fillWidth: true
    padding: 16
    cornerRadius: 14

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14
    }
}
