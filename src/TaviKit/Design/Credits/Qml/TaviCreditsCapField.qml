import QtQuick
import TaviKit

// A labelled cap field of the budget editor; `edited` reports what the user typed.
Column {
    id: cap

    property string label
    property string text
    property string placeholder
    property string fieldName

    signal edited(string text)

    spacing: 3

    Text {
        anchors.left: parent.left
        text: cap.label
        color: TaviDesign.textSecondary
        font.pixelSize: 11
        font.weight: Font.Medium
    }

    TaviGlassInputField {
        id: input
        objectName: cap.fieldName
        label: cap.label
        width: cap.width
        cornerRadius: 8
        horizontalPadding: 8
        verticalPadding: 5
        font.pixelSize: 13
        placeholderText: cap.placeholder
        text: cap.text
        onTextEdited: cap.edited(text)
    }
}
