/*
 * Builds tinted notice boxes from either a gateway budget warning or a plain error message, taking
 * the symbol and colours from the danger or warning tone.
 */
#include "TaviKit/Design/Credits/TaviCreditsNotice.h"

#include "TaviKit/Design/Credits/TaviCreditsTone.h"

TaviCreditsNotice TaviCreditsNotice::warning(const TaviBudgetWarning &warning)
{
    const bool critical = warning.isCritical();
    const TaviCreditsTone tone = critical ? TaviCreditsTone::danger : TaviCreditsTone::warning;
    return {
        .id = warning.id(),
        .symbol = critical ? QStringLiteral("exclamationmark.octagon.fill") : QStringLiteral("exclamationmark.triangle.fill"),
        .text = warning.message,
        .tint = TaviCreditsTones::color(tone),
        .fill = TaviCreditsTones::color(tone, 0.14),
        .border = TaviCreditsTones::color(tone, 0.32),
    };
}

TaviCreditsNotice TaviCreditsNotice::error(const QString &message)
{
    // The empty id marks the error notice; its symbol takes the warning tone while its fill takes
    // danger.
    return {
        .id = QString(),
        .symbol = QStringLiteral("exclamationmark.triangle.fill"),
        .text = message,
        .tint = TaviCreditsTones::color(TaviCreditsTone::warning),
        .fill = TaviCreditsTones::color(TaviCreditsTone::danger, 0.16),
        .border = QColor(Qt::transparent),
    };
}
