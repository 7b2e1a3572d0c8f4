#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QRectF>

#include <optional>

// A window frame in screen coordinates, in points.
struct TaviScreenRect
{
    // Negative (or NaN) sizes become 0; the origin is kept as given. Decoded
    // values are taken as stored.
    TaviScreenRect(double x, double y, double width, double height);

    double x;
    double y;
    double width;
    double height;

    bool operator==(const TaviScreenRect &other) const = default;

    QRectF toRectF() const { return QRectF(x, y, width, height); }

    std::optional<QByteArray> toJson() const;
    static std::optional<TaviScreenRect> fromJson(const QJsonObject &object);
};
