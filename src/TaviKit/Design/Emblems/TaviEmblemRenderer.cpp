#include "TaviKit/Design/Emblems/TaviEmblemRenderer.h"

#include "TaviKit/Design/Emblems/TaviEmblemArtworkMedia.h"
#include "TaviKit/Design/Emblems/TaviEmblemArtworkProductivity.h"
#include "TaviKit/Design/Emblems/TaviEmblemArtworkSystemNet.h"
#include "TaviKit/Design/Emblems/TaviEmblemTone.h"
#include "TaviKit/Design/Emblems/TaviFlatDraw.h"

#include <QBuffer>
#include <QCache>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace TaviEmblemRenderer {

namespace {

// A film strip with sprocket holes and a play mark.
void drawFlickerly(QPainter &painter, const TaviEmblemTone &tone)
{
    using namespace TaviFlatDraw;
    tone.primary().fill(painter, roundedRect(23, 29, 54, 42, 7));
    for (qreal x : {29.0, 39.5, 50.0, 60.5, 71.0}) {
        tone.cutout(0.8).fill(painter, roundedRect(x - 2.4, 32, 4.8, 4.4, 1.2));
        tone.cutout(0.8).fill(painter, roundedRect(x - 2.4, 63.6, 4.8, 4.4, 1.2));
    }
    tone.onPrimaryAccent().fill(painter, polygon({{45, 42}, {58, 50}, {45, 58}}));
}

struct Cache {
    std::mutex mutex;
    QCache<QString, QImage> images{cacheCapacity};
};

Cache &cache()
{
    static Cache shared;
    return shared;
}

} // namespace

qreal effectivePointSize(qreal pointSize)
{
    if (std::isnan(pointSize))
        return 10;
    return std::max(pointSize, qreal(10));
}

int pixelCount(qreal pointSize, qreal scale)
{
    const qreal k = std::isnan(scale) ? 3 : std::clamp(scale, qreal(1), qreal(3));
    const qreal exact = std::round(effectivePointSize(pointSize) * k); // halves away from zero
    if (!(exact < maxPixelSize))
        return maxPixelSize;
    return std::max(16, int(exact));
}

QString cacheKey(TaviAppIdentity identity, int pixelCount, bool asTemplate)
{
    return identity.rawValue() + u'_' + QString::number(pixelCount) + u'_'
        + (asTemplate ? QStringLiteral("tpl") : QStringLiteral("glass"));
}

QImage render(TaviAppIdentity identity, int pixels)
{
    pixels = std::clamp(pixels, 1, maxPixelSize);
    QImage bitmap(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return bitmap;
    // The bitmap itself is the transparency layer: cut-outs erase only what the
    // emblem drew, and the ground stays transparent.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const qreal s = pixels * 0.88 / 60.0;
    painter.translate(pixels / 2.0, pixels / 2.0);
    painter.scale(s, s);
    painter.translate(-50, -50);
    drawFlatEmblem(identity, painter, TaviEmblemTone::whiteGlass());
    painter.end();
    return bitmap;
}

TaviEmblemImage image(TaviAppIdentity identity, qreal pointSize, qreal scale, bool asTemplate)
{
    const qreal points = std::min(effectivePointSize(pointSize), qreal(maxPixelSize));
    const int pixels = pixelCount(pointSize, scale);
    const QString key = cacheKey(identity, pixels, asTemplate);

    QImage pixelsImage;
    {
        std::lock_guard lock(cache().mutex);
        if (const QImage *hit = cache().images.object(key))
            pixelsImage = *hit;
    }
    if (pixelsImage.isNull()) {
        // Rendered outside the lock: two threads missing the same key both render
        // and the later store wins, which costs time but never correctness.
        pixelsImage = render(identity, pixels);
        std::lock_guard lock(cache().mutex);
        cache().images.insert(key, new QImage(pixelsImage));
    }
    // The same pixels can serve requests of different point sizes (20 pt at 2x and
    // 40 pt at 1x); each caller gets its own size and pixel ratio.
    pixelsImage.setDevicePixelRatio(pixels / points);
    return TaviEmblemImage{pixelsImage, points, asTemplate};
}

QByteArray pngData(TaviAppIdentity identity, int pixelSize)
{
    if (pixelSize < 1)
        return {};
    const QImage bitmap = render(identity, std::min(pixelSize, maxPixelSize));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (bitmap.isNull() || !bitmap.save(&buffer, "PNG"))
        return {};
    return data;
}

bool drawFlatEmblem(TaviAppIdentity identity, QPainter &painter, const TaviEmblemTone &tone)
{
    if (TaviEmblemArtworkProductivity::draw(identity, painter, tone))
        return true;
    if (identity.index() >= 31 && identity.index() <= 48) {
        if (identity == TaviAppIdentity::flickerly)
            drawFlickerly(painter, tone);
        else
            TaviEmblemArtworkMedia::draw(identity, painter, tone);
        return true;
    }
    return TaviEmblemArtworkSystemNet::draw(identity, painter, tone);
}

} // namespace TaviEmblemRenderer
