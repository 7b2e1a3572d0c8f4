/*
 * Fills both fields from the stored caps, with empty text where a cap or the whole budget is
 * missing. Also drops any validation error.
 */
#include "TaviKit/Design/Credits/TaviBudgetEditorUIState.h"

#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"

void TaviBudgetEditorUIState::hydrate(const std::optional<TaviAppBudgetStatus> &budget)
{
    dailyLimitText = TaviCreditsUIFormatter::editableNumberText(budget ? budget->dailyLimitCredits : std::nullopt);
    monthlyLimitText = TaviCreditsUIFormatter::editableNumberText(budget ? budget->monthlyLimitCredits : std::nullopt);
    validationError.reset();
}
