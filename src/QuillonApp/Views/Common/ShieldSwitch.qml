import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A switch in the Studio's glass style, lit with the accent while on. Its owner binds `checked`
// to a view-model value and calls the view model's action on `toggled`.
Switch {
    id: control

    property color accent: TaviDesign.accentColor("deepCobalt")

    implicitWidth: 38
    implicitHeight: 22
    padding: 0
    spacing: 0
    hoverEnabled: true
    // Disabled while what it switches is on its way.
    opacity: enabled ? 1 : 0.55

    indicator: Rectangle {
        objectName: "switchTrack"
        x: 0
        y: (control.height - height) / 2
        width: 38
        height: 22
        radius: height / 2
        color: control.checked ? Qt.rgba(control.accent.r, control.accent.g, control.accent.b, 0.85)
                               : (control.hovered ? TaviDesign.surface3 : TaviDesign.surface2)
        border.width: 1
        border.color: control.checked ? control.accent : TaviDesign.borderStrong

        Rectangle {
            objectName: "switchKnob"
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            width: 18
            height: 18
            radius: 9
            color: control.checked ? "white" : TaviDesign.textSecondary

            Behavior on x {
                NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
            }
        }
    }

    contentItem: Item {}

    TaviFocusRing {
        shown: control.visualFocus
        cornerRadius: control.height / 2
    }
}
