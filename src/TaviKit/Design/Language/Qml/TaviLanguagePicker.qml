import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit

// A menu-style picker of the interface language: the system language first, then
// every language. Set `language` to the owner's language and handle
// `model.languageSelected(code)`; the choice is already stored by then.
RowLayout {
    id: root

    property alias language: choices.language
    property alias title: choices.title
    property alias showTitle: choices.showTitle
    // What a screen reader calls the box; its title, unless the host names it (a host that
    // shows the title in a row of its own).
    property string accessibleName: choices.title
    readonly property TaviLanguagePickerModel model: choices

    signal languageSelected(string code)

    spacing: 8

    TaviLanguagePickerModel {
        id: choices
        onLanguageSelected: code => root.languageSelected(code)
    }

    onVisibleChanged: if (visible) choices.syncFromDefaults()
    Component.onCompleted: choices.syncFromDefaults()

    Text {
        objectName: "languagePickerTitle"
        visible: choices.showTitle
        text: choices.title
        color: TaviDesign.textPrimary
        font.pixelSize: 13
    }

    ComboBox {
        id: combo
        objectName: "languagePickerBox"
        Accessible.name: root.accessibleName
        Layout.minimumWidth: choices.showTitle ? -1 : 190
        Layout.maximumWidth: choices.showTitle ? Number.POSITIVE_INFINITY : 260
        Layout.fillWidth: !choices.showTitle
        model: choices
        textRole: "label"
        currentIndex: choices.currentIndex
        onActivated: index => choices.chooseRow(index)
        font.pixelSize: 13

        // The glass treatment; the images are not kept in the shared image cache.
        contentItem: Text {
            leftPadding: 10
            rightPadding: combo.indicator.width + 14
            text: combo.displayText
            font: combo.font
            color: TaviDesign.textPrimary
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: Image {
            x: combo.width - width - 10
            y: (combo.height - height) / 2
            width: 12
            height: 12
            cache: false
            source: TaviDesign.symbolSource("chevron.up.chevron.down", TaviDesign.textSecondary, 12)
        }
        background: Rectangle {
            implicitWidth: 190
            implicitHeight: 30
            radius: 8
            color: combo.down ? TaviDesign.surface3 : TaviDesign.surface2
            border.width: 1
            border.color: TaviDesign.borderSubtle
        }

        delegate: ItemDelegate {
            required property int index
            required property string label
            required property int kind
            width: combo.width
            enabled: kind !== TaviLanguagePickerModel.Divider
            height: kind === TaviLanguagePickerModel.Divider ? 9 : implicitHeight
            text: kind === TaviLanguagePickerModel.Divider ? "" : label
            highlighted: combo.highlightedIndex === index
            background: Rectangle {
                color: highlighted ? TaviDesign.surface2 : "transparent"
                Rectangle {
                    visible: kind === TaviLanguagePickerModel.Divider
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: TaviDesign.borderSubtle
                }
            }
        }
    }
}
