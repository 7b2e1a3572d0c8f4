import QtQuick
import TaviKit

// A label for a text that may name a command, an option or a file as a code span, between two
// backticks ("Install `tor` with …"): each span is drawn in the monospaced font without its
// backticks, everything else as it is written. Give the text as `source` (`text` is what is
// drawn); font, colour, wrapping, maximumLineCount and elide work as on a Text, also for a text
// with code spans, which is drawn as rich text and cut by the kit. `elided` tells whether the
// whole text did not fit, so the owner can offer it as a tooltip.
//
// The label is an item around its text: its height follows the text's laid-out height, so a
// layout that sets its width gets the height of the lines at that width (a layout does not
// learn the height of rich text wrapped at the width it gave).
Item {
    id: root

    // The text as written, code spans with their backticks.
    property string source
    // The font family of the code spans.
    property string codeFamily: "monospace"

    property alias font: label.font
    property alias color: label.color
    property alias wrapMode: label.wrapMode
    property alias maximumLineCount: label.maximumLineCount
    property alias elide: label.elide
    property alias horizontalAlignment: label.horizontalAlignment
    readonly property alias text: label.text
    readonly property alias textFormat: label.textFormat
    readonly property alias lineCount: label.lineCount

    readonly property bool hasCodeSpans: TaviDesign.hasCodeSpans(source)
    // The lines a text with code spans is cut to (none: 0): maximumLineCount for an elided text
    // that wraps, one for an elided text that does not.
    readonly property int codeSpanLineLimit: elide === Text.ElideNone ? 0
                                             : wrapMode === Text.NoWrap ? 1
                                             : maximumLineCount < 2147483647 ? maximumLineCount : 0
    readonly property bool elided: hasCodeSpans
                                   ? label.text !== TaviDesign.codeSpanRichText(source, label.font, codeFamily, 0, 0)
                                   : label.truncated

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    baselineOffset: label.baselineOffset
    Accessible.role: Accessible.StaticText
    Accessible.name: hasCodeSpans ? TaviDesign.codeSpanPlainText(source) : source

    Text {
        id: label
        objectName: root.objectName === "" ? "" : root.objectName + "Label"
        // The text's own height: the lines it takes at this width (at most maximumLineCount).
        width: root.width
        textFormat: root.hasCodeSpans ? Text.RichText : Text.PlainText
        text: root.hasCodeSpans
              ? TaviDesign.codeSpanRichText(root.source, font, root.codeFamily,
                                            root.codeSpanLineLimit > 0 ? width : 0, root.codeSpanLineLimit)
              : root.source
        Accessible.ignored: true
    }
}
