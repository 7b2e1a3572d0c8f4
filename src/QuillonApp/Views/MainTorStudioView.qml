import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The Studio window's content: the header with the brand, the version badge, the four tabs
// and the two main buttons; a hairline; the banners while they have something to say (the kill
// switch, an exit switch tor did not take, a settings file that could not be read or written);
// the selected tab's view; and the current toast floating at the bottom. Everything it shows comes
// from the view model (texts and rules through MainStudioViewBackend); every control calls a
// view-model action or writes one of its view-writable properties.
Item {
    id: root

    required property TorStudioViewModel viewModel
    // The product's accent, handed to every tab view.
    property color accent: TaviDesign.accentColor("deepCobalt")

    objectName: "mainTorStudioView"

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

        // Header: brand, tabs, actions. The desktop keeps its own title bar above it. The tabs
        // stand between the brand and the actions when all three fit on one row with the whole
        // subtitle, else on a row of their own below; either way switching tabs moves nothing.
        // Where even the brand and the actions do not fit side by side, the header drops first
        // the subtitle, then the version badge, then New Identity's title (its tooltip and its
        // accessible name keep it), so every action stays named.
        Item {
            id: header
            objectName: "headerBar"
            Layout.fillWidth: true
            implicitHeight: tabsInline ? Math.max(52, topRowHeight + 16)
                                       : topRowHeight + 16 + tabStrip.height + 10

            readonly property real spacing: 14
            readonly property real innerWidth: width - 36
            readonly property real nameWidth: productName.implicitWidth
            readonly property real badgeWidth: 8 + versionBadgeButton.implicitWidth
            readonly property real brandFullWidth: 34 + Math.max(nameWidth + badgeWidth, subtitle.implicitWidth)
            readonly property real brandBareWidth: 34 + nameWidth
            readonly property real newIdentityTitleWidth: newIdentityTitleMetrics.advanceWidth + 6
            readonly property real actionsFullWidth: newIdentityIconWidth + newIdentityTitleWidth + 8
                                                     + connectButton.implicitWidth
            readonly property real newIdentityIconWidth: newIdentityButton.leftPadding + newIdentityButton.rightPadding + 13

            // 0: everything; 1: no subtitle; 2: no badge either; 3: New Identity by its symbol.
            readonly property int dropLevel: {
                const room = innerWidth - spacing
                if (brandFullWidth + actionsFullWidth <= room)
                    return 0
                if (34 + nameWidth + badgeWidth + actionsFullWidth <= room)
                    return 1
                if (brandBareWidth + actionsFullWidth <= room)
                    return 2
                return 3
            }
            readonly property bool tabsInline: dropLevel === 0
                                               && brandFullWidth + tabStrip.width + actionsFullWidth + 2 * spacing <= innerWidth
            readonly property real topRowHeight: Math.max(brand.implicitHeight, actions.implicitHeight,
                                                          tabsInline ? tabStrip.height : 0)

            TextMetrics {
                id: newIdentityTitleMetrics
                font: newIdentityButton.font
                text: backend.header.newIdentityTitle
            }

            RowLayout {
                id: brand
                objectName: "brand"
                x: 18
                y: 8 + (header.topRowHeight - height) / 2
                spacing: 10

                TaviBrandMark {
                    objectName: "brandMark"
                    size: 24
                    style: "currentApp"
                }

                ColumnLayout {
                    spacing: 1

                    RowLayout {
                        spacing: 8

                        Text {
                            id: productName
                            objectName: "productName"
                            text: backend.header.productName
                            color: TaviDesign.textPrimary
                            font.pixelSize: 16
                            font.bold: true
                        }

                        TaviVersionBadgeButton {
                            id: versionBadgeButton
                            objectName: "versionBadgeButton"
                            visible: header.dropLevel < 2
                            model: backend.versionBadge
                        }
                    }

                    Text {
                        id: subtitle
                        objectName: "subtitle"
                        visible: header.dropLevel < 1
                        text: backend.header.subtitle
                        color: TaviDesign.textSecondary
                        font.pixelSize: 11
                        maximumLineCount: 1
                    }
                }
            }

            Row {
                id: tabStrip
                objectName: "tabStrip"
                spacing: 6
                // Inline: centred between the brand and the actions; else centred on its row.
                x: header.tabsInline
                   ? Math.round(brand.x + brand.width + (actions.x - brand.x - brand.width - width) / 2)
                   : Math.round((header.width - width) / 2)
                y: header.tabsInline ? 8 + (header.topRowHeight - height) / 2 : 8 + header.topRowHeight + 6

                Repeater {
                    model: backend.tabs

                    StudioTabButton {
                        required property mainStudioTab modelData

                        objectName: "tab_" + modelData.tab
                        symbol: modelData.symbol
                        title: modelData.title
                        selected: modelData.selected
                        accent: root.accent
                        onClicked: root.viewModel.selectedTab = modelData.tab
                    }
                }
            }

            Row {
                id: actions
                objectName: "actions"
                x: header.width - 18 - width
                y: 8 + (header.topRowHeight - height) / 2
                spacing: 8

                TaviGlassButton {
                    id: newIdentityButton
                    objectName: "newIdentityButton"
                    readonly property string tooltipText: backend.header.newIdentityTooltip
                    readonly property bool titleShown: header.dropLevel < 3
                    // Read by screen readers, also while the label shows the symbol alone.
                    text: backend.header.newIdentityTitle
                    Accessible.name: backend.header.newIdentityTitle
                    Accessible.description: tooltipText
                    enabled: backend.header.newIdentityEnabled
                    opacity: !enabled ? 0.45 : (down ? 0.78 : 1)
                    hoverEnabled: true
                    contentItem: StudioSymbolLabel {
                        symbol: backend.header.newIdentitySymbol
                        text: newIdentityButton.titleShown ? backend.header.newIdentityTitle : ""
                        font: newIdentityButton.font
                        symbolSize: 13
                    }
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: titleShown ? tooltipText : backend.header.newIdentityTitle + " — " + tooltipText
                    onClicked: root.viewModel.requestNewIdentity()
                }

                TaviPrimaryButton {
                    id: connectButton
                    objectName: "connectButton"
                    readonly property string tooltipText: backend.header.mainTooltip
                    text: backend.header.mainTitle
                    Accessible.name: backend.header.mainTitle
                    Accessible.description: tooltipText
                    hoverEnabled: true
                    contentItem: StudioSymbolLabel {
                        symbol: backend.header.mainSymbol
                        text: backend.header.mainTitle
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

        StudioBanner {
            objectName: "killSwitchBanner"
            Layout.fillWidth: true
            message: root.viewModel.killSwitchAlertBanner
            symbol: backend.bannerSymbol
            tint: TaviDesign.danger
            tintOpacity: 0.24
            messageName: "bannerMessage"
            closeName: "bannerCloseButton"
            closeTitle: backend.header.bannerCloseTitle
            closeSymbol: backend.bannerCloseSymbol
            onCloseRequested: root.viewModel.killSwitchAlertBanner = ""
        }

        // An exit switch tor did not take: says which exit is still in use, until dismissed.
        StudioBanner {
            objectName: "exitSwitchFailureBanner"
            Layout.fillWidth: true
            message: root.viewModel.exitSwitchFailure
            messageName: "exitSwitchFailureMessage"
            closeName: "exitSwitchFailureCloseButton"
            closeTitle: backend.header.bannerCloseTitle
            closeSymbol: backend.bannerCloseSymbol
            onCloseRequested: root.viewModel.exitSwitchFailure = ""
        }

        // The settings file could not be read (the defaults are in use) or written (the last
        // changes hold for this run only): shown for as long as that lasts, so it has no close
        // button.
        StudioBanner {
            objectName: "settingsWarningBanner"
            Layout.fillWidth: true
            message: root.viewModel.settingsFileWarning
            messageName: "settingsWarningMessage"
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
