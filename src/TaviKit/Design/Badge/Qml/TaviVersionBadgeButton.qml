import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// The version badge that opens the version and logs screen in a sheet, with a
// compact feedback button beside it when the model asks for one.
Row {
    id: root

    property TaviVersionBadgeButtonModel model

    spacing: 5

    TaviVersionBadge {
        id: badge
        objectName: "versionBadge"
        anchors.verticalCenter: parent.verticalCenter
        text: root.model ? root.model.badgeText : ""

        Accessible.role: Accessible.Button
        Accessible.name: root.model ? root.model.tooltip : ""
        Accessible.onPressAction: root.model.present()

        HoverHandler { id: badgeHover }
        TapHandler { onTapped: root.model.present() }
        ToolTip.visible: badgeHover.hovered
        ToolTip.text: root.model ? root.model.tooltip : ""
    }

    TaviFeedbackButton {
        objectName: "badgeFeedbackButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.model !== null && root.model.showFeedbackButton
        model: root.model ? root.model.feedback : null
    }

    // The sheet: a window of its own over the host's, made when the model presents it and
    // ended with the presentation (a fresh screen state each time).
    property Window sheetWindow: null

    function syncSheet() {
        const presented = root.model !== null && root.model.isPresented
        if (presented && !root.sheetWindow) {
            // The window on screen: a scene drawn into a widget has an offscreen window of its
            // own, and a sheet waiting for that one would never show.
            root.sheetWindow = sheetComponent.createObject(root, {transientParent: TaviDesign.hostWindow(root)})
        } else if (!presented && root.sheetWindow) {
            const sheet = root.sheetWindow
            root.sheetWindow = null
            // Once the handler that closed it (its own close button) has returned.
            Qt.callLater(TaviDesign.endWindow, sheet)
        }
    }

    Connections {
        target: root.model
        function onPresentationChanged() { root.syncSheet() }
    }
    onModelChanged: syncSheet()
    Component.onDestruction: if (root.sheetWindow) TaviDesign.endWindow(root.sheetWindow)

    Component {
        id: sheetComponent

        Window {
            objectName: "versionSheet"
            modality: Qt.WindowModal
            minimumWidth: root.model.sheetMinimumWidth
            minimumHeight: root.model.sheetMinimumHeight
            // Wide enough for the log card's filter and buttons in either language.
            width: Math.max(minimumWidth, 860)
            height: minimumHeight
            title: root.model.sheet ? root.model.sheet.title : ""
            color: "black"
            visible: true
            onClosing: root.model.dismiss()

            TaviVersionAndLogsView {
                anchors.fill: parent
                model: root.model.sheet
            }
        }
    }
}
