/*
 * Maps symbol names to SVG resource paths and renders them as tinted square images. render checks
 * the name and the resource, rasterises the SVG at the clamped size, then recolours it with the
 * tint.
 */
#include "TaviKit/Design/TaviSymbolImages.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace TaviSymbolImages {

QString resourcePath(const QString &symbol)
{
    // Allows only dot-separated runs of lowercase letters and digits. "checkmark.circle.fill"
    // passes, while "a..b", "../x" or an empty name give an empty path.
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    if (!valid.match(symbol).hasMatch())
        return {};
    return QStringLiteral(":/TaviKit/symbols/") + symbol + QStringLiteral(".svg");
}

bool exists(const QString &symbol)
{
    const QString path = resourcePath(symbol);
    return !path.isEmpty() && QFile::exists(path);
}

QImage render(const QString &symbol, int pixels, const QColor &tint)
{
    if (!exists(symbol))
        return {};
    QSvgRenderer svg(resourcePath(symbol));
    if (!svg.isValid())
        return {};
    // The size is clamped after the lookup, so 0 or a negative size draws 1×1 and 5000 draws
    // 1024×1024.
    pixels = std::clamp(pixels, 1, 1024);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    svg.render(&painter, QRectF(0, 0, pixels, pixels));
    // The artwork is a mask: keep its coverage, take the colour from the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    return image;
}

} // namespace TaviSymbolImages
