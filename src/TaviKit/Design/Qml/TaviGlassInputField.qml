import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A text field in the glass treatment. For a secret, set echoMode: TextInput.Password.
// `label` names the field for screen readers (its placeholder when there is none; Qt Quick reads a
// password field by its placeholder and withholds its name). The
// placeholder shrinks a little rather than being cut; `placeholderWidth` is the width the field
// needs to show it whole at its own font, for layouts that place something beside the field.
TextField {
    id: field

    property real cornerRadius: 8
    property real horizontalPadding: 10
    property real verticalPadding: 7
    property string label
    readonly property real placeholderWidth: Math.ceil(placeholderMetrics.advanceWidth) + leftPadding + rightPadding

    Accessible.name: label !== "" ? label : placeholderText

    leftPadding: horizontalPadding
    rightPadding: horizontalPadding
    topPadding: verticalPadding
    bottomPadding: verticalPadding
    font.pixelSize: 13
    color: TaviDesign.textPrimary
    // The style's own placeholder would be cut; the one below fits.
    placeholderTextColor: "transparent"
    selectionColor: TaviDesign.borderStrong
    selectedTextColor: TaviDesign.textPrimary

    TextMetrics {
        id: placeholderMetrics
        font: field.font
        text: field.placeholderText
    }

    Text {
        objectName: "fieldPlaceholder"
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        visible: field.length === 0 && field.preeditText === ""
        text: field.placeholderText
        color: TaviDesign.textMuted
        font: field.font
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.min(field.font.pixelSize, 10)
        maximumLineCount: 1
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: field.horizontalAlignment
    }

    background: Rectangle {
        objectName: "glassInputBackground"
        radius: field.cornerRadius
        color: TaviDesign.surface2
        border.width: 1
        border.color: TaviDesign.borderSubtle

        TaviFocusRing {
            shown: field.activeFocus
            cornerRadius: parent.radius
        }
    }
}
