/*
 * Builds QPainterPaths in the emblem design space and draws three shared emblem shapes from them.
 * Each shape takes its paints from the tone, so one geometry serves both white glass and flat
 * tones. The path helpers return new paths. The shape functions fill or stroke through
 * TaviFlatPaint, which saves and restores the painter on each call, so the order of calls is the
 * layering order.
 */
#include "TaviKit/Design/Emblems/TaviFlatDraw.h"

#include "TaviKit/Design/Emblems/TaviEmblemTone.h"

#include <QPainter>

#include <cmath>

namespace TaviFlatDraw {

QPainterPath ellipse(qreal x, qreal y, qreal width, qreal height)
{
    QPainterPath path;
    path.addEllipse(QRectF(x, y, width, height));
    return path;
}

QPainterPath circle(qreal centerX, qreal centerY, qreal radius)
{
    return ellipse(centerX - radius, centerY - radius, 2 * radius, 2 * radius);
}

QPainterPath roundedRect(qreal x, qreal y, qreal width, qreal height, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
    return path;
}

// The first point starts the subpath and each later point draws a line to it. An empty list yields
// an empty path, and closed joins the last point back to the first.
QPainterPath polygon(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath regularPolygon(QPointF center, qreal radius, int sides, qreal startDegrees)
{
    QPainterPath path;
    for (int i = 0; i < sides; ++i) {
        // Corner i sits at startDegrees plus i/sides of a full turn. For example, sides 6 with
        // start -90 puts corner 0 at -90, straight up because y grows downward, and corner 1 at
        // -30.
        const qreal angle = (startDegrees + 360.0 * i / sides) * M_PI / 180.0;
        const QPointF point(center.x() + radius * std::cos(angle), center.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void displayFrame(QPainter &painter, const TaviEmblemTone &tone)
{
    const QPainterPath screen = roundedRect(21, 25, 58, 39, 8.5);
    // The faint fill goes down before the full-strength outline, so the outline stays on top of
    // the screen area.
    tone.soft().fill(painter, screen);
    tone.primary().stroke(painter, screen, 3);
    tone.primaryAlpha(0.82).fill(painter, roundedRect(38, 70, 24, 4.6, 2.3));
}

void foldedSheet(QPainter &painter, const TaviEmblemTone &tone)
{
    QPainterPath sheet;
    sheet.moveTo(33, 22);
    sheet.lineTo(56, 22);
    sheet.lineTo(73, 39);
    sheet.lineTo(73, 72);
    sheet.cubicTo(73, 75.3, 70.3, 78, 67, 78);
    sheet.lineTo(33, 78);
    sheet.cubicTo(29.7, 78, 27, 75.3, 27, 72);
    sheet.lineTo(27, 28);
    sheet.cubicTo(27, 24.7, 29.7, 22, 33, 22);
    sheet.closeSubpath();
    // The whole sheet, including the corner area, is filled first so that the fold can then be
    // erased from it or painted over it.
    tone.primary().fill(painter, sheet);

    QPainterPath fold;
    fold.moveTo(56, 22);
    fold.lineTo(56, 34);
    fold.cubicTo(56, 36.8, 58.2, 39, 61, 39);
    fold.lineTo(73, 39);
    fold.closeSubpath();
    (tone.isWhiteGlass ? TaviFlatPaint::cutout(0.55) : tone.accent()).fill(painter, fold);
}

void splitShield(QPainter &painter, const TaviEmblemTone &tone)
{
    QPainterPath left;
    left.moveTo(48.7, 23);
    left.lineTo(27, 31.4);
    left.cubicTo(27, 49.4, 33.8, 65.4, 48.7, 76);
    left.closeSubpath();
    tone.primary().fill(painter, left);

    QPainterPath right;
    right.moveTo(51.3, 23);
    right.lineTo(73, 31.4);
    right.cubicTo(73, 49.4, 66.2, 65.4, 51.3, 76);
    right.closeSubpath();
    // The right half uses mid, which is the primary colour at alpha 0.46, so the two halves differ
    // only in strength.
    tone.mid().fill(painter, right);
}

} // namespace TaviFlatDraw
