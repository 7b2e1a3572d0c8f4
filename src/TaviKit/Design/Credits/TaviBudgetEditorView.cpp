/*
 * Maps the editor state and the store's budget status to what is shown. It is a pure function of
 * its input and the language.
 */
#include "TaviKit/Design/Credits/TaviBudgetEditorView.h"

#include "TaviKit/Design/Credits/TaviCreditsTone.h"
#include "TaviKit/Localization/TaviText.h"

TaviBudgetEditorView TaviBudgetEditorView::present(const Input &input, TaviLanguage language)
{
    const auto t = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    const TaviBudgetEditorUIState &state = input.state;
    // Save and Clear are disabled while a save is running. Clear appears only when the stored
    // budget has at least one limit.
    TaviBudgetEditorView view{
        .title = t("App Spending Caps", "Uygulama Harcama Limitleri"),
        .hint = state.isExpanded ? t("Hide", "Gizle") : t("Edit", "Düzenle"),
        .chevron = state.isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
        .expanded = state.isExpanded,
        .dailyLabel = t("Daily Cap (cr)", "Günlük Limit (kr)"),
        .monthlyLabel = t("Monthly Cap (cr)", "Aylık Limit (kr)"),
        .placeholder = t("Unlimited", "Limitsiz"),
        .dailyText = state.dailyLimitText,
        .monthlyText = state.monthlyLimitText,
        .saveText = t("Save Caps", "Limitleri Kaydet"),
        .saveEnabled = !input.isSavingBudget,
        .saving = input.isSavingBudget,
        .showClear = input.budget && input.budget->hasAnyLimit(),
        .clearText = t("Clear", "Kaldır"),
        .clearEnabled = !input.isSavingBudget,
    };
    // A validation error wins over the saved notice. With neither, the message stays empty and its
    // color stays default.
    if (state.validationError) {
        view.message = *state.validationError;
        view.messageColor = TaviCreditsTones::color(TaviCreditsTone::danger);
    } else if (state.savedNotice) {
        view.message = *state.savedNotice;
        view.messageColor = TaviCreditsTones::color(TaviCreditsTone::success);
    }
    return view;
}
