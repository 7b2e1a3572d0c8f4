#pragma once

#include "TaviKit/Design/Emblems/TaviAppIdentity.h"
#include "TaviKit/Design/Emblems/TaviEmblemImage.h"

#include <QByteArray>
#include <QString>

class QPainter;
struct TaviEmblemTone;

// Turns an identity into its emblem. Every function may be called from any thread;
// rendered images are kept in a shared cache of at most 256 entries.
namespace TaviEmblemRenderer {

// The largest edge, in pixels, that the renderer ever draws.
constexpr int maxPixelSize = 4096;
constexpr int cacheCapacity = 256;

// Pixel count for a request: max(pointSize, 10) (NaN counts as 10) times the scale
// clamped to 1...3 (NaN counts as 3), rounded half away from zero, at least 16 and
// at most maxPixelSize.
int pixelCount(qreal pointSize, qreal scale);
// The point size a request is served at: max(pointSize, 10), NaN counting as 10.
qreal effectivePointSize(qreal pointSize);
// "<raw value>_<pixels>_glass" or "..._tpl".
QString cacheKey(TaviAppIdentity identity, int pixelCount, bool asTemplate);

// The emblem in white glass at `pointSize` points and `scale` pixels per point,
// from the cache when present.
TaviEmblemImage image(TaviAppIdentity identity, qreal pointSize, qreal scale, bool asTemplate);

// The emblem at pixelSize x pixelSize, encoded as PNG, uncached. Sizes above
// maxPixelSize are drawn at maxPixelSize; a size below 1 gives empty data.
QByteArray pngData(TaviAppIdentity identity, int pixelSize);

// Draws `pixels` x `pixels` in white glass: the 100-unit design space mapped so
// that 60 units span 88 % of the edge, centred. No cache, no clamping beyond 1...maxPixelSize.
QImage render(TaviAppIdentity identity, int pixels);

// Draws the identity's artwork in design units into the painter's current
// coordinate system; leaves its transform and clip alone. True for every identity.
bool drawFlatEmblem(TaviAppIdentity identity, QPainter &painter, const TaviEmblemTone &tone);

} // namespace TaviEmblemRenderer
