/*
 * Defines each glass colour token as a function that builds its QColor once, through TaviColor, in
 * a function-local static, then returns a reference to that same object on every call. Two macros
 * stamp out the accessors: one makes white at a given opacity, the other an opaque colour from
 * three channel values.
 */
#include "TaviKit/Design/TaviGlassTokens.h"

#include "TaviKit/Design/TaviColor.h"

// Function-local statics give each token its own thread-safe one-time creation.
#define TAVI_WHITE_TOKEN(name, opacity)                                                           \
    const QColor &name()                                                                          \
    {                                                                                             \
        static const QColor token = TaviColor::white(opacity);                                    \
        return token;                                                                             \
    }
// Same pattern as the white macro, but the colour is built from three channel values instead of an
// opacity.
#define TAVI_SRGB_TOKEN(name, r, g, b)                                                            \
    const QColor &name()                                                                          \
    {                                                                                             \
        static const QColor token = TaviColor::srgb(r, g, b);                                     \
        return token;                                                                             \
    }

namespace TaviGlassTokens {

// The returned references stay valid for the rest of the program, so callers may keep them.
// focusRing and accentCyan are built from the same triple but are separate objects.
TAVI_WHITE_TOKEN(surface1, 0.06)
TAVI_WHITE_TOKEN(surface2, 0.10)
TAVI_WHITE_TOKEN(surface3, 0.16)
TAVI_WHITE_TOKEN(borderSubtle, 0.14)
TAVI_WHITE_TOKEN(borderStrong, 0.28)
TAVI_WHITE_TOKEN(textPrimary, 0.96)
TAVI_WHITE_TOKEN(textSecondary, 0.72)
TAVI_WHITE_TOKEN(textMuted, 0.50)
TAVI_SRGB_TOKEN(success, 62, 230, 168)
TAVI_SRGB_TOKEN(warning, 255, 184, 77)
TAVI_SRGB_TOKEN(danger, 255, 100, 124)
TAVI_SRGB_TOKEN(accentViolet, 169, 139, 255)
TAVI_SRGB_TOKEN(accentCyan, 56, 232, 255)
TAVI_SRGB_TOKEN(focusRing, 56, 232, 255)
TAVI_SRGB_TOKEN(focusHalo, 7, 9, 20)

} // namespace TaviGlassTokens
