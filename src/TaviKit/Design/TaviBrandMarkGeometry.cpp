/*
 * Draws the maker's mark as three closed polygons whose points live in a viewBoxSize square. Each
 * point is scaled to the target canvas, and each piece is filled twice: first with a diagonal
 * silver base, then with a translucent sheen running the other way. makerMarkImage draws that mark
 * onto a square transparent image for the image provider.
 */
#include "TaviKit/Design/TaviBrandMarkGeometry.h"

#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/Emblems/TaviEmblemRenderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace TaviBrandMarkGeometry {

const QList<QPointF> &topRightPiece()
{
    static const QList<QPointF> piece{{31.95, 3.93}, {46.21, 12.7}, {46.21, 28.72}, {60.73, 37.39},
                                      {49.34, 43.59}, {34.02, 34.57}, {34.07, 18.85}, {20.96, 10.63}};
    return piece;
}

const QList<QPointF> &leftPiece()
{
    static const QList<QPointF> piece{{17.69, 12.39}, {29.83, 19.8}, {29.83, 34.67}, {13.65, 44.25},
                                      {13.71, 59.01}, {1.81, 51.66}, {1.86, 38.05}, {17.69, 28.47}};
    return piece;
}

const QList<QPointF> &bottomRightPiece()
{
    static const QList<QPointF> piece{{31.95, 38.1}, {48.48, 47.98}, {62.19, 40.27}, {62.19, 51.66},
                                      {48.08, 60.07}, {31.9, 50.8}, {16.28, 59.62}, {16.33, 47.27}};
    return piece;
}

const QList<QList<QPointF>> &allPieces()
{
    static const QList<QList<QPointF>> pieces{topRightPiece(), leftPiece(), bottomRightPiece()};
    return pieces;
}

void lumbrelVectorMark(QPainter &painter, const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // The base runs across the whole canvas, not across each piece, so the three pieces share one
    // shading.
    QLinearGradient base(0, 0, w, h);
    base.setColorAt(0, Qt::white);
    base.setColorAt(0.55, TaviColor::srgb(238, 241, 246));
    base.setColorAt(1, TaviColor::srgb(195, 202, 216));
    // The sheen runs bottom-left to top-right and is transparent outside 0.3 to 0.7 of that
    // diagonal, leaving one bright band across the mark.
    QLinearGradient sheen(0, h, w, 0);
    sheen.setColorAt(0.3, TaviColor::white(0));
    sheen.setColorAt(0.5, TaviColor::white(0.55));
    sheen.setColorAt(0.7, TaviColor::white(0));

    // save/restore keeps the antialiasing hint out of the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QList<QPointF> &piece : allPieces()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // Width and height scale separately, so a non-square canvas stretches the mark: on 128 x
        // 64, the point (32, 32) lands at (64, 32).
        path.moveTo(piece.first().x() * w / viewBoxSize, piece.first().y() * h / viewBoxSize);
        for (qsizetype i = 1; i < piece.size(); ++i)
            path.lineTo(piece[i].x() * w / viewBoxSize, piece[i].y() * h / viewBoxSize);
        path.closeSubpath();
        painter.fillPath(path, base);
        painter.fillPath(path, sheen);
    }
    painter.restore();
}

QImage makerMarkImage(int pixels)
{
    // Out-of-range sizes are clamped rather than refused: 0 becomes a 1 x 1 image.
    pixels = std::clamp(pixels, 1, TaviEmblemRenderer::maxPixelSize);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    lumbrelVectorMark(painter, QSizeF(pixels, pixels));
    painter.end();
    return image;
}

} // namespace TaviBrandMarkGeometry
