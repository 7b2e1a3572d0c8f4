import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A section of the AI settings card that folds: a glass card whose header row (chevron and
// title, the whole row a hit area) toggles it; the content shows only while expanded, 12 points
// under the header.
TaviGlassCard {
    id: section

    property string title
    property bool expanded: false
    default property alias content: body.data

    signal toggled()

    padding: 12
    cornerRadius: 14

    Column {
        width: section.availableWidth
        spacing: section.expanded ? 12 : 0

        AbstractButton {
            id: header
            objectName: section.objectName + "Header"
            text: section.title
            Accessible.name: section.title
            width: parent.width
            implicitHeight: Math.max(titleText.implicitHeight, 12)
            padding: 0
            opacity: header.down ? 0.7 : 1
            onClicked: section.toggled()

            contentItem: Item {
                id: headerRow
                readonly property bool mirrored: LayoutMirroring.enabled

                TaviCreditsSymbol {
                    x: headerRow.mirrored ? headerRow.width - 12 + (12 - width) / 2 : (12 - width) / 2
                    // Beside the title's first line.
                    y: (titleText.implicitHeight / Math.max(1, titleText.lineCount) - height) / 2
                    symbol: section.expanded ? "chevron.down" : "chevron.right"
                    tint: TaviDesign.textSecondary
                    size: 10.5
                }

                // The title wraps rather than being cut in a narrow card.
                Text {
                    id: titleText
                    x: headerRow.mirrored ? 0 : 19
                    width: parent.width - 19
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.title
                    horizontalAlignment: Text.AlignLeft
                    color: section.expanded ? TaviDesign.textPrimary : TaviDesign.textSecondary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
            }

            background: Item {
                TaviFocusRing {
                    shown: header.visualFocus
                    cornerRadius: 6
                }
            }
        }

        Column {
            id: body
            objectName: section.objectName + "Content"
            width: parent.width
            visible: section.expanded
        }
    }
}
