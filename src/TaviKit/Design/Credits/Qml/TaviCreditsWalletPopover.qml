import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The shared credits wallet: balance, the app's budget, the account's buttons and the sign-in
// block; the pill opens it, and a host may show it on its own. Given less height than its
// content, it scrolls.
Rectangle {
    id: popover

    required property TaviCreditsWalletPopoverPresenter presenter
    readonly property creditsWalletView view: presenter.view

    implicitWidth: 352
    radius: 12
    implicitHeight: column.implicitHeight + 28
    color: Qt.rgba(18 / 255, 21 / 255, 40 / 255, 0.97)

    Component.onCompleted: if (visible) presenter.appeared()
    onVisibleChanged: if (visible) presenter.appeared()

    TaviScrollArea {
        id: scroller
        objectName: "walletScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 28

        Column {
            id: column
            x: 14
            y: 14
            width: popover.width - 28
            spacing: 12

            Item {
                width: column.width
                height: Math.max(title.implicitHeight, refreshIcon.height)

                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    Rectangle {
                        objectName: "healthDot"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: popover.view.dotColor
                    }

                    Text {
                        id: title
                        anchors.verticalCenter: parent.verticalCenter
                        text: popover.view.title
                        color: TaviDesign.textPrimary
                        font.pixelSize: 14
                        font.bold: true
                    }
                }

                AbstractButton {
                    id: refreshIcon
                    objectName: "headerRefreshButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    enabled: !popover.view.refreshing
                    text: popover.view.refreshText
                    Accessible.name: text
                    hoverEnabled: true
                    onClicked: popover.presenter.refresh()
                    ToolTip.visible: hovered
                    ToolTip.text: popover.view.refreshText
                    contentItem: Item {
                        TaviCreditsSymbol {
                            anchors.centerIn: parent
                            visible: !popover.view.refreshing
                            symbol: "arrow.clockwise"
                            size: 12
                        }
                        TaviBusyIndicator {
                            objectName: "refreshSpinner"
                            anchors.centerIn: parent
                            visible: popover.view.refreshing
                            size: 14
                        }
                    }
                    background: Item {
                        TaviFocusRing {
                            shown: refreshIcon.visualFocus
                            cornerRadius: 5
                        }
                    }
                }
            }

            // Connected
            TaviGlassCard {
                objectName: "balanceCard"
                width: column.width
                visible: popover.view.connected
                padding: 10
                cornerRadius: 10

                Column {
                    spacing: 4

                    TaviCreditsBalanceLine {
                        width: column.width - 20
                        balanceText: popover.view.balanceText
                        dollarText: popover.view.dollarText
                    }

                    Row {
                        spacing: 6
                        width: column.width - 20

                        Text {
                            objectName: "emailText"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - (held.visible ? held.implicitWidth + 6 : 0))
                            visible: text.length > 0
                            text: popover.view.emailText
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            color: TaviDesign.textSecondary
                            font.pixelSize: 12
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                        }

                        Text {
                            id: held
                            objectName: "heldText"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text.length > 0
                            text: popover.view.heldText
                            color: TaviDesign.textMuted
                            font.pixelSize: 11
                        }
                    }
                }
            }

            TaviAppBudgetSummaryBlock {
                objectName: "budgetSummary"
                width: column.width
                visible: popover.view.connected
                summary: popover.view.summary
            }

            TaviCreditsDivider {
                width: column.width
                visible: popover.view.connected
            }

            TaviAppBudgetEditorBlock {
                objectName: "budgetEditor"
                width: column.width
                visible: popover.view.connected
                presenter: popover.presenter.editor
            }

            TaviCreditsDivider {
                width: column.width
                visible: popover.view.connected
            }

            // Not connected
            Text {
                objectName: "explanationText"
                width: column.width
                visible: !popover.view.connected
                text: popover.view.explanation
                horizontalAlignment: Text.AlignLeft
                color: TaviDesign.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            // Connected: the buttons before the sign-in block; not connected: after it.
            TaviFlowLayout {
                id: connectedActions
                objectName: "connectedActions"
                width: column.width
                spacing: 7
                lineSpacing: 7
                visible: popover.view.connected

                TaviPrimaryButton {
                    objectName: "topUpButton"
                    text: popover.view.topUpText
                    onClicked: popover.presenter.openTopUpPage()
                }

                TaviGlassButton {
                    objectName: "portalButton"
                    text: popover.view.portalText
                    onClicked: popover.presenter.openBudgetsPage()
                }

                TaviGlassButton {
                    objectName: "refreshButton"
                    text: popover.view.refreshText
                    enabled: !popover.view.refreshing
                    opacity: enabled ? 1 : 0.5
                    onClicked: popover.presenter.refresh()
                }

                TaviGlassButton {
                    objectName: "signOutButton"
                    text: popover.view.signOutText
                    onClicked: popover.presenter.signOut()
                }
            }

            TaviCreditsAuthBlock {
                objectName: "authBlock"
                width: column.width
                presenter: popover.presenter.auth
            }

            TaviCreditsDivider {
                width: column.width
                visible: !popover.view.connected
            }

            TaviFlowLayout {
                objectName: "portalActions"
                width: column.width
                spacing: 7
                lineSpacing: 7
                visible: !popover.view.connected

                TaviGlassButton {
                    objectName: "signedOutTopUpButton"
                    text: popover.view.topUpText
                    onClicked: popover.presenter.openTopUpPage()
                }

                TaviGlassButton {
                    objectName: "signedOutPortalButton"
                    text: popover.view.portalText
                    onClicked: popover.presenter.openBudgetsPage()
                }
            }

            TaviCreditsNoticeBox {
                objectName: "errorRow"
                width: column.width
                visible: popover.view.showError
                notice: popover.view.error
            }
        }
    }
}
