/*
 * Draws a two-layer emblem from a Recipe: drawBase fills the chosen silhouette and returns an
 * Anchor giving the centre and half-size where the detail fits, then drawMotif draws the chosen
 * motif scaled to that anchor. The base must come first because the motif is usually drawn in a
 * cutout tone that removes base pixels; when the anchor marks the silhouette as faint, the motif
 * is painted in primary tones instead. All numbers are in the 100-unit design space centred on
 * (50, 50).
 */
#include "TaviKit/Design/Emblems/TaviEmblemGlyph.h"

#include "TaviKit/Design/Emblems/TaviEmblemTone.h"
#include "TaviKit/Design/Emblems/TaviFlatDraw.h"

#include <QPainter>

namespace TaviEmblemGlyph {

namespace {

using namespace TaviFlatDraw;

// Links each base to its motif placement; every size in drawMotif is a fraction or multiple of
// radius.
struct Anchor {
    QPointF center;
    qreal radius;       // half extent available to the detail
    bool detailPainted; // the silhouette is faint: paint the detail instead of cutting it
};

Anchor drawBase(QPainter &painter, const TaviEmblemTone &tone, Base base)
{
    switch (base) {
    case Base::roundedSquare:
        // The square spans 27 to 73, so radius 12 around (50, 50) leaves 11 units of margin to
        // each edge.
        tone.primary().fill(painter, roundedRect(27, 27, 46, 46, 12));
        return {{50, 50}, 12, false};
    case Base::circle:
        tone.primary().fill(painter, circle(50, 50, 24));
        return {{50, 50}, 12, false};
    case Base::shield: {
        QPainterPath shield;
        shield.moveTo(50, 24);
        shield.lineTo(72, 32);
        shield.cubicTo(72, 50, 65, 65, 50, 76);
        shield.cubicTo(35, 65, 28, 50, 28, 32);
        shield.closeSubpath();
        tone.primary().fill(painter, shield);
        // The centre sits at y 47, above the 50 midline, because the outline narrows toward its
        // tip at y 76.
        return {{50, 47}, 11, false};
    }
    case Base::hexagon:
        tone.primary().fill(painter, regularPolygon({50, 50}, 26, 6, -90));
        return {{50, 50}, 12, false};
    case Base::cardStack:
        tone.soft().fill(painter, roundedRect(34, 23, 40, 46, 8));
        tone.primary().fill(painter, roundedRect(26, 30, 40, 46, 8));
        // (46, 53) is the centre of the front card, 26 + 20 and 30 + 23, not of the whole stack.
        return {{46, 53}, 11, false};
    case Base::bubble: {
        QPainterPath bubble = roundedRect(25, 27, 50, 36, 12);
        bubble.addPath(polygon({{33, 60}, {31, 74}, {46, 62}}));
        tone.primary().fill(painter, bubble);
        // (50, 45) is the centre of the bubble's body, 27 + 18; the tail below it is left out.
        return {{50, 45}, 10, false};
    }
    case Base::capsule:
        tone.primary().fill(painter, roundedRect(22, 35, 56, 30, 15));
        // The capsule is only 30 units tall, so radius 9 keeps a detail of 18 units within its
        // height.
        return {{50, 50}, 9, false};
    case Base::disc:
        tone.primary().fill(painter, circle(50, 50, 25));
        // A faint cut ring at radius 19 inside the radius-25 disc sets it apart from the plain
        // circle base.
        tone.cutout(0.45).stroke(painter, circle(50, 50, 19), 1.6);
        return {{50, 50}, 10, false};
    case Base::diamond:
        painter.save();
        // Translating to (50, 50) before rotating 45 degrees turns the square about its own
        // centre; restore hands the caller's transform back.
        painter.translate(50, 50);
        painter.rotate(45);
        tone.primary().fill(painter, roundedRect(-19, -19, 38, 38, 8));
        painter.restore();
        return {{50, 50}, 10, false};
    case Base::foldedSheet:
        foldedSheet(painter, tone);
        return {{50, 57}, 11, false};
    case Base::displayFrame:
        displayFrame(painter, tone);
        // The display frame is the only base that asks for a painted detail.
        return {{50, 44.5}, 10, true};
    case Base::splitShield:
        splitShield(painter, tone);
        return {{50, 45}, 10, false};
    }
    // Reached only if base holds a value outside the listed enumerators; it gives a centred
    // default anchor.
    return {{50, 50}, 10, false};
}

void drawMotif(QPainter &painter, const TaviEmblemTone &tone, Motif motif, const Anchor &anchor)
{
    const qreal cx = anchor.center.x();
    const qreal cy = anchor.center.y();
    const qreal r = anchor.radius;
    // detail returns a cutout or a painted primary tone at the given alpha; focal returns full
    // primary or onPrimaryAccent. Dot, play and diamond use focal, every other motif uses detail.
    auto detail = [&](qreal alpha) { return anchor.detailPainted ? tone.primaryAlpha(alpha) : tone.cutout(alpha); };
    auto focal = [&] { return anchor.detailPainted ? tone.primary() : tone.onPrimaryAccent(); };

    switch (motif) {
    case Motif::dot:
        // With radius 12, as on the circle base, the dot's radius is 6.
        focal().fill(painter, circle(cx, cy, r * 0.5));
        break;
    case Motif::ring:
        detail(0.9).stroke(painter, circle(cx, cy, r * 0.7), 3.2);
        break;
    case Motif::bar:
        detail(0.85).fill(painter, roundedRect(cx - r, cy - 2.3, 2 * r, 4.6, 2.3));
        break;
    case Motif::lines:
        // Three 3.8-tall bars at offsets -8.2, -1.9 and 4.4 span cy ± 8.2 evenly; all start at cx
        // - r, with widths 2r, 1.6r and 1.1r.
        detail(0.95).fill(painter, roundedRect(cx - r, cy - 8.2, 2 * r, 3.8, 1.9));
        detail(0.75).fill(painter, roundedRect(cx - r, cy - 1.9, 1.6 * r, 3.8, 1.9));
        detail(0.55).fill(painter, roundedRect(cx - r, cy + 4.4, 1.1 * r, 3.8, 1.9));
        break;
    case Motif::plus:
        detail(0.9).fill(painter, roundedRect(cx - r, cy - 2.4, 2 * r, 4.8, 2.4));
        detail(0.9).fill(painter, roundedRect(cx - 2.4, cy - r, 4.8, 2 * r, 2.4));
        break;
    case Motif::cross:
        // The diagonals end at ±0.7r from the centre; with r 12 that is 8.4 units on each axis.
        detail(1).stroke(painter, polygon({{cx - r * 0.7, cy - r * 0.7}, {cx + r * 0.7, cy + r * 0.7}}, false), 4.4);
        detail(1).stroke(painter, polygon({{cx + r * 0.7, cy - r * 0.7}, {cx - r * 0.7, cy + r * 0.7}}, false), 4.4);
        break;
    case Motif::chevron:
        detail(1).stroke(painter, polygon({{cx - r * 0.35, cy - r * 0.75}, {cx + r * 0.45, cy}, {cx - r * 0.35, cy + r * 0.75}}, false), 4.6);
        break;
    case Motif::play:
        focal().fill(painter, polygon({{cx - r * 0.5, cy - r * 0.75}, {cx + r * 0.8, cy}, {cx - r * 0.5, cy + r * 0.75}}));
        break;
    case Motif::diamond:
        focal().fill(painter, polygon({{cx, cy - r * 0.8}, {cx + r * 0.8, cy}, {cx, cy + r * 0.8}, {cx - r * 0.8, cy}}));
        break;
    case Motif::grid:
        for (int i = 0; i < 4; ++i)
            detail(i == 3 ? 0.5 : 0.9).fill(painter, circle(cx + (i % 2 ? 0.45 : -0.45) * r, cy + (i / 2 ? 0.45 : -0.45) * r, r * 0.27));
        break;
    case Motif::wave: {
        QPainterPath wave;
        wave.moveTo(cx - r, cy);
        // Two cubic halves with control points 0.8r above then below form an S crossing the centre
        // from cx - r to cx + r.
        wave.cubicTo(cx - r * 0.6, cy - r * 0.8, cx - r * 0.2, cy - r * 0.8, cx, cy);
        wave.cubicTo(cx + r * 0.2, cy + r * 0.8, cx + r * 0.6, cy + r * 0.8, cx + r, cy);
        detail(0.95).stroke(painter, wave, 3.6);
        break;
    }
    case Motif::bolt:
        // A six-point zigzag running from the top at cy - r to the bottom tip at cy + r.
        detail(1).fill(painter, polygon({{cx + r * 0.15, cy - r}, {cx - r * 0.55, cy + r * 0.1}, {cx - r * 0.05, cy + r * 0.1},
                                         {cx - r * 0.2, cy + r}, {cx + r * 0.55, cy - r * 0.15}, {cx + r * 0.05, cy - r * 0.15}}));
        break;
    case Motif::check:
        detail(1).stroke(painter, polygon({{cx - r * 0.7, cy}, {cx - r * 0.2, cy + r * 0.55}, {cx + r * 0.75, cy - r * 0.55}}, false), 4.6);
        break;
    case Motif::arrowUp:
        // The shaft runs from 0.8r below the centre to 0.7r above; the head's apex sits at 0.75r
        // above, just past the shaft's end.
        detail(1).stroke(painter, polygon({{cx, cy + r * 0.8}, {cx, cy - r * 0.7}}, false), 4.2);
        detail(1).stroke(painter, polygon({{cx - r * 0.6, cy - r * 0.1}, {cx, cy - r * 0.75}, {cx + r * 0.6, cy - r * 0.1}}, false), 4.2);
        break;
    }
}

} // namespace

void draw(QPainter &painter, const TaviEmblemTone &tone, Recipe recipe)
{
    // drawBase finishes before drawMotif starts, since its result is an argument, so the motif
    // always lands on a complete base.
    drawMotif(painter, tone, recipe.motif, drawBase(painter, tone, recipe.base));
}

} // namespace TaviEmblemGlyph
