/*
 * Builds one spend row for a budget period. Without a positive cap it shows only the amount spent
 * and "No cap". With a cap it shows spent and limit, a rounded percentage, a bar length clamped to
 * 0–1 and a tint chosen by how close the spending is to the cap.
 */
#include "TaviKit/Design/Credits/TaviBudgetSpendRow.h"

#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"
#include "TaviKit/Localization/TaviText.h"

#include <algorithm>
#include <cmath>
#include <limits>

TaviBudgetSpendRow TaviBudgetSpendRow::present(const Input &input, TaviLanguage language)
{
    // A cap of 0 counts as no cap, the same as a missing one.
    const bool hasCap = input.limit && *input.limit > 0;
    const double ratio = input.ratio.value_or(0);
    const QString unit = taviText(QStringLiteral("cr"), QStringLiteral("kr"), language);
    const QString spent = TaviCreditsUIFormatter::formatCredits(input.spent, language);
    TaviBudgetSpendRow row{.label = input.label, .hasCap = hasCap};
    if (!hasCap) {
        row.valueText = spent + QLatin1Char(' ') + unit + QStringLiteral(" \u00B7 ")
                        + taviText(QStringLiteral("No cap"), QStringLiteral("Limitsiz"), language);
        return row;
    }
    row.valueText = spent + QStringLiteral(" / ") + TaviCreditsUIFormatter::formatCredits(*input.limit, language)
                    + QLatin1Char(' ') + unit + QStringLiteral(" (") + QString::number(percentage(ratio))
                    + QStringLiteral("%)");
    // For example, a ratio of 1.4 draws a full bar, and NaN draws an empty one.
    row.barRatio = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
    row.barTint = TaviCreditsTones::color(barTone(ratio, input.exceeded));
    return row;
}

qint64 TaviBudgetSpendRow::percentage(double ratio)
{
    if (std::isnan(ratio))
        return 0;
    // For example, 0.456 becomes 46. A ratio of 12.3 gives 1230, which is capped to 999.
    const double percent = std::round(ratio * 100);
    if (percent >= 999)
        return 999;
    // The lowest double that still fits; everything below saturates there.
    constexpr double lowest = -9223372036854774784.0;
    if (percent <= lowest)
        return std::numeric_limits<qint64>::min();
    return qint64(percent);
}

TaviCreditsTone TaviBudgetSpendRow::barTone(double ratio, bool exceeded)
{
    // At or above 1, or when marked as exceeded, the tint is danger. From 0.8 up it is warning, so
    // 0.8 warns and 0.79 stays success.
    if (exceeded || ratio >= 1)
        return TaviCreditsTone::danger;
    if (ratio >= 0.8)
        return TaviCreditsTone::warning;
    return TaviCreditsTone::success;
}
