/*
 * Builds the model list section from its input. The title counts every row, but only rows matching
 * the chosen category and search query reach the list. Each row is marked selected when it matches
 * the configured model.
 */
#include "TaviKit/Design/AI/TaviAIModelListView.h"

#include "TaviKit/Design/AI/TaviAIModelSelection.h"
#include "TaviKit/Localization/TaviText.h"

TaviAIModelListView TaviAIModelListView::present(const Input &input)
{
    const TaviLanguage language = input.language;
    const QString count = QString::number(input.rows.size());
    TaviAIModelListView view{
        .title = taviText(QStringLiteral("Browse & search all models (") + count + QStringLiteral(" models)"),
                          QStringLiteral("Tüm modelleri gör ve ara (") + count + QStringLiteral(" model)"), language),
        .expanded = input.expanded,
        .searchPlaceholder = taviText(QStringLiteral("Search models (ChatGPT, Claude, Gemini, free…)"),
                                      QStringLiteral("Model ara (ChatGPT, Claude, Gemini, ücretsiz…)"), language),
        .searchQuery = input.searchQuery,
        .showClearSearch = !input.searchQuery.isEmpty(),
        .clearSearchText = taviText(QStringLiteral("Clear search"), QStringLiteral("Aramayı temizle"), language),
        .emptyText = taviText(QStringLiteral("No models match this filter."),
                              QStringLiteral("Bu filtreyle eşleşen model bulunamadı."), language),
    };
    // Chips follow allCases order, and exactly one is selected: the one equal to the input
    // category.
    for (const TaviAIModelFilterCategory category : TaviAIModelFilterCategory::allCases())
        view.categories << TaviAICategoryChipView{category.rawValue(), category.title(language),
                                                  category == input.category};
    // When collapsed, the chips and texts are still filled, but no row is presented, so rows stays
    // empty.
    if (!input.expanded)
        return view;
    for (const TaviUnifiedModelRowItem &row : input.rows) {
        // The title counts all rows, so "Browse & search all models (12 models)" can sit above
        // three filtered rows.
        if (row.matches(input.category, input.searchQuery))
            view.rows << TaviAIModelRowView::present(
                row, TaviAIModelSelection::isRowSelected(row, input.configuredModel), language, input.accent);
    }
    return view;
}
