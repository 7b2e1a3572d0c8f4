/*
 * Implements the screen rectangle: the constructor turns negative or NaN sizes into 0, while
 * fromJson sets width and height after construction so stored sizes stay as they are.
 */
#include "TaviKit/Suite/Records/TaviScreenRect.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

TaviScreenRect::TaviScreenRect(double x_, double y_, double width_, double height_)
    : x(x_), y(y_), width(width_ >= 0 ? width_ : 0.0), height(height_ >= 0 ? height_ : 0.0)
{
}

std::optional<QByteArray> TaviScreenRect::toJson() const
{
    TaviJsonObjectWriter w;
    w.number("x", x).number("y", y).number("width", width).number("height", height);
    return w.finish();
}

std::optional<TaviScreenRect> TaviScreenRect::fromJson(const QJsonObject &object)
{
    TaviJsonObjectReader r(object);
    // Sizes pass as 0 and are then assigned the stored values, unclamped.
    TaviScreenRect rect(r.number("x"), r.number("y"), 0, 0);
    rect.width = r.number("width");
    rect.height = r.number("height");
    if (!r.ok())
        return std::nullopt;
    return rect;
}
