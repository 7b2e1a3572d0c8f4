#pragma once

#include <QColor>

// The colour roles of the suite widgets. Every widget colour comes from one
// role through color(): the glass tokens, the suite's fixed sRGB tints and the
// text colours. The host's accent is not a role; a presenter takes it as a
// colour.
enum class TaviSuiteTone {
    success,       // TaviGlassTokens::success
    warning,       // TaviGlassTokens::warning
    danger,        // TaviGlassTokens::danger
    violet,        // sRGB (169, 139, 255)
    cyan,          // sRGB (56, 232, 255)
    teal,          // sRGB (71, 230, 193)
    rose,          // sRGB (255, 107, 129)
    textPrimary,   // white 0.96
    textSecondary, // white 0.72
    textMuted,     // white 0.50
    surface1,      // white 0.06
    surface2,      // white 0.10
    surface3,      // white 0.16
    borderSubtle,  // white 0.14
};

namespace TaviSuiteTones {

QColor color(TaviSuiteTone tone);
// `color` with its opacity multiplied by `opacity`.
QColor faded(const QColor &color, double opacity);
inline QColor faded(TaviSuiteTone tone, double opacity) { return faded(color(tone), opacity); }

} // namespace TaviSuiteTones
