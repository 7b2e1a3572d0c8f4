import QtQuick
import TaviKit

// How much of its spending caps the current app has used.
Column {
    id: block

    property budgetSummaryView summary

    spacing: 8

    Item {
        width: block.width
        height: Math.max(title.implicitHeight, badge.height)

        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            TaviCreditsSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "gauge.with.dots.needle.33percent"
                size: 11
            }

            Text {
                id: title
                objectName: "summaryTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: block.summary.title
                color: TaviDesign.textPrimary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }

        Rectangle {
            id: badge
            objectName: "summaryBadge"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: block.summary.showBadge
            width: badgeText.implicitWidth + 12
            height: badgeText.implicitHeight + 4
            radius: height / 2
            color: block.summary.badgeFill

            Text {
                id: badgeText
                anchors.centerIn: parent
                text: block.summary.badgeText
                color: block.summary.badgeTint
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
    }

    TaviBudgetSpendLine {
        objectName: "dailyLine"
        width: block.width
        visible: block.summary.hasBudget
        row: block.summary.daily
    }

    TaviBudgetSpendLine {
        objectName: "monthlyLine"
        width: block.width
        visible: block.summary.hasBudget
        row: block.summary.monthly
    }

    Text {
        objectName: "noBudgetText"
        width: block.width
        visible: !block.summary.hasBudget
        text: block.summary.noBudgetText
        horizontalAlignment: Text.AlignLeft
        color: TaviDesign.textMuted
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }

    Column {
        width: block.width
        spacing: 5
        visible: block.summary.warnings.length > 0

        Repeater {
            model: block.summary.warnings

            TaviCreditsNoticeBox {
                required property var modelData
                objectName: "warningBox"
                width: block.width
                verticalPadding: 6
                notice: modelData
            }
        }
    }
}
