/*
 * Draws the emblems for identity indices 0 to 30 and tells the caller whether it drew. draw sends
 * four identities to hand-drawn routines and maps every other index in range through glyphFor to a
 * base and motif pair for TaviEmblemGlyph::draw. Shapes use the 100-unit design space centred on
 * (50, 50); later shapes lie over earlier ones and cutout tones remove what is beneath, so the
 * order of calls inside each routine decides what shows.
 */
#include "TaviKit/Design/Emblems/TaviEmblemArtworkProductivity.h"

#include "TaviKit/Design/Emblems/TaviEmblemGlyph.h"
#include "TaviKit/Design/Emblems/TaviEmblemTone.h"
#include "TaviKit/Design/Emblems/TaviFlatDraw.h"

#include <QPainter>

#include <cmath>

namespace TaviEmblemArtworkProductivity {

namespace {

using namespace TaviFlatDraw;
using Glyph = TaviEmblemGlyph::Recipe;
using B = TaviEmblemGlyph::Base;
using M = TaviEmblemGlyph::Motif;

// A stopwatch: dial, top button, progress arc round the right side, two hands, hub.
void drawHarrowin(QPainter &painter, const TaviEmblemTone &tone)
{
    tone.primary().fill(painter, roundedRect(44.5, 22, 11, 6, 2.2));
    // The dial is centred at y 53 rather than 50, leaving room above its top at y 30 for the
    // button, which ends at y 28.
    tone.primary().fill(painter, circle(50, 53, 23));
    QPainterPath arc;
    // The arc's bounding square is centred on the hub (50, 53) with radius 16.5, inside the dial's
    // 23.
    const QRectF track(50 - 16.5, 53 - 16.5, 33, 33);
    // In Qt's angles 90 degrees is 12 o'clock; arcMoveTo starts the path there, and the sweep of
    // -160 runs clockwise to the -70 degree point on the lower right.
    arc.arcMoveTo(track, 90);
    arc.arcTo(track, 90, -160);
    tone.cutout(0.6).stroke(painter, arc, 5.2);
    // Both hands start at the hub: one runs 12 units straight up, the other to (59, 57); the hub
    // dot drawn last covers their joined ends.
    tone.cutout(1).stroke(painter, polygon({{50, 53}, {50, 41}}, false), 3);
    tone.cutout(1).stroke(painter, polygon({{50, 53}, {59, 57}}, false), 3);
    tone.onPrimaryAccent().fill(painter, circle(50, 53, 3.2));
}

// A checklist card over a second card, with a round tick badge.
void drawGallivor(QPainter &painter, const TaviEmblemTone &tone)
{
    // The back card sits 9 units right and 7 up from the front one and is drawn first, so the
    // front card hides the overlap.
    tone.soft().fill(painter, roundedRect(34, 21, 40, 48, 8));
    tone.primary().fill(painter, roundedRect(25, 28, 42, 50, 8));
    // Row i has a bullet at y rows[i] and a bar from x 40 whose length and cutout value both fall
    // down the list, from 20 at 0.95 to 10 at 0.5.
    const qreal rows[3] = {40, 51, 62};
    const qreal lengths[3] = {20, 15, 10};
    const qreal alphas[3] = {0.95, 0.72, 0.5};
    for (int i = 0; i < 3; ++i) {
        tone.cutout(0.95).fill(painter, circle(34, rows[i], 2.6));
        // A y of rows[i] - 2 with height 4 centres each bar on its bullet.
        tone.cutout(alphas[i]).fill(painter, roundedRect(40, rows[i] - 2, lengths[i], 4, 2));
    }
    // The radius-12 cutout under the radius-9.5 accent disc leaves a 2.5-unit ring erased round
    // the badge, separating it from the cards beneath.
    tone.cutout(1).fill(painter, circle(67, 70, 12));
    tone.accent().fill(painter, circle(67, 70, 9.5));
    tone.cutout(1).stroke(painter, polygon({{62.5, 70}, {65.8, 73.4}, {71.6, 66.6}}, false), 2.6);
}

// A network: six spokes to six nodes (primary and accent in turn) and a hub.
void drawCarrowen(QPainter &painter, const TaviEmblemTone &tone)
{
    QPointF nodes[6];
    for (int i = 0; i < 6; ++i) {
        // Angles start at -90 degrees, straight up in the painter's y-down space, and step 60:
        // node 0 lands at (50, 26.5), node 1 at about (70.4, 38.3).
        const qreal angle = (-90 + 60.0 * i) * M_PI / 180.0;
        nodes[i] = QPointF(50 + 23.5 * std::cos(angle), 50 + 23.5 * std::sin(angle));
        // Spokes are stroked in this first loop so the nodes and hub filled afterwards cover their
        // ends.
        tone.stroke().stroke(painter, polygon({{50, 50}, nodes[i]}, false), 2.6);
    }
    for (int i = 0; i < 6; ++i)
        (i % 2 ? tone.accent() : tone.primary()).fill(painter, circle(nodes[i].x(), nodes[i].y(), 5.6));
    tone.primary().fill(painter, circle(50, 50, 9.5));
    tone.cutout(0.9).fill(painter, circle(50, 50, 4));
}

// Two overlapping speech bubbles, three dots on the front one, a badge top right.
void drawSorrelin(QPainter &painter, const TaviEmblemTone &tone)
{
    // The tail triangle joins the body in one path, so both fill as one shape in the mid tone.
    QPainterPath back = roundedRect(38, 25, 38, 28, 10);
    back.addPath(polygon({{66, 50}, {70, 60}, {58, 52}}));
    tone.mid().fill(painter, back);
    // The front bubble, drawn second, covers the back one's lower left and has its tail at the
    // bottom left.
    QPainterPath front = roundedRect(22, 36, 44, 30, 11);
    front.addPath(polygon({{30, 63}, {27, 75}, {42, 65}}));
    tone.primary().fill(painter, front);
    for (qreal x : {34.0, 44.0, 54.0})
        tone.cutout(0.9).fill(painter, circle(x, 51, 2.8));
    // Same badge pattern as the checklist: a radius-8.5 cutout under a radius-6.2 accent disc
    // leaves a 2.3-unit erased ring.
    tone.cutout(1).fill(painter, circle(73, 26, 8.5));
    tone.accent().fill(painter, circle(73, 26, 6.2));
}

// Indices 0 to 30 not listed, including the one named on the default line, get a bubble with a
// plus.
Glyph glyphFor(TaviAppIdentity identity)
{
    switch (identity) {
    case TaviAppIdentity::ambrel: return {B::roundedSquare, M::lines};
    case TaviAppIdentity::marrowNote: return {B::cardStack, M::lines};
    case TaviAppIdentity::tidePost: return {B::bubble, M::arrowUp};
    case TaviAppIdentity::dunmere: return {B::roundedSquare, M::check};
    case TaviAppIdentity::elsworth: return {B::foldedSheet, M::lines};
    case TaviAppIdentity::fenwick: return {B::displayFrame, M::chevron};
    case TaviAppIdentity::glimmerly: return {B::capsule, M::dot};
    case TaviAppIdentity::hollins: return {B::roundedSquare, M::grid};
    case TaviAppIdentity::inkberry: return {B::cardStack, M::diamond};
    case TaviAppIdentity::juniperDesk: return {B::cardStack, M::grid};
    case TaviAppIdentity::kestrin: return {B::bubble, M::dot};
    case TaviAppIdentity::lorrimer: return {B::roundedSquare, M::plus};
    case TaviAppIdentity::mossvane: return {B::capsule, M::wave};
    case TaviAppIdentity::nettlefold: return {B::cardStack, M::check};
    case TaviAppIdentity::orrisk: return {B::bubble, M::check};
    case TaviAppIdentity::pindar: return {B::roundedSquare, M::bolt};
    case TaviAppIdentity::quenby: return {B::capsule, M::check};
    case TaviAppIdentity::rookhaven: return {B::roundedSquare, M::ring};
    case TaviAppIdentity::saltmere: return {B::bubble, M::lines};
    case TaviAppIdentity::thistlecap: return {B::cardStack, M::plus};
    case TaviAppIdentity::umberline: return {B::capsule, M::bar};
    case TaviAppIdentity::vellumry: return {B::roundedSquare, M::bar};
    case TaviAppIdentity::wickerly: return {B::bubble, M::wave};
    case TaviAppIdentity::yarrowind: return {B::cardStack, M::wave};
    case TaviAppIdentity::zephyrine: return {B::capsule, M::arrowUp};
    case TaviAppIdentity::aldercrest: return {B::roundedSquare, M::diamond};
    default: return {B::bubble, M::plus}; // bramblet
    }
}

} // namespace

bool draw(TaviAppIdentity identity, QPainter &painter, const TaviEmblemTone &tone)
{
    // An index above 30 returns false before anything is drawn, which lets the renderer go on to
    // the other families.
    if (identity.index() > 30)
        return false;
    switch (identity) {
    case TaviAppIdentity::harrowin: drawHarrowin(painter, tone); break;
    case TaviAppIdentity::gallivor: drawGallivor(painter, tone); break;
    case TaviAppIdentity::carrowen: drawCarrowen(painter, tone); break;
    case TaviAppIdentity::sorrelin: drawSorrelin(painter, tone); break;
    default: TaviEmblemGlyph::draw(painter, tone, glyphFor(identity)); break;
    }
    // Every index from 0 to 30 reaches here, so the whole range returns true.
    return true;
}

} // namespace TaviEmblemArtworkProductivity
