import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A text field in the glass treatment. For a secret, set echoMode: TextInput.Password.
TextField {
    id: field

    property real cornerRadius: 8
    property real horizontalPadding: 10
    property real verticalPadding: 7

    leftPadding: horizontalPadding
    rightPadding: horizontalPadding
    topPadding: verticalPadding
    bottomPadding: verticalPadding
    font.pixelSize: 13
    color: TaviDesign.textPrimary
    placeholderTextColor: TaviDesign.textMuted
    selectionColor: TaviDesign.borderStrong
    selectedTextColor: TaviDesign.textPrimary

    background: Rectangle {
        objectName: "glassInputBackground"
        radius: field.cornerRadius
        color: TaviDesign.surface2
        border.width: 1
        border.color: TaviDesign.borderSubtle
    }
}
