/*
 * Turns an emblem tone's two colours and its white-glass flag into the TaviFlatPaint each shape is
 * drawn with. Every role paint comes from primaryColor or accentColor with its alpha replaced
 * through withAlpha. White glass instead swaps detail paints for cut-outs that erase part of what
 * was already drawn beneath them.
 */
#include "TaviKit/Design/Emblems/TaviEmblemTone.h"

#include <algorithm>

const TaviEmblemTone &TaviEmblemTone::whiteGlass()
{
    static const TaviEmblemTone tone{QColor::fromRgbF(1, 1, 1, 0.98f), QColor::fromRgbF(1, 1, 1, 0.72f), true};
    return tone;
}

TaviEmblemTone TaviEmblemTone::flatLight(const QColor &primary, const QColor &accent)
{
    return TaviEmblemTone{primary, accent, false};
}

QColor TaviEmblemTone::flatCutoutColor()
{
    return QColor::fromRgbF(238 / 255.0f, 241 / 255.0f, 247 / 255.0f, 1.0f);
}

QColor TaviEmblemTone::withAlpha(const QColor &color, qreal alpha)
{
    // An invalid colour is returned unchanged, with no alpha set on it.
    if (!color.isValid())
        return color;
    QColor copy = color;
    // Alpha is clamped to 0..1, so an out-of-range value still gives a well-formed colour.
    copy.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return copy;
}

TaviFlatPaint TaviEmblemTone::primary() const { return TaviFlatPaint::color(primaryColor); }
TaviFlatPaint TaviEmblemTone::accent() const { return TaviFlatPaint::color(accentColor); }
TaviFlatPaint TaviEmblemTone::mid() const { return primaryAlpha(0.46); }
// Both soft and stroke are stronger on white glass (0.16 and 0.42) than on a flat tone (0.11 and
// 0.28).
TaviFlatPaint TaviEmblemTone::soft() const { return primaryAlpha(isWhiteGlass ? 0.16 : 0.11); }
TaviFlatPaint TaviEmblemTone::stroke() const { return primaryAlpha(isWhiteGlass ? 0.42 : 0.28); }

TaviFlatPaint TaviEmblemTone::onPrimaryAccent() const
{
    return isWhiteGlass ? TaviFlatPaint::cutout(0.86) : accent();
}

TaviFlatPaint TaviEmblemTone::cutout(qreal alpha) const
{
    if (isWhiteGlass)
        return TaviFlatPaint::cutout(std::min(std::max(alpha * 1.15, 0.55), 1.0));
    return TaviFlatPaint::color(withAlpha(flatCutoutColor(), alpha));
}

TaviFlatPaint TaviEmblemTone::primaryAlpha(qreal alpha) const
{
    return TaviFlatPaint::color(withAlpha(primaryColor, alpha));
}

TaviFlatPaint TaviEmblemTone::accentAlpha(qreal alpha) const
{
    return TaviFlatPaint::color(withAlpha(accentColor, alpha));
}
