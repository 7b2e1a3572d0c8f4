import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A small chip with a globe and the language code that opens the language menu:
// the system language with a check mark while it is followed, a divider, then every
// language, the chosen one checked. Handle `languageSelected(code)`.
Rectangle {
    id: root

    property alias language: choices.language
    readonly property TaviLanguagePickerModel model: choices

    signal languageSelected(string code)

    implicitWidth: chip.implicitWidth + 16
    implicitHeight: chip.implicitHeight + 8
    radius: height / 2
    color: TaviDesign.surface2
    border.width: 1
    border.color: TaviDesign.borderSubtle
    LayoutMirroring.enabled: false

    TaviLanguagePickerModel {
        id: choices
        onLanguageSelected: code => root.languageSelected(code)
    }

    Row {
        id: chip
        anchors.centerIn: parent
        spacing: 4
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            cache: false
            source: TaviDesign.symbolSource("globe", TaviDesign.textPrimary, 12)
        }
        Text {
            objectName: "languageChipCode"
            anchors.verticalCenter: parent.verticalCenter
            text: choices.chipCode
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: TaviDesign.textPrimary
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        onTapped: {
            choices.syncFromDefaults()
            menu.popup(root, 0, root.height)
        }
    }
    ToolTip.visible: hover.hovered && !menu.visible
    ToolTip.text: choices.tooltip
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: choices.tooltip

    Menu {
        id: menu
        objectName: "languageMenu"

        Instantiator {
            model: choices
            delegate: MenuItem {
                required property int index
                required property string label
                required property int kind
                required property bool isChecked
                enabled: kind !== TaviLanguagePickerModel.Divider
                height: kind === TaviLanguagePickerModel.Divider ? 9 : implicitHeight
                text: kind === TaviLanguagePickerModel.Divider ? "" : (isChecked ? "\u2713 " : "") + label
                onTriggered: choices.chooseRow(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
