import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// One relay of the drawn circuit (guard, middle or exit): the role in the slot's badge colour,
// the relay's nickname, its short fingerprint and the country it stands in; "Awaiting circuit"
// and a dash while the slot holds no hop. The exit slot also shows the flag of the exit
// country chosen in the settings; while tor has not confirmed that choice, faded behind the
// switching symbol, with the switch's text as its tooltip.
Rectangle {
    id: card

    // {roleLabel, lit, name, fingerprintLine, showsHopCountry, hopCountryCode, hopCountryFlag,
    // chosenExitFlag, chosenExitPendingText}
    required property var relay
    required property int slot
    required property color badgeColor
    readonly property bool lit: relay.lit

    objectName: "hopCard_" + slot
    implicitHeight: content.implicitHeight + 24
    radius: 11
    color: lit ? CircuitViewsStyle.alpha(badgeColor, 0.11) : TaviDesign.surface1
    border.width: 1
    border.color: lit ? CircuitViewsStyle.alpha(badgeColor, 0.45) : TaviDesign.borderSubtle

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Rectangle {
                Layout.preferredWidth: 8
                Layout.preferredHeight: 8
                radius: 4
                color: card.lit ? card.badgeColor : CircuitViewsStyle.alpha(TaviDesign.textMuted, 0.4)
            }

            Text {
                objectName: "hopRole_" + card.slot
                Layout.fillWidth: true
                text: card.relay.roleLabel
                textFormat: Text.PlainText
                color: card.lit ? card.badgeColor : TaviDesign.textMuted
                font.pixelSize: CircuitViewsStyle.caption
                font.bold: true
                elide: Text.ElideRight
            }

            Row {
                id: chosenExit
                objectName: "chosenExit"
                readonly property bool pending: card.relay.chosenExitPendingText !== ""
                visible: card.relay.chosenExitFlag !== ""
                spacing: 3
                Accessible.role: Accessible.StaticText
                Accessible.name: pending ? card.relay.chosenExitPendingText : chosenExitFlag.text

                Image {
                    objectName: "chosenExitPendingSymbol_" + card.slot
                    visible: chosenExit.pending
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    sourceSize: Qt.size(11, 11)
                    cache: false
                    source: TaviDesign.symbolSource("arrow.triangle.2.circlepath", TaviDesign.textSecondary, 11)
                }

                Text {
                    id: chosenExitFlag
                    objectName: "chosenExitFlag"
                    text: card.relay.chosenExitFlag
                    textFormat: Text.PlainText
                    font.pixelSize: CircuitViewsStyle.caption
                    opacity: chosenExit.pending ? 0.5 : 1
                }

                HoverHandler { id: chosenExitHover }
                ToolTip.visible: chosenExit.pending && chosenExitHover.hovered
                ToolTip.delay: 400
                ToolTip.text: card.relay.chosenExitPendingText
            }
        }

        Text {
            objectName: "hopName_" + card.slot
            Layout.fillWidth: true
            text: card.relay.name
            textFormat: Text.PlainText
            color: card.lit ? TaviDesign.textPrimary : TaviDesign.textMuted
            font.pixelSize: 13
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                objectName: "hopFingerprint_" + card.slot
                Layout.fillWidth: true
                text: card.relay.fingerprintLine
                textFormat: Text.PlainText
                color: TaviDesign.textSecondary
                font.pixelSize: 11
                font.family: CircuitViewsStyle.monospace
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            // The relay's own country: flag and code ("??" when tor cannot place it).
            Text {
                objectName: "hopFlag_" + card.slot
                visible: card.relay.showsHopCountry
                text: card.relay.hopCountryFlag
                textFormat: Text.PlainText
                font.pixelSize: CircuitViewsStyle.caption
            }

            Text {
                objectName: "hopCountry_" + card.slot
                visible: card.relay.showsHopCountry
                text: card.relay.hopCountryCode
                textFormat: Text.PlainText
                color: TaviDesign.textSecondary
                font.pixelSize: 11
                font.bold: true
                font.family: CircuitViewsStyle.monospace
            }
        }
    }
}
