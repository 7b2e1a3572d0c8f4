import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A small on/off switch that shows `value` (the view model's state) and hands a change only
// through `requested`: a change the view model refuses springs back to the value.
Switch {
    id: control

    property bool value: false
    property color accent: TaviDesign.accentColor("deepCobalt")

    signal requested(bool on)

    checked: value
    padding: 0
    spacing: 0
    implicitWidth: indicator.implicitWidth + leftPadding + rightPadding
    implicitHeight: indicator.implicitHeight + topPadding + bottomPadding
    focusPolicy: Qt.TabFocus
    hoverEnabled: true

    onToggled: {
        const wanted = checked
        checked = Qt.binding(function () { return control.value })
        control.requested(wanted)
    }

    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: 32
        implicitHeight: 18
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? control.accent : TaviDesign.surface3
        border.width: 1
        border.color: control.checked ? Qt.rgba(control.accent.r, control.accent.g, control.accent.b, 0.9)
                                      : TaviDesign.borderStrong
        opacity: control.enabled ? 1 : 0.45

        Rectangle {
            objectName: "switchKnob"
            width: parent.height - 4
            height: width
            radius: width / 2
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            color: "white"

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
