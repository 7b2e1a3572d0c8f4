import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A text field in the glass treatment. For a secret, set echoMode: TextInput.Password.
// `label` names the field for screen readers (its placeholder when there is none; Qt Quick reads a
// password field by its placeholder and withholds its name). The placeholder is never cut: it
// shrinks a little to fit, and one too long for that takes two lines (and the field grows with
// it, once its width has settled: see `twoLines`). `placeholderWidth` is the width the field needs
// to show it on one line at its own font, for layouts that place something beside the field.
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
    implicitHeight: Math.max(contentHeight, placeholder.implicitHeight) + topPadding + bottomPadding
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
        id: placeholder

        readonly property real room: field.width - field.leftPadding - field.rightPadding
        readonly property int smallest: Math.min(field.font.pixelSize, 10)
        // Even at the smallest size it would not fit on one line at the width the field has now.
        readonly property bool tooLong: placeholderMetrics.advanceWidth * smallest / field.font.pixelSize > room
        // Whether the placeholder takes two lines: `tooLong` as it stands once the current layout
        // pass is over. A layout tries widths on the way to the one it gives (the field starts with
        // none at all); were the field's height to follow each of them, the layout could keep a
        // height made for a width it did not give, and the field would stand taller than its
        // neighbours on the same line.
        property bool twoLines: false

        function settleLines() {
            twoLines = tooLong
        }

        // The field may be gone by then (a view taken down in the same turn).
        onTooLongChanged: Qt.callLater(() => { if (placeholder) placeholder.settleLines() })
        Component.onCompleted: Qt.callLater(() => { if (placeholder) placeholder.settleLines() })

        objectName: "fieldPlaceholder"
        x: field.leftPadding
        y: field.topPadding + (field.height - field.topPadding - field.bottomPadding - height) / 2
        width: room
        visible: field.length === 0 && field.preeditText === ""
        text: field.placeholderText
        textFormat: Text.PlainText
        color: TaviDesign.textMuted
        font.family: field.font.family
        font.weight: field.font.weight
        font.pixelSize: twoLines ? Math.min(field.font.pixelSize, 11) : field.font.pixelSize
        fontSizeMode: twoLines ? Text.FixedSize : Text.HorizontalFit
        minimumPixelSize: smallest
        wrapMode: twoLines ? Text.Wrap : Text.NoWrap
        maximumLineCount: 2
        elide: Text.ElideRight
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
