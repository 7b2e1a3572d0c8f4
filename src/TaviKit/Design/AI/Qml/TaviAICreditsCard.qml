import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The AI settings card's credits section: the account's health, then either the connected
// account (balance, portal buttons, budget summary and editor) or a pitch and the sign-in
// block, and the store's last error.
TaviGlassCard {
    id: section

    required property TaviAIUnifiedSettingsCardModel cardModel
    readonly property aiCreditsSectionView view: cardModel.credits

    padding: 16
    cornerRadius: 14

    Column {
        id: column
        width: section.availableWidth
        spacing: 12

        // The title wraps in the room the refresh button or the badge leaves it; the dot and the
        // title start at the leading edge.
        Item {
            id: header
            readonly property bool mirrored: LayoutMirroring.enabled
            readonly property real trailingWidth: refreshButton.visible ? refreshButton.width
                                                                        : (badge.visible ? badge.width : 0)
            width: column.width
            implicitHeight: Math.max(titleText.implicitHeight, refreshButton.visible ? refreshButton.implicitHeight : 0,
                                     badge.visible ? badge.height : 0)

            Rectangle {
                objectName: "creditsHealthDot"
                x: header.mirrored ? header.width - width : 0
                // Beside the title's first line.
                y: titleText.y + (titleText.implicitHeight / Math.max(1, titleText.lineCount) - height) / 2
                width: 9
                height: 9
                radius: 4.5
                color: section.view.dotColor
            }

            Text {
                id: titleText
                objectName: "creditsTitle"
                x: header.mirrored ? header.width - 17 - width : 17
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - 17 - (header.trailingWidth > 0 ? header.trailingWidth + 8 : 0)
                text: section.view.title
                horizontalAlignment: Text.AlignLeft
                color: TaviDesign.textPrimary
                font.pixelSize: 14
                font.bold: true
                wrapMode: Text.Wrap
            }

            TaviGlassButton {
                id: refreshButton
                objectName: "creditsRefreshButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: section.view.signedIn
                enabled: !section.view.refreshing
                opacity: !enabled ? 0.6 : (down ? 0.78 : 1)
                text: section.view.refreshText
                font.pixelSize: 12
                onClicked: section.cardModel.refreshCredits()

                contentItem: Row {
                    spacing: 5

                    TaviBusyIndicator {
                        objectName: "creditsRefreshSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: section.view.refreshing
                        size: 14
                    }

                    TaviCreditsSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !section.view.refreshing
                        symbol: "arrow.clockwise"
                        tint: TaviDesign.textPrimary
                        size: 11.5
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !section.view.refreshing
                        text: refreshButton.text
                        font: refreshButton.font
                        color: TaviDesign.textPrimary
                    }
                }
            }

            Rectangle {
                id: badge
                objectName: "notConnectedBadge"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !section.view.signedIn
                width: badgeText.implicitWidth + 18
                height: badgeText.implicitHeight + 6
                radius: height / 2
                color: TaviDesign.surface2

                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: section.view.notConnectedText
                    color: TaviDesign.textSecondary
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }

        // Connected: the balance with the account's buttons beside it when they fit on one line
        // there, else under it, wrapping within the card; the e-mail is cut in its middle (whole
        // in its tooltip).
        Item {
            id: balanceRow
            objectName: "creditsBalanceRow"
            readonly property bool sideBySide: balanceLine.implicitWidth + 12 + accountButtons.implicitWidth <= width
            readonly property bool mirrored: LayoutMirroring.enabled
            width: column.width
            visible: section.view.connected
            implicitHeight: sideBySide ? Math.max(balanceColumn.implicitHeight, accountButtons.height)
                                       : balanceColumn.implicitHeight + 10 + accountButtons.height

            Column {
                id: balanceColumn
                x: balanceRow.mirrored ? balanceRow.width - width : 0
                y: balanceRow.sideBySide ? (balanceRow.height - height) / 2 : 0
                width: balanceRow.sideBySide ? balanceRow.width - accountButtons.width - 12 : balanceRow.width
                spacing: 3

                TaviCreditsBalanceLine {
                    id: balanceLine
                    objectName: "creditsBalance"
                    width: parent.width
                    balanceText: section.view.balanceText
                    dollarText: section.view.dollarText
                    balanceSize: 21
                }

                Text {
                    id: email
                    objectName: "creditsEmailText"
                    x: balanceRow.mirrored ? parent.width - width : 0
                    width: Math.min(implicitWidth, parent.width)
                    visible: text.length > 0
                    text: section.view.emailText
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    color: TaviDesign.textSecondary
                    font.pixelSize: 12
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                    HoverHandler { id: emailHover }
                    ToolTip.visible: emailHover.hovered && email.truncated
                    ToolTip.text: section.view.emailText
                    // The tooltip (shared by every control) shows the address as written.
                    Component.onCompleted: ToolTip.toolTip.contentItem.textFormat = Text.PlainText
                }
            }

            TaviFlowLayout {
                id: accountButtons
                objectName: "creditsAccountButtons"
                // Trailing beside the balance, leading under it.
                x: balanceRow.sideBySide === balanceRow.mirrored ? 0 : balanceRow.width - width
                y: balanceRow.sideBySide ? (balanceRow.height - height) / 2 : balanceColumn.height + 10
                width: Math.min(implicitWidth, balanceRow.width)
                spacing: 6
                lineSpacing: 6

                TaviPrimaryButton {
                    objectName: "creditsTopUpButton"
                    text: section.view.topUpText
                    onClicked: section.cardModel.openTopUpPage()
                }

                TaviGlassButton {
                    objectName: "creditsSpendingButton"
                    text: section.view.spendingText
                    font.pixelSize: 13
                    onClicked: section.cardModel.openBudgetsPage()
                }

                TaviGlassButton {
                    objectName: "creditsSignOutButton"
                    text: section.view.signOutText
                    font.pixelSize: 13
                    onClicked: section.cardModel.signOut()
                }
            }
        }

        TaviCreditsDivider {
            width: column.width
            visible: section.view.connected && section.view.showSummary
        }

        TaviAppBudgetSummaryBlock {
            objectName: "creditsBudgetSummary"
            width: column.width
            visible: section.view.connected && section.view.showSummary
            summary: section.view.summary
        }

        TaviCreditsDisclosureRow {
            objectName: "budgetEditorToggle"
            width: column.width
            visible: section.view.connected
            chevron: section.view.editorShown ? "chevron.down" : "chevron.right"
            chevronSize: 9.5
            chevronTint: TaviDesign.textMuted
            gap: 5
            text: section.view.editorToggleText
            textSize: 11.5
            onClicked: section.cardModel.toggleBudgetEditor()
        }

        TaviAppBudgetEditorBlock {
            objectName: "creditsBudgetEditor"
            width: column.width
            visible: section.view.connected && section.view.editorShown
            presenter: section.cardModel.editor
        }

        // Not connected
        Text {
            objectName: "creditsPitch"
            width: column.width
            visible: !section.view.connected
            text: section.view.pitch
            horizontalAlignment: Text.AlignLeft
            color: TaviDesign.textSecondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }

        TaviCreditsAuthBlock {
            objectName: "creditsAuthBlock"
            width: column.width
            visible: !section.view.connected
            presenter: section.cardModel.auth
        }

        TaviCreditsNoticeBox {
            objectName: "creditsErrorRow"
            width: column.width
            visible: section.view.showError
            notice: section.view.error
            textSize: 11.5
            padding: 9
        }
    }
}
