/*
 * Applies a TaviFlatPaint to a painter. Colour paints blend normally. Cut-outs use destination-out
 * with a black brush whose alpha is the strength, so they remove that fraction of whatever the
 * painter's target already holds under the path.
 */
#include "TaviKit/Design/Emblems/TaviFlatPaint.h"

#include <QPainter>
#include <QPainterPath>

QColor TaviFlatPaint::brushColor() const
{
    if (m_kind == Kind::color)
        return m_color;
    // In destination-out only the brush alpha counts, and the strength is clamped, so 1.3 erases
    // fully, just as 1 does.
    return QColor::fromRgbF(0, 0, 0, float(qBound(0.0, m_strength, 1.0)));
}

void TaviFlatPaint::prepare(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(m_kind == Kind::cutout ? QPainter::CompositionMode_DestinationOut
                                                      : QPainter::CompositionMode_SourceOver);
}

void TaviFlatPaint::fill(QPainter &painter, const QPainterPath &path) const
{
    painter.save();
    prepare(painter);
    QPainterPath winding = path;
    // A winding fill fills overlapping subpaths of one shape completely instead of leaving
    // odd-even holes.
    winding.setFillRule(Qt::WindingFill);
    painter.fillPath(winding, brushColor());
    painter.restore();
}

void TaviFlatPaint::stroke(QPainter &painter, const QPainterPath &path, qreal lineWidth) const
{
    painter.save();
    prepare(painter);
    painter.strokePath(path, QPen(brushColor(), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}
