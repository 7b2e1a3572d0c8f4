import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// Sets or removes the current app's daily and monthly spending caps.
Column {
    id: block

    required property TaviBudgetEditorPresenter presenter
    readonly property budgetEditorView view: presenter.view

    spacing: 8

    TaviCreditsDisclosureRow {
        objectName: "editorHeader"
        width: block.width
        chevron: block.view.chevron
        text: block.view.title
        textSize: 11.5
        textWeight: Font.DemiBold
        textColor: TaviDesign.textPrimary
        hint: block.view.hint
        onClicked: block.presenter.toggleExpanded()
    }

    TaviGlassCard {
        objectName: "editorPanel"
        width: block.width
        visible: block.view.expanded
        padding: 10
        cornerRadius: 10

        Column {
            spacing: 8

            Row {
                id: fields
                spacing: 8
                width: block.width - 20

                TaviCreditsCapField {
                    objectName: "dailyCap"
                    fieldName: "dailyField"
                    width: (fields.width - fields.spacing) / 2
                    label: block.view.dailyLabel
                    text: block.view.dailyText
                    placeholder: block.view.placeholder
                    onEdited: text => block.presenter.setDailyLimitText(text)
                }

                TaviCreditsCapField {
                    objectName: "monthlyCap"
                    fieldName: "monthlyField"
                    width: (fields.width - fields.spacing) / 2
                    label: block.view.monthlyLabel
                    text: block.view.monthlyText
                    placeholder: block.view.placeholder
                    onEdited: text => block.presenter.setMonthlyLimitText(text)
                }
            }

            Text {
                objectName: "editorMessage"
                width: fields.width
                visible: block.view.message.length > 0
                text: block.view.message
                horizontalAlignment: Text.AlignLeft
                color: block.view.messageColor
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }

            Row {
                anchors.left: parent.left
                spacing: 8

                TaviCreditsPrimaryLabelButton {
                    objectName: "saveCapsButton"
                    text: block.view.saveText
                    enabled: block.view.saveEnabled
                    busy: block.view.saving
                    onClicked: block.presenter.saveCaps()
                }

                TaviGlassButton {
                    objectName: "clearCapsButton"
                    visible: block.view.showClear
                    enabled: block.view.clearEnabled
                    opacity: enabled ? 1 : 0.5
                    text: block.view.clearText
                    onClicked: block.presenter.clearCaps()
                }
            }
        }
    }
}
