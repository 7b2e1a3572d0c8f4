#pragma once

#include <QPainterPath>

class QPainter;
struct TaviEmblemTone;

// Shapes shared by several emblems, and small path builders, all in the 100-unit
// design space (origin top-left, y down). The painter already carries the mapping.
namespace TaviFlatDraw {

// A screen on a foot.
void displayFrame(QPainter &painter, const TaviEmblemTone &tone);
// A sheet with a folded top-right corner.
void foldedSheet(QPainter &painter, const TaviEmblemTone &tone);
// A shield split down the middle: a solid and a half-strength half.
void splitShield(QPainter &painter, const TaviEmblemTone &tone);

QPainterPath ellipse(qreal x, qreal y, qreal width, qreal height);
QPainterPath circle(qreal centerX, qreal centerY, qreal radius);
QPainterPath roundedRect(qreal x, qreal y, qreal width, qreal height, qreal radius);
QPainterPath polygon(std::initializer_list<QPointF> points, bool closed = true);
// `sides` corners on a circle, the first at `startDegrees` (0 = right, clockwise on screen).
QPainterPath regularPolygon(QPointF center, qreal radius, int sides, qreal startDegrees);

} // namespace TaviFlatDraw
