#include "TaviKit/Design/TaviColor.h"

namespace TaviColor {

QColor fromHex(quint32 hex, double opacity)
{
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

} // namespace TaviColor
