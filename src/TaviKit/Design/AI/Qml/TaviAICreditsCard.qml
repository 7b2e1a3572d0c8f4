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

        Item {
            width: column.width
            implicitHeight: Math.max(titleText.implicitHeight, refreshButton.visible ? refreshButton.implicitHeight : 0,
                                     badge.visible ? badge.height : 0)

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Rectangle {
                    objectName: "creditsHealthDot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 9
                    height: 9
                    radius: 4.5
                    color: section.view.dotColor
                }

                Text {
                    id: titleText
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.view.title
                    color: TaviDesign.textPrimary
                    font.pixelSize: 14
                    font.bold: true
                }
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

                    TaviCreditsSpinner {
                        objectName: "creditsRefreshSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: section.view.refreshing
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

        // Connected
        Item {
            objectName: "creditsBalanceRow"
            width: column.width
            visible: section.view.connected
            implicitHeight: Math.max(balanceColumn.implicitHeight, accountButtons.height)

            Column {
                id: balanceColumn
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3

                Row {
                    spacing: 8

                    Text {
                        id: balanceText
                        objectName: "creditsBalanceText"
                        text: section.view.balanceText
                        color: TaviDesign.textPrimary
                        font.pixelSize: 21
                        font.bold: true
                    }

                    Text {
                        anchors.baseline: balanceText.baseline
                        text: section.view.dollarText
                        color: TaviDesign.textSecondary
                        font.pixelSize: 12
                    }
                }

                Text {
                    visible: text.length > 0
                    text: section.view.emailText
                    color: TaviDesign.textSecondary
                    font.pixelSize: 12
                }
            }

            TaviFlowLayout {
                id: accountButtons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - balanceColumn.width - 12)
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
