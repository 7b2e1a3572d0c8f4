/*
 * Paints the window ground as a diagonal three-stop linear gradient from the chosen product
 * palette, then lays a white radial glow over it from the top-left corner. The palette name is
 * stored exactly as given and resolved again on every paint, falling back to deepCobalt when
 * unknown. Each size change resizes the backing texture to about an eighth of the item, so paint
 * draws into a small image that the scene graph scales up.
 */
#include "TaviKit/Design/TaviGroundBackground.h"

#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviProductPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>

TaviGroundBackground::TaviGroundBackground(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // paint fills the whole bounding rectangle with the ground gradient first, so the item can
    // declare itself opaque.
    setOpaquePainting(true);
}

void TaviGroundBackground::setProductPalette(const QString &palette)
{
    if (palette == m_palette)
        return;
    // An unknown name is still stored and reported back; it is only warned about here, and paint
    // falls back each time it runs.
    if (!TaviProductPalette::fromRaw(palette))
        qWarning("TaviGroundBackground: unknown palette \"%s\", painting deepCobalt", qPrintable(palette));
    m_palette = palette;
    emit productPaletteChanged();
    update();
}

void TaviGroundBackground::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the current texture size.
    if (newGeometry.size() == oldGeometry.size())
        return;
    // Rounded up and at least 1: a 1000×601 item gets a 125×76 texture, and a zero-sized item
    // still gets 1×1.
    setTextureSize(QSize(std::max(1, qCeil(newGeometry.width() / textureScale)),
                         std::max(1, qCeil(newGeometry.height() / textureScale))));
}

void TaviGroundBackground::paint(QPainter *painter)
{
    const QRectF bounds = boundingRect();
    const auto stops = TaviProductPalette::fromRaw(m_palette).value_or(TaviProductPalette::deepCobalt).groundStops();
    QLinearGradient ground(bounds.topLeft(), bounds.bottomRight());
    ground.setColorAt(0, stops.topLeft);
    ground.setColorAt(0.5, stops.middle);
    ground.setColorAt(1, stops.bottomRight);
    painter->fillRect(bounds, ground);

    // Extended radial gradient: white 0.09 at radius 20, clear at radius 520.
    QRadialGradient glow(bounds.topLeft(), 520, bounds.topLeft(), 20);
    glow.setColorAt(0, TaviColor::white(0.09));
    glow.setColorAt(1, TaviColor::white(0));
    painter->fillRect(bounds, glow);
}
