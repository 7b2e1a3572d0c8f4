/*
 * Builds a chip whose fill is the tint with its own alpha scaled by fillOpacity.
 */
#include "TaviKit/Design/AI/TaviAIModelChip.h"

TaviAIModelChip TaviAIModelChip::make(const QString &text, const QColor &tint, double fillOpacity)
{
    QColor fill = tint;
    fill.setAlphaF(static_cast<float>(tint.alphaF() * fillOpacity));
    return {text, tint, fill};
}
