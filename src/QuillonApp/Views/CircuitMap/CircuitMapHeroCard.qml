import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The connection hero card: the status orb, title, exit-country pill and sub-line, the three
// metric badges, the bootstrap progress while tor starts, and the system-route row with its
// control (a button that switches the system proxy while connected, else the switch of the
// "route on connect" setting).
TaviGlassCard {
    id: card

    required property CircuitMapBackend backend
    required property TorStudioViewModel viewModel
    required property color accent
    readonly property var hero: backend.hero
    readonly property color orbColor: StudioTonePalette.color(hero.orbTone, accent)

    objectName: "connectionHeroCard"
    padding: 18
    cornerRadius: 14

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                objectName: "heroOrb"
                Layout.preferredWidth: 50
                Layout.preferredHeight: 50
                Layout.alignment: Qt.AlignVCenter
                radius: 25
                color: CircuitViewsStyle.alpha(card.orbColor, 0.2)
                border.width: 1.5
                border.color: CircuitViewsStyle.alpha(card.orbColor, 0.65)

                Image {
                    objectName: "heroOrbSymbol"
                    readonly property string symbol: card.hero.orbSymbol
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    sourceSize: Qt.size(22, 22)
                    cache: false
                    source: TaviDesign.symbolSource(symbol, card.orbColor, 22)
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 4

                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true

                    // A long title (an error that quotes tor) wraps over at most three lines and
                    // then ends in an ellipsis, the whole of it in the tooltip; it never pushes
                    // the badges out of the card.
                    TaviCodeSpanText {
                        id: heroTitle
                        objectName: "heroTitle"
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(heroTitleMetrics.advanceWidth) + 1
                        source: card.hero.title
                        color: TaviDesign.textPrimary
                        font.pixelSize: 18
                        font.bold: true
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight

                        TextMetrics {
                            id: heroTitleMetrics
                            font: heroTitle.font
                            text: TaviDesign.codeSpanPlainText(card.hero.title)
                        }
                        HoverHandler { id: heroTitleHover }
                        ToolTip.visible: heroTitle.elided && heroTitleHover.hovered
                        ToolTip.delay: 400
                        ToolTip.text: heroTitleMetrics.text
                        // The tooltip (shared by every control) shows tor's words as written.
                        Component.onCompleted: ToolTip.toolTip.contentItem.textFormat = Text.PlainText
                    }

                    // The exit country; while tor has not confirmed a new choice, the switch.
                    CircuitViewsCapsule {
                        objectName: "heroExitPill"
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 3
                        text: card.hero.pillText
                        font.pixelSize: CircuitViewsStyle.caption
                        font.weight: Font.DemiBold
                        font.italic: card.hero.pillPending
                        horizontalPadding: 9
                        fill: CircuitViewsStyle.alpha(card.accent, card.hero.pillPending ? 0.1 : 0.24)
                        outline: CircuitViewsStyle.alpha(card.accent, 0.55)
                    }

                    Item { Layout.fillWidth: true }
                }

                TaviCodeSpanText {
                    objectName: "heroSubtitle"
                    Layout.fillWidth: true
                    source: card.hero.subtitle
                    color: TaviDesign.textSecondary
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            Row {
                objectName: "heroBadges"
                Layout.alignment: Qt.AlignVCenter
                spacing: 10

                Repeater {
                    model: card.hero.badges.length

                    Rectangle {
                        id: badge
                        required property int index
                        readonly property var badgeData: card.hero.badges[index]
                        objectName: "heroBadge_" + index
                        implicitWidth: badgeColumn.implicitWidth + 20
                        implicitHeight: badgeColumn.implicitHeight + 12
                        width: implicitWidth
                        height: implicitHeight
                        radius: 8
                        color: TaviDesign.surface2

                        Column {
                            id: badgeColumn
                            anchors.centerIn: parent
                            spacing: 2

                            Text {
                                anchors.right: parent.right
                                text: badge.badgeData.title
                                textFormat: Text.PlainText
                                color: TaviDesign.textMuted
                                font.pixelSize: CircuitViewsStyle.caption2
                            }

                            Text {
                                objectName: "heroBadgeValue_" + badge.index
                                anchors.right: parent.right
                                text: badge.badgeData.value
                                textFormat: Text.PlainText
                                color: StudioTonePalette.color(badge.badgeData.valueTone, card.accent)
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                font.family: CircuitViewsStyle.monospace
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "heroProgress"
            Layout.fillWidth: true
            visible: card.hero.showsProgress
            spacing: 6

            CircuitViewsProgressBar {
                objectName: "heroProgressBar"
                Layout.fillWidth: true
                value: card.hero.progressValue
                total: 100
                tint: card.accent
            }

            RowLayout {
                Layout.fillWidth: true

                Text {
                    objectName: "heroProgressSummary"
                    Layout.fillWidth: true
                    text: card.hero.progressSummary
                    textFormat: Text.PlainText
                    color: TaviDesign.textSecondary
                    font.pixelSize: CircuitViewsStyle.caption
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "heroProgressPercent"
                    text: card.hero.progressPercentText
                    textFormat: Text.PlainText
                    color: card.accent
                    font.pixelSize: CircuitViewsStyle.caption
                    font.bold: true
                    font.family: CircuitViewsStyle.monospace
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TaviDesign.borderSubtle
        }

        RowLayout {
            objectName: "heroRouteRow"
            Layout.fillWidth: true
            spacing: 10

            Image {
                objectName: "heroRouteSymbol"
                readonly property string symbol: card.hero.routeSymbol
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                sourceSize: Qt.size(14, 14)
                cache: false
                source: TaviDesign.symbolSource(symbol, StudioTonePalette.color(card.hero.routeSymbolTone, card.accent), 14)
            }

            Text {
                objectName: "heroRouteText"
                Layout.fillWidth: true
                text: card.hero.routeText
                textFormat: Text.PlainText
                color: StudioTonePalette.color(card.hero.routeTextTone, card.accent)
                font.pixelSize: CircuitViewsStyle.caption
                font.weight: card.hero.routeTextEmphasized ? Font.Medium : Font.Normal
                wrapMode: Text.Wrap
            }

            TaviGlassButton {
                objectName: "heroRouteButton"
                visible: card.hero.showsRouteButton
                enabled: card.hero.routeButtonEnabled
                isActive: card.hero.routeButtonHighlighted
                text: card.hero.routeButtonTitle
                font.pixelSize: 12
                topPadding: 4
                bottomPadding: 4
                onClicked: card.backend.pressRouteButton()
            }

            CircuitViewsSwitch {
                objectName: "heroRouteSwitch"
                Accessible.name: card.hero.routeText
                visible: !card.hero.showsRouteButton
                accent: card.accent
                value: card.hero.routeToggleOn
                onRequested: on => card.viewModel.setAutoEnableSystemSOCKS(on)
            }
        }
    }
}
