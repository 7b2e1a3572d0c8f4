#pragma once

#include "TaviKit/Credits/TaviAppBudgetStatus.h"

#include <QString>

#include <optional>

// What the budget editor holds between renders: open or closed, the two fields as typed, and
// its message. A new editor starts closed with empty fields and no message.
struct TaviBudgetEditorUIState
{
    bool isExpanded = false;
    QString dailyLimitText{};
    QString monthlyLimitText{};
    std::optional<QString> validationError{};
    std::optional<QString> savedNotice{};

    bool operator==(const TaviBudgetEditorUIState &) const = default;

    // The fields from the stored caps (empty for none) and no validation message; the notice
    // and whether the panel is open stay.
    void hydrate(const std::optional<TaviAppBudgetStatus> &budget);
};
