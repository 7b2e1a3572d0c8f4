/*
 * Draws the emblems for identity indices 31 to 48. draw rejects every other index, sends two
 * identities to hand-drawn routines and all the rest through glyphFor, which picks a base
 * silhouette and motif for TaviEmblemGlyph::draw. Coordinates are units of a 100-unit design
 * square centred on (50, 50), drawn into whatever transform the painter already has.
 */
#include "TaviKit/Design/Emblems/TaviEmblemArtworkMedia.h"

#include "TaviKit/Design/Emblems/TaviEmblemGlyph.h"
#include "TaviKit/Design/Emblems/TaviEmblemTone.h"
#include "TaviKit/Design/Emblems/TaviFlatDraw.h"

#include <QPainter>

namespace TaviEmblemArtworkMedia {

namespace {

using namespace TaviFlatDraw;
using Glyph = TaviEmblemGlyph::Recipe;
using B = TaviEmblemGlyph::Base;
using M = TaviEmblemGlyph::Motif;

// Three faders: a faint track, a brighter level bar and a flat knob each.
void drawCassivel(QPainter &painter, const TaviEmblemTone &tone)
{
    // Top edge of each fader's knob; the level bar runs from here down to the track's foot at 76,
    // so a smaller value shows a higher level.
    const qreal knobs[3] = {60, 36, 49};
    for (int i = 0; i < 3; ++i) {
        const qreal x = 32 + 18 * i;
        tone.soft().fill(painter, roundedRect(x - 3, 24, 6, 52, 3));
        // Bar height is 76 minus the knob value: the middle fader, knob 36, gets a bar from 36 to
        // 76, 40 units tall.
        tone.primaryAlpha(0.62).fill(painter, roundedRect(x - 3, knobs[i], 6, 76 - knobs[i], 3));
        // The knob spans knobs[i] ± 4, so it is centred on the bar's top, and it is drawn last so
        // it covers both track and bar.
        tone.primary().fill(painter, roundedRect(x - 8, knobs[i] - 4, 16, 8, 3));
    }
}

// Two notes joined by a slanted beam.
void drawOndrel(QPainter &painter, const TaviEmblemTone &tone)
{
    tone.primary().stroke(painter, polygon({{45.5, 66}, {45.5, 33}}, false), 3.6);
    tone.primary().stroke(painter, polygon({{69.5, 60}, {69.5, 26}}, false), 3.6);
    // The beam's x range, 43.7 to 71.3, is each stem's x widened by half the 3.6 stroke width, so
    // its ends sit flush with the stems' outer edges.
    tone.primary().fill(painter, polygon({{43.7, 29}, {71.3, 20}, {71.3, 29}, {43.7, 38}}));
    for (const QPointF head : {QPointF(38, 67), QPointF(62, 61)}) {
        // save and restore undo the translate and the 20-degree tilt, so the second head and the
        // caller start from the untransformed painter.
        painter.save();
        painter.translate(head);
        painter.rotate(-20);
        tone.primary().fill(painter, ellipse(-8.5, -6.2, 17, 12.4));
        painter.restore();
    }
}

// Any identity not listed, including the one named on the default line, gets a circle with lines.
Glyph glyphFor(TaviAppIdentity identity)
{
    switch (identity) {
    case TaviAppIdentity::cindertone: return {B::disc, M::dot};
    case TaviAppIdentity::dapplewave: return {B::circle, M::wave};
    case TaviAppIdentity::embervox: return {B::diamond, M::wave};
    case TaviAppIdentity::glowmere: return {B::circle, M::dot};
    case TaviAppIdentity::hushbell: return {B::diamond, M::dot};
    case TaviAppIdentity::irisreel: return {B::disc, M::play};
    case TaviAppIdentity::jangleby: return {B::circle, M::grid};
    case TaviAppIdentity::kaleidra: return {B::diamond, M::grid};
    case TaviAppIdentity::lumenreel: return {B::circle, M::play};
    case TaviAppIdentity::murmurly: return {B::disc, M::wave};
    case TaviAppIdentity::nocturna: return {B::diamond, M::ring};
    case TaviAppIdentity::opaline: return {B::circle, M::ring};
    case TaviAppIdentity::prismora: return {B::diamond, M::diamond};
    case TaviAppIdentity::quaverly: return {B::disc, M::lines};
    default: return {B::circle, M::lines}; // reverbin
    }
}

} // namespace

void draw(TaviAppIdentity identity, QPainter &painter, const TaviEmblemTone &tone)
{
    // Indices outside 31 to 48 return here having drawn nothing, with no result for the caller.
    if (identity.index() < 31 || identity.index() > 48)
        return;
    switch (identity) {
    case TaviAppIdentity::cassivel: drawCassivel(painter, tone); break;
    case TaviAppIdentity::ondrel: drawOndrel(painter, tone); break;
    default: TaviEmblemGlyph::draw(painter, tone, glyphFor(identity)); break;
    }
}

} // namespace TaviEmblemArtworkMedia
