/*
 * Maps each suite colour role to a QColor and derives faded variants of those colours. color()
 * takes the status, text, surface and border roles from the glass tokens and builds the four tints
 * from fixed sRGB triples.
 */
#include "TaviKit/Design/Suite/TaviSuiteTone.h"

#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviGlassTokens.h"

namespace TaviSuiteTones {

QColor color(TaviSuiteTone tone)
{
    switch (tone) {
    case TaviSuiteTone::success:
        return TaviGlassTokens::success();
    case TaviSuiteTone::warning:
        return TaviGlassTokens::warning();
    case TaviSuiteTone::danger:
        return TaviGlassTokens::danger();
    case TaviSuiteTone::violet:
        return TaviColor::srgb(169, 139, 255);
    case TaviSuiteTone::cyan:
        return TaviColor::srgb(56, 232, 255);
    case TaviSuiteTone::teal:
        return TaviColor::srgb(71, 230, 193);
    case TaviSuiteTone::rose:
        return TaviColor::srgb(255, 107, 129);
    case TaviSuiteTone::textPrimary:
        return TaviGlassTokens::textPrimary();
    case TaviSuiteTone::textSecondary:
        return TaviGlassTokens::textSecondary();
    case TaviSuiteTone::textMuted:
        return TaviGlassTokens::textMuted();
    case TaviSuiteTone::surface1:
        return TaviGlassTokens::surface1();
    case TaviSuiteTone::surface2:
        return TaviGlassTokens::surface2();
    case TaviSuiteTone::surface3:
        return TaviGlassTokens::surface3();
    case TaviSuiteTone::borderSubtle:
        return TaviGlassTokens::borderSubtle();
    }
    // Reached only for a value outside the enumerators; it falls back to the primary text colour.
    return TaviGlassTokens::textPrimary();
}

QColor faded(const QColor &color, double opacity)
{
    QColor out = color;
    // The existing alpha is multiplied, not replaced: a colour at alpha 0.5 faded by 0.4 ends at
    // 0.2.
    out.setAlphaF(color.alphaF() * opacity);
    return out;
}

} // namespace TaviSuiteTones
