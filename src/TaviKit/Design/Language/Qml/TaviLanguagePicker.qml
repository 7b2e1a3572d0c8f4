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
    // The ground of the open list: the kit's dark glass made opaque.
    readonly property color listColor: Qt.rgba(18 / 255, 21 / 255, 40 / 255, 1)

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
        valueRole: "kind"
        currentIndex: choices.currentIndex
        onActivated: index => choices.chooseRow(index)
        font.pixelSize: 13

        // The arrow keys open the list and then move through its choices, over the divider;
        // a choice is made with Return, Enter or Space, never by an arrow on the closed box.
        function stepHighlight(step) {
            if (!popup.visible) {
                popup.open()
                return
            }
            const from = highlightedIndex
            do {
                if (step > 0)
                    incrementCurrentIndex()
                else
                    decrementCurrentIndex()
            } while (valueAt(highlightedIndex) === TaviLanguagePickerModel.Divider && highlightedIndex !== from
                     && highlightedIndex > 0 && highlightedIndex < count - 1)
        }
        Keys.onUpPressed: event => { stepHighlight(-1); event.accepted = true }
        Keys.onDownPressed: event => { stepHighlight(1); event.accepted = true }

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

            TaviFocusRing {
                shown: combo.visualFocus
                cornerRadius: parent.radius
            }
        }

        // The open list in the kit's dark glass, whatever the desktop's colours: the row the
        // arrow keys (or the pointer) reached is lit in the focus colour, the chosen one is bold.
        popup: Popup {
            objectName: "languagePickerPopup"
            y: combo.height + 4
            width: combo.width
            height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                             combo.Window.height - topMargin - bottomMargin)
            topMargin: 6
            bottomMargin: 6
            padding: 4

            contentItem: ListView {
                objectName: "languagePickerList"
                clip: true
                implicitHeight: contentHeight
                model: combo.delegateModel
                currentIndex: combo.highlightedIndex
                highlightMoveDuration: 0
                boundsBehavior: Flickable.StopAtBounds
                // The lit row stays in sight, however far the arrows take it.
                onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
                ScrollIndicator.vertical: ScrollIndicator {}
            }

            background: Rectangle {
                objectName: "languagePickerListBackground"
                radius: 9
                color: root.listColor
                border.width: 1
                border.color: TaviDesign.borderSubtle
            }
        }

        delegate: ItemDelegate {
            id: row

            required property int index
            required property string label
            required property int kind

            objectName: "languagePickerRow_" + index
            width: ListView.view ? ListView.view.width : combo.width
            enabled: kind !== TaviLanguagePickerModel.Divider
            height: kind === TaviLanguagePickerModel.Divider ? 9 : implicitHeight
            leftPadding: 10
            rightPadding: 10
            topPadding: 6
            bottomPadding: 6
            text: kind === TaviLanguagePickerModel.Divider ? "" : label
            highlighted: combo.highlightedIndex === index
            hoverEnabled: combo.hoverEnabled

            contentItem: Text {
                objectName: "languagePickerRowLabel"
                text: row.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: combo.currentIndex === row.index ? Font.DemiBold : Font.Normal
                color: TaviDesign.textPrimary
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }

            background: Rectangle {
                objectName: "languagePickerRowBackground"
                radius: 6
                color: row.highlighted ? Qt.rgba(TaviDesign.focusRing.r, TaviDesign.focusRing.g, TaviDesign.focusRing.b, 0.22)
                                       : "transparent"
                border.width: row.highlighted ? 1 : 0
                border.color: Qt.rgba(TaviDesign.focusRing.r, TaviDesign.focusRing.g, TaviDesign.focusRing.b, 0.7)

                Rectangle {
                    objectName: "languagePickerDivider"
                    visible: row.kind === TaviLanguagePickerModel.Divider
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: TaviDesign.borderStrong
                }
            }
        }
    }
}
