#pragma once

#include <QColor>

// Builders for the design system's fixed sRGB colours. They never follow the
// system's appearance: a colour here is the same on every machine.
namespace TaviColor {

// Red from bits 16-23, green 8-15, blue 0-7, each divided by 255; bits 24-31 are
// ignored. The opacity is taken as given.
QColor fromHex(quint32 hex, double opacity = 1.0);

// sRGB (r, g, b) given as components 0 to 255.
QColor srgb(int r, int g, int b, double opacity = 1.0);

// The standard white at the given opacity.
QColor white(double opacity);

// `over` laid on the opaque `under`, as one opaque colour.
QColor composited(const QColor &over, const QColor &under);

// The contrast ratio of two opaque colours as people read text on a ground (WCAG 2): 1 for the
// same light, 21 for black on white. Opacity is ignored: lay a translucent colour on its ground
// with composited() first.
double contrastRatio(const QColor &a, const QColor &b);

// The label colour for text on `fill` (taken as opaque): the design's dark label (black at 0.9)
// or white, whichever stands out more from it.
QColor readableOn(const QColor &fill);

} // namespace TaviColor
