/*
 * Builds fixed sRGB colours and picks a label colour by WCAG 2 contrast. Each channel is
 * linearised, the channels are weighted into a luminance, and two luminances are compared as a
 * ratio. readableOn composites its translucent dark label over the fill before comparing.
 */
#include "TaviKit/Design/TaviColor.h"

#include <algorithm>
#include <cmath>

namespace TaviColor {

QColor fromHex(quint32 hex, double opacity)
{
    // Example: 0x3366CC gives (51, 102, 204).
    return srgb(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF), opacity);
}

QColor srgb(int r, int g, int b, double opacity)
{
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(opacity));
}

QColor white(double opacity)
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, float(opacity));
}

QColor composited(const QColor &over, const QColor &under)
{
    const double a = over.alphaF();
    // The result is opaque; the under colour's alpha is ignored.
    const auto mix = [a](double top, double bottom) { return float(top * a + bottom * (1 - a)); };
    return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                            mix(over.blueF(), under.blueF()));
}

namespace {

double channelLuminance(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &c)
{
    return 0.2126 * channelLuminance(c.redF()) + 0.7152 * channelLuminance(c.greenF())
           + 0.0722 * channelLuminance(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Black on white: (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &fill)
{
    const QColor ground = fill.toRgb();
    const QColor dark = QColor::fromRgbF(0, 0, 0, 0.9f);
    const QColor light = Qt::white;
    // A tie goes to the dark label. The dark colour is returned still translucent; only the
    // comparison uses its composited form.
    return contrastRatio(composited(dark, ground), ground) >= contrastRatio(light, ground) ? dark : light;
}

} // namespace TaviColor
