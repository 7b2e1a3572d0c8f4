import QtQuick
import TaviKit

// One spending line of the budget summary, with its bar when the line has a cap.
Column {
    id: line

    property budgetSpendRow row

    spacing: 4

    Item {
        width: line.width
        height: Math.max(label.implicitHeight, value.implicitHeight)

        Text {
            id: label
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: line.row.label
            color: TaviDesign.textSecondary
            font.pixelSize: 11
        }

        Text {
            id: value
            objectName: "spendValue"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: line.row.valueText
            color: line.row.hasCap ? TaviDesign.textPrimary : TaviDesign.textSecondary
            font.pixelSize: 11
            font.weight: line.row.hasCap ? Font.Medium : Font.Normal
        }
    }

    TaviCompactProgressBar {
        objectName: "spendBar"
        width: line.width
        visible: line.row.hasCap
        ratio: line.row.barRatio
        tint: line.row.barTint
    }
}
