/*
 * Draws the application icon in one pass onto a transparent premultiplied image: a rounded tile
 * filled with a diagonal three-stop gradient, a faint white hairline from 48 pixels up, then the
 * Quillon emblem from TaviEmblemRenderer centred on top. Every measure scales with the pixel size.
 */
#include "Tools/QuillonIconRenderer/QuillonAppIcon.h"

#include "TaviKit/Design/Emblems/TaviAppIdentity.h"
#include "TaviKit/Design/Emblems/TaviEmblemRenderer.h"
#include "TaviKit/Design/TaviProductPalette.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace QuillonAppIcon {

QImage render(int pixels)
{
    // A zero or negative size still gives a 1 x 1 image, and the renderer's own limit is never
    // passed.
    pixels = std::clamp(pixels, 1, TaviEmblemRenderer::maxPixelSize);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Small icons use more of their square, so the emblem keeps a few pixels to draw with.
    const qreal margin = pixels * (pixels <= 32 ? 0.02 : 0.06);
    const QRectF tile(margin, margin, pixels - 2 * margin, pixels - 2 * margin);
    const qreal radius = tile.width() * 0.22;
    const TaviProductPalette::GroundStops stops = TaviProductPalette(TaviProductPalette::deepCobalt).groundStops();
    QLinearGradient ground(tile.topLeft(), tile.bottomRight());
    ground.setColorAt(0, stops.topLeft);
    ground.setColorAt(0.5, stops.middle);
    ground.setColorAt(1, stops.bottomRight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(tile, radius, radius);
    // The glass cards' hairline, from 48 pixels up.
    if (pixels >= 48) {
        // One pixel wide at 256, inset by half its width so the stroke's outer edge lies on the
        // tile's edge.
        const qreal line = pixels / 256.0;
        painter.setPen(QPen(QColor(255, 255, 255, 46), line));
        painter.setBrush(Qt::NoBrush);
        const QRectF inner = tile.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.drawRoundedRect(inner, radius - line / 2, radius - line / 2);
    }

    // The emblem spans 90 % of the tile and is centred on the whole image: at 256 pixels it is 203
    // wide at offset 26.5.
    const int emblemPixels = std::max(1, qRound(tile.width() * 0.9));
    const QImage emblem = TaviEmblemRenderer::render(TaviAppIdentity::quillon, emblemPixels);
    const qreal offset = (pixels - emblemPixels) / 2.0;
    painter.drawImage(QPointF(offset, offset), emblem);
    // The painter is ended before the image it paints on is returned.
    painter.end();
    return image;
}

} // namespace QuillonAppIcon
