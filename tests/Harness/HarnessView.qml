import QtQuick
import TaviKit

// A small view over a view model, as the application's views are built: it only lays out
// and binds.
Item {
    id: root

    required property QtObject viewModel

    TaviGroundBackground {
        anchors.fill: parent
        productPalette: "deepCobalt"
    }

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            objectName: "titleText"
            text: root.viewModel.title
            color: "white"
            font.pixelSize: 20
        }

        TaviPrimaryButton {
            objectName: "pressButton"
            text: root.viewModel.buttonTitle
            onClicked: root.viewModel.press()
        }

        Row {
            spacing: 8

            Repeater {
                model: root.viewModel.tabs

                TaviGlassButton {
                    required property int index
                    required property string modelData

                    objectName: "tab" + index
                    text: modelData
                    isActive: index === root.viewModel.selectedTab
                    onClicked: root.viewModel.selectTab(index)
                }
            }
        }

        TaviGlassButton {
            objectName: "hiddenButton"
            text: "Hidden"
            visible: false
        }
    }
}
