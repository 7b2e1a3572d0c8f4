#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;

// The maker's own mark: three eight-point pieces in a 64 x 64 box (y down),
// shaded silver with a diagonal sheen.
namespace TaviBrandMarkGeometry {

constexpr qreal viewBoxSize = 64;

const QList<QPointF> &topRightPiece();
const QList<QPointF> &leftPiece();
const QList<QPointF> &bottomRightPiece();
// top-right, left, bottom-right
const QList<QList<QPointF>> &allPieces();

// Draws the mark stretched over a canvas of `size` at the painter's origin.
void lumbrelVectorMark(QPainter &painter, const QSizeF &size);

// The mark on a transparent pixels x pixels image (1...4096).
QImage makerMarkImage(int pixels);

} // namespace TaviBrandMarkGeometry
