import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// Opens the maker's feedback page: a compact icon capsule or a labelled glass pill,
// as the model's style says.
Item {
    id: root

    property TaviFeedbackButtonModel model
    readonly property bool labeled: root.model !== null && root.model.style === TaviFeedbackButtonModel.LabeledPill

    implicitWidth: labeled ? pill.implicitWidth : capsule.implicitWidth
    implicitHeight: labeled ? pill.implicitHeight : capsule.implicitHeight

    Rectangle {
        id: capsule
        objectName: "feedbackCapsule"
        visible: !root.labeled
        implicitWidth: icon.width + 13
        implicitHeight: icon.height + 6
        radius: height / 2
        color: TaviDesign.surface2
        border.width: 1
        border.color: TaviDesign.borderSubtle

        Accessible.role: Accessible.Button
        Accessible.name: root.model ? root.model.tooltip : ""
        Accessible.onPressAction: root.model.trigger()

        Image {
            id: icon
            anchors.centerIn: parent
            width: 12
            height: 12
            cache: false
            source: TaviDesign.symbolSource("bubble.left.and.exclamationmark.bubble.right", TaviDesign.textSecondary, 12)
        }

        HoverHandler { id: capsuleHover }
        TapHandler { onTapped: root.model.trigger() }
        ToolTip.visible: capsuleHover.hovered
        ToolTip.text: root.model ? root.model.tooltip : ""
    }

    TaviGlassButton {
        id: pill
        objectName: "feedbackPill"
        visible: root.labeled
        text: root.model ? root.model.labeledTitle : ""
        font.pixelSize: 11
        onClicked: root.model.trigger()
        ToolTip.visible: hovered
        ToolTip.text: root.model ? root.model.tooltip : ""
    }
}
