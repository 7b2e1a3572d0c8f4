import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The credits capsule for a header: health dot, balance and a warning triangle; hovering shows
// a tooltip, a click opens the wallet below it.
AbstractButton {
    id: pill

    required property TaviCreditsHeaderPillPresenter presenter
    readonly property creditsHeaderPillView view: presenter.view

    text: view.label
    Accessible.name: view.label
    Accessible.description: view.tooltip
    leftPadding: 9
    rightPadding: 9
    topPadding: 4.5
    bottomPadding: 4.5
    hoverEnabled: true

    Component.onCompleted: {
        // The tooltip (shared by every control) shows the e-mail and the gateway's warning as written.
        ToolTip.toolTip.contentItem.textFormat = Text.PlainText
        if (visible)
            presenter.appeared()
    }
    onVisibleChanged: if (visible) presenter.appeared()
    onClicked: presenter.togglePopover()

    ToolTip.visible: hovered && !wallet.visible
    ToolTip.text: view.tooltip
    ToolTip.delay: 500

    contentItem: Row {
        spacing: 5

        Rectangle {
            objectName: "pillDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: pill.view.dotColor
        }

        Text {
            objectName: "pillLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.view.label
            color: TaviDesign.textPrimary
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }

        TaviCreditsSymbol {
            objectName: "pillWarning"
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.view.showWarningIcon
            symbol: "exclamationmark.triangle.fill"
            tint: pill.view.warningIconColor
            size: 10
        }
    }

    background: Rectangle {
        objectName: "pillCapsule"
        radius: height / 2
        color: TaviDesign.surface2
        border.width: 1
        border.color: pill.view.borderColor

        TaviFocusRing {
            shown: pill.visualFocus
            cornerRadius: parent.radius
        }
    }

    // The wallet opens below the pill and stays there: in a short window it is as tall as the room
    // below the pill allows, and its content scrolls.
    Popup {
        id: wallet
        objectName: "walletPopup"

        property real roomBelow: 0

        x: Math.round((pill.width - width) / 2)
        y: pill.height + 6
        height: Math.min(implicitHeight, roomBelow)
        padding: 0
        focus: true
        visible: pill.presenter.isPopoverPresented
        onClosed: pill.presenter.isPopoverPresented = false
        onAboutToShow: {
            const window = pill.Window.window
            const top = pill.mapToItem(null, 0, pill.height + 6).y
            roomBelow = window ? Math.max(120, window.height - top - bottomMargin) : implicitHeight
        }
        margins: 6
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        background: Rectangle {
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: TaviDesign.borderSubtle
        }

        contentItem: TaviCreditsWalletPopover {
            objectName: "walletPopover"
            // A popup's content is no child of the pill's: it follows the pill's direction itself.
            LayoutMirroring.enabled: pill.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            presenter: pill.presenter.popover
        }
    }
}
