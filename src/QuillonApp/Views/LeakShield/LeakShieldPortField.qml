import QtQuick
import QtQuick.Layouts
import TaviKit

// One field of the ports card: the fixed label above a one-line monospaced text field named
// "portField_" + `field`. The field accepts any text; `edited` reports every change.
ColumnLayout {
    id: portField

    required property string field
    required property string title
    property string text

    signal edited(string text)

    spacing: 4

    Text {
        objectName: "portLabel_" + portField.field
        text: portField.title
        color: TaviDesign.textSecondary
        font.pixelSize: 10
        font.weight: Font.DemiBold
    }

    TaviGlassInputField {
        objectName: "portField_" + portField.field
        Accessible.name: portField.title
        Layout.fillWidth: true
        horizontalPadding: 10
        verticalPadding: 6
        font.pixelSize: 13
        font.family: "monospace"
        placeholderText: portField.title
        selectByMouse: true
        text: portField.text
        onTextChanged: portField.edited(text)
    }
}
