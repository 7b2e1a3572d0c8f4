#include "TaviKit/Design/TaviEmblemImageProvider.h"

#include "TaviKit/Design/TaviBrandMarkGeometry.h"
#include "TaviKit/Design/Emblems/TaviEmblemRenderer.h"
#include "TaviKit/Design/TaviSymbolImages.h"

#include <QQmlEngine>

#include <cmath>

namespace {

QString pointsText(qreal points)
{
    // NaN, infinite and sub-1 sizes become 1, and the top end is maxPixelSize. Format 'g' with 6
    // digits writes 24.5 as "24.5" and 32 as "32".
    if (!std::isfinite(points) || points < 1)
        points = 1;
    return QString::number(std::min(points, qreal(TaviEmblemRenderer::maxPixelSize)), 'g', 6);
}

QUrl providerUrl(const QString &path)
{
    return QUrl(QStringLiteral("image://") + QLatin1String(TaviEmblemImageProvider::providerId) + u'/' + path);
}

} // namespace

TaviEmblemImageProvider::TaviEmblemImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void TaviEmblemImageProvider::install(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QLatin1String(providerId)))
        engine->addImageProvider(QLatin1String(providerId), new TaviEmblemImageProvider);
}

QUrl TaviEmblemImageProvider::emblemUrl(TaviAppIdentity identity, qreal points)
{
    return providerUrl(QStringLiteral("app/") + identity.rawValue() + u'/' + pointsText(points));
}

QUrl TaviEmblemImageProvider::makerMarkUrl(qreal points)
{
    return providerUrl(QStringLiteral("mark/") + pointsText(points));
}

QUrl TaviEmblemImageProvider::symbolUrl(const QString &symbol, const QColor &color, qreal points)
{
    // The colour is 8 hex digits, alpha first, zero padded: opaque red is "ffff0000". requestImage
    // parses it back with toUInt in base 16.
    return providerUrl(QStringLiteral("symbol/") + symbol + u'/'
                       + QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0')) + u'/' + pointsText(points));
}

QImage TaviEmblemImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QStringList parts = id.split(u'/');
    bool ok = false;
    // The size is always the last part; an unreadable or non-positive one falls back to 32 points.
    qreal points = parts.isEmpty() ? 0 : parts.constLast().toDouble(&ok);
    if (!ok || !std::isfinite(points) || points <= 0)
        points = 32;
    // A requested width overrides the URL: at 2 pixels per point, a sourceSize width of 64 gives
    // 32 points.
    if (requestedSize.width() > 0)
        points = requestedSize.width() / 2.0;

    QImage image;
    // Each kind needs its exact number of parts. Any other shape, an unknown identity or an
    // unparsable colour leaves the image null, which is logged and returned as is.
    if (parts.size() == 3 && parts[0] == QLatin1String("app")) {
        if (auto identity = TaviAppIdentity::fromRaw(parts[1]))
            image = TaviEmblemRenderer::image(*identity, points, 2, false).image;
    } else if (parts.size() == 2 && parts[0] == QLatin1String("mark")) {
        image = TaviBrandMarkGeometry::makerMarkImage(TaviEmblemRenderer::pixelCount(points, 2));
    } else if (parts.size() == 4 && parts[0] == QLatin1String("symbol")) {
        bool colorOk = false;
        const QRgb rgba = parts[2].toUInt(&colorOk, 16);
        if (colorOk)
            image = TaviSymbolImages::render(parts[1], TaviEmblemRenderer::pixelCount(points, 2),
                                             QColor::fromRgba(rgba));
    }
    if (image.isNull())
        qWarning("tavikit image provider: no image for \"%s\"", qPrintable(id));
    // With a ratio of 1, the reported size is the image's pixel size.
    image.setDevicePixelRatio(1);
    if (size)
        *size = image.size();
    return image;
}
