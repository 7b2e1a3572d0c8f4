import QtQuick
import TaviKit
import QuillonViews

// The tray popover's content: quick controls under the tray icon. The popover window takes
// this view's implicit size. Until its controls are in place it shows the brand.
Item {
    id: root

    required property TorStudioViewModel viewModel
    property color accent: TaviDesign.accentColor("deepCobalt")

    // The popover's owner opens the Studio window and closes the popover, or quits.
    signal openStudioRequested()
    signal quitRequested()

    objectName: "menuBarPopoverView"
    implicitWidth: 318
    implicitHeight: 120

    TaviGroundBackground {
        anchors.fill: parent
        productPalette: "deepCobalt"
    }

    Row {
        anchors.centerIn: parent
        spacing: 10

        TaviBrandMark {
            anchors.verticalCenter: parent.verticalCenter
            size: 28
            style: "currentApp"
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Quillon"
            color: TaviDesign.textPrimary
            font.pixelSize: 16
            font.bold: true
        }
    }
}
