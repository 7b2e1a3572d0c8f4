import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The Studio window's content: the header with the brand, the version badge, the four tabs
// and the two main buttons; a hairline; the kill-switch banner while one is pending; the
// selected tab's view; and the current toast floating at the bottom. Everything it shows comes
// from the view model (texts and rules through MainStudioViewBackend); every control calls a
// view-model action or writes one of its view-writable properties.
Item {
    id: root

    required property TorStudioViewModel viewModel
    // The product's accent, handed to every tab view.
    property color accent: TaviDesign.accentColor("deepCobalt")

    objectName: "mainTorStudioView"

    // Below this width (the smallest Studio window is 980) the header drops the subtitle, the
    // version badge and New Identity's title (its tooltip keeps it), so that the brand, the
    // four tabs and both buttons fit side by side in either language.
    readonly property bool compactHeader: width < 1080

    MainStudioViewBackend {
        id: backend
        viewModel: root.viewModel
    }

    TaviGroundBackground {
        anchors.fill: parent
        productPalette: "deepCobalt"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header: brand, tabs, actions. The desktop keeps its own title bar above it.
        RowLayout {
            objectName: "headerBar"
            Layout.fillWidth: true
            Layout.minimumHeight: 52
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 14

            RowLayout {
                objectName: "brand"
                spacing: 10
                Layout.fillWidth: true
                Layout.minimumWidth: root.compactHeader ? implicitWidth : 150
                Layout.maximumWidth: implicitWidth

                TaviBrandMark {
                    objectName: "brandMark"
                    size: 24
                    style: "currentApp"
                }

                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true

                    RowLayout {
                        spacing: 8

                        Text {
                            objectName: "productName"
                            text: backend.productName
                            color: TaviDesign.textPrimary
                            font.pixelSize: 16
                            font.bold: true
                        }

                        TaviVersionBadgeButton {
                            objectName: "versionBadgeButton"
                            visible: !root.compactHeader
                            model: backend.versionBadge
                        }
                    }

                    Text {
                        objectName: "subtitle"
                        visible: !root.compactHeader
                        Layout.fillWidth: true
                        text: backend.subtitle
                        color: TaviDesign.textSecondary
                        font.pixelSize: 11
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            Item { Layout.fillWidth: true }

            Row {
                objectName: "tabStrip"
                spacing: 6

                Repeater {
                    model: backend.tabs

                    StudioTabButton {
                        required property var modelData

                        objectName: "tab_" + modelData.tab
                        symbol: modelData.symbol
                        title: modelData.title
                        selected: modelData.selected
                        accent: root.accent
                        onClicked: root.viewModel.selectedTab = modelData.tab
                    }
                }
            }

            Item { Layout.fillWidth: true }

            Row {
                objectName: "actions"
                spacing: 8

                TaviGlassButton {
                    id: newIdentityButton
                    objectName: "newIdentityButton"
                    readonly property string tooltipText: backend.newIdentityTooltip
                    enabled: backend.newIdentityEnabled
                    opacity: !enabled ? 0.45 : (down ? 0.78 : 1)
                    hoverEnabled: true
                    contentItem: StudioSymbolLabel {
                        symbol: backend.newIdentitySymbol
                        text: root.compactHeader ? "" : backend.newIdentityTitle
                        font: newIdentityButton.font
                        symbolSize: 13
                    }
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: tooltipText
                    onClicked: root.viewModel.requestNewIdentity()
                }

                TaviPrimaryButton {
                    id: connectButton
                    objectName: "connectButton"
                    readonly property string tooltipText: backend.mainTooltip
                    hoverEnabled: true
                    contentItem: StudioSymbolLabel {
                        symbol: backend.mainSymbol
                        text: backend.mainTitle
                        font: connectButton.font
                        color: Qt.rgba(0, 0, 0, 0.9)
                        symbolSize: 13
                    }
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: tooltipText
                    // Connects or disconnects by the state at the click.
                    onClicked: root.viewModel.toggleConnection()
                }
            }
        }

        Rectangle {
            objectName: "headerDivider"
            Layout.fillWidth: true
            implicitHeight: 1
            color: TaviDesign.borderSubtle
        }

        Rectangle {
            objectName: "killSwitchBanner"
            visible: root.viewModel.killSwitchAlertBanner !== ""
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 18
            color: Qt.rgba(TaviDesign.danger.r, TaviDesign.danger.g, TaviDesign.danger.b, 0.24)

            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 10

                Image {
                    objectName: "bannerSymbol"
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    cache: false
                    source: TaviDesign.symbolSource(backend.bannerSymbol, TaviDesign.danger, 16)
                }

                Text {
                    objectName: "bannerMessage"
                    Layout.fillWidth: true
                    text: root.viewModel.killSwitchAlertBanner
                    color: "white"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }

                AbstractButton {
                    objectName: "bannerCloseButton"
                    implicitWidth: 18
                    implicitHeight: 18
                    contentItem: Image {
                        cache: false
                        source: TaviDesign.symbolSource(backend.bannerCloseSymbol, TaviDesign.textSecondary, 16)
                    }
                    onClicked: root.viewModel.killSwitchAlertBanner = ""
                }
            }
        }

        // The settings file could not be read and the defaults are in use: shown for as long
        // as that lasts, so it has no close button.
        Rectangle {
            objectName: "settingsWarningBanner"
            visible: root.viewModel.settingsFileWarning !== ""
            Layout.fillWidth: true
            implicitHeight: settingsWarningRow.implicitHeight + 18
            color: Qt.rgba(TaviDesign.warning.r, TaviDesign.warning.g, TaviDesign.warning.b, 0.2)

            RowLayout {
                id: settingsWarningRow
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 10

                Image {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    cache: false
                    source: TaviDesign.symbolSource("exclamationmark.triangle.fill", TaviDesign.warning, 16)
                }

                Text {
                    objectName: "settingsWarningMessage"
                    Layout.fillWidth: true
                    text: root.viewModel.settingsFileWarning
                    color: "white"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
            }
        }

        // The selected tab's view, made anew whenever another tab is selected.
        Loader {
            id: tabContent
            objectName: "tabContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (root.viewModel.selectedTab) {
                case "streamsTraffic": return streamsAndTrafficTab
                case "leakShield": return leakShieldTab
                case "bridgesLogs": return bridgesAndLogsTab
                default: return circuitMapTab
                }
            }
        }
    }

    Component {
        id: circuitMapTab
        CircuitMapView { viewModel: root.viewModel; accent: root.accent }
    }
    Component {
        id: streamsAndTrafficTab
        StreamsAndTrafficView { viewModel: root.viewModel; accent: root.accent }
    }
    Component {
        id: leakShieldTab
        LeakShieldAndProfilesView { viewModel: root.viewModel; accent: root.accent }
    }
    Component {
        id: bridgesAndLogsTab
        BridgesAndLogsView { viewModel: root.viewModel; accent: root.accent }
    }

    // The toast, 22 points above the bottom edge over the tab content; it slides in from the
    // bottom edge and fades in, and leaves the same way.
    Item {
        id: toastLayer
        objectName: "toastLayer"

        readonly property bool shown: root.viewModel.toastMessage !== ""
        // The text on screen: kept while the toast leaves.
        property string message

        Component.onCompleted: message = root.viewModel.toastMessage

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: toast.implicitHeight + 22
        clip: false
        visible: opacity > 0
        opacity: shown ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }

        Connections {
            target: root.viewModel
            function onToastMessageChanged() {
                if (root.viewModel.toastMessage !== "")
                    toastLayer.message = root.viewModel.toastMessage
            }
        }

        TaviToastBanner {
            id: toast
            objectName: "toast"
            anchors.horizontalCenter: parent.horizontalCenter
            width: implicitWidth
            height: implicitHeight
            y: toastLayer.shown ? 0 : toastLayer.height
            message: toastLayer.message
            isError: root.viewModel.toastIsError

            Behavior on y {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
        }
    }
}
