/*
 * Maps each credits tone to a glass design token colour scaled by an opacity, and maps each health
 * status onto a tone.
 */
#include "TaviKit/Design/Credits/TaviCreditsTone.h"

#include "TaviKit/Design/TaviGlassTokens.h"

namespace TaviCreditsTones {

QColor color(TaviCreditsTone tone, double opacity)
{
    QColor base;
    switch (tone) {
    case TaviCreditsTone::primary: base = TaviGlassTokens::textPrimary(); break;
    case TaviCreditsTone::secondary: base = TaviGlassTokens::textSecondary(); break;
    case TaviCreditsTone::muted: base = TaviGlassTokens::textMuted(); break;
    case TaviCreditsTone::subtle: base = TaviGlassTokens::borderSubtle(); break;
    case TaviCreditsTone::success: base = TaviGlassTokens::success(); break;
    case TaviCreditsTone::warning: base = TaviGlassTokens::warning(); break;
    case TaviCreditsTone::danger: base = TaviGlassTokens::danger(); break;
    }
    // Opacity multiplies the token's own alpha: a token at alpha 0.8 with opacity 0.5 ends at 0.4,
    // and an opacity of 1 keeps the token's alpha.
    base.setAlphaF(float(base.alphaF() * opacity));
    return base;
}

TaviCreditsTone health(TaviCreditsHealthStatus status)
{
    switch (status) {
    case TaviCreditsHealthStatus::disconnected: return TaviCreditsTone::muted;
    case TaviCreditsHealthStatus::healthy: return TaviCreditsTone::success;
    case TaviCreditsHealthStatus::warning: return TaviCreditsTone::warning;
    case TaviCreditsHealthStatus::critical: return TaviCreditsTone::danger;
    }
    // A status value outside the four named cases falls back to muted.
    return TaviCreditsTone::muted;
}

} // namespace TaviCreditsTones
