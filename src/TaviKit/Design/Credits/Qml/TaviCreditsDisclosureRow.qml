import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A plain row that opens and closes something: a chevron, a text, and an optional hint at the
// trailing edge. The whole row is the hit area.
AbstractButton {
    id: row

    property string chevron: "chevron.right"
    property real chevronSize: 10
    property color chevronTint: TaviDesign.textSecondary
    property real textSize: 11
    property int textWeight: Font.Medium
    property color textColor: TaviDesign.textSecondary
    property string hint
    property real gap: 6

    Accessible.name: hint.length > 0 ? text + ", " + hint : text
    padding: 0
    implicitWidth: content.implicitWidth
    implicitHeight: Math.max(label.implicitHeight, chevronSize)
    opacity: row.down ? 0.7 : 1

    contentItem: Item {
        id: content
        implicitWidth: symbol.width + row.gap + label.implicitWidth
                       + (hintText.visible ? row.gap + hintText.implicitWidth : 0)

        TaviCreditsSymbol {
            id: symbol
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            symbol: row.chevron
            tint: row.chevronTint
            size: row.chevronSize
        }

        Text {
            id: label
            anchors.left: symbol.right
            anchors.leftMargin: row.gap
            anchors.right: hintText.visible ? hintText.left : parent.right
            anchors.rightMargin: hintText.visible ? row.gap : 0
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            color: row.textColor
            font.pixelSize: row.textSize
            font.weight: row.textWeight
            elide: Text.ElideRight
        }

        Text {
            id: hintText
            objectName: "disclosureHint"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hint.length > 0
            text: row.hint
            textFormat: Text.PlainText
            color: TaviDesign.textSecondary
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }

    background: Item {
        TaviFocusRing {
            shown: row.visualFocus
            cornerRadius: 4
        }
    }
}
