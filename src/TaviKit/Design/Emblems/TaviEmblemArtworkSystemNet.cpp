/*
 * Draws the emblems for identity indices from 49 up and reports whether it drew: seven identities
 * have hand-drawn routines and the rest go through glyphFor to a base and motif pair drawn by
 * TaviEmblemGlyph::draw. Everything is laid out in the 100-unit design space centred on (50, 50).
 * Within each routine later shapes cover earlier ones and cutout tones remove what lies beneath,
 * so reordering the calls changes the picture.
 */
#include "TaviKit/Design/Emblems/TaviEmblemArtworkSystemNet.h"

#include "TaviKit/Design/Emblems/TaviEmblemGlyph.h"
#include "TaviKit/Design/Emblems/TaviEmblemTone.h"
#include "TaviKit/Design/Emblems/TaviFlatDraw.h"

#include <QPainter>

namespace TaviEmblemArtworkSystemNet {

namespace {

using namespace TaviFlatDraw;
using Glyph = TaviEmblemGlyph::Recipe;
using B = TaviEmblemGlyph::Base;
using M = TaviEmblemGlyph::Motif;

// A shield carrying two concentric rings and a centre dot.
void drawQuillon(QPainter &painter, const TaviEmblemTone &tone)
{
    QPainterPath shield;
    // The outline runs from the top point (50, 22.5) to the right shoulder, curves down to the tip
    // at (50, 76.5), mirrors back up to the left shoulder and closes to the top, symmetric about x
    // 50.
    shield.moveTo(50, 22.5);
    shield.lineTo(73, 31.2);
    shield.cubicTo(73, 49.6, 65.8, 65.8, 50, 76.5);
    shield.cubicTo(34.2, 65.8, 27, 49.6, 27, 31.2);
    shield.closeSubpath();
    tone.primary().fill(painter, shield);
    // Both rings and the dot share the centre (50, 48): the outer ellipse spans 35.5 to 64.5
    // (radius 14.5), the inner 41.5 to 58.5 (radius 8.5) and the dot 46.2 to 53.8 (radius 3.8).
    tone.cutout(0.7).stroke(painter, ellipse(35.5, 33.5, 29, 29), 3);
    tone.cutout(0.9).stroke(painter, ellipse(41.5, 39.5, 17, 17), 3);
    tone.onPrimaryAccent().fill(painter, ellipse(46.2, 44.2, 7.6, 7.6));
}

// A memory chip: body, three pins a side, inner die.
void drawPellucid(QPainter &painter, const TaviEmblemTone &tone)
{
    // Each p is one pin position used on all four sides: pins are 4.4 wide centred on p and 10
    // long, lying at 21 to 31 and at 69 to 79, three to a side.
    for (qreal p : {39.0, 50.0, 61.0}) {
        tone.mid().fill(painter, roundedRect(p - 2.2, 21, 4.4, 10, 2));
        tone.mid().fill(painter, roundedRect(p - 2.2, 69, 4.4, 10, 2));
        tone.mid().fill(painter, roundedRect(21, p - 2.2, 10, 4.4, 2));
        tone.mid().fill(painter, roundedRect(69, p - 2.2, 10, 4.4, 2));
    }
    // The body spans 29 to 71 and is filled after the pins, covering their inner 2 units so they
    // read as attached.
    tone.primary().fill(painter, roundedRect(29, 29, 42, 42, 7));
    // The die, 40 to 60, is centred in the body.
    tone.cutout(0.7).fill(painter, roundedRect(40, 40, 20, 20, 4));
}

// A dial crossed by a heartbeat trace, a dot on the first peak.
void drawVerrine(QPainter &painter, const TaviEmblemTone &tone)
{
    tone.primary().fill(painter, circle(50, 50, 25));
    // The trace runs from x 22 to 78, past the dial's edge at 25 and 75; cutting where nothing was
    // drawn erases nothing, so only the part over the dial shows.
    tone.cutout(1).stroke(painter, polygon({{22, 52}, {35, 52}, {41, 39}, {48, 64}, {55, 34}, {61, 52}, {78, 52}}, false), 3.8);
    // The accent dot sits on the trace's first peak at (41, 39) and is drawn after the trace so it
    // covers the cut there.
    tone.accent().fill(painter, circle(41, 39, 3.4));
}

// An octagonal stop sign with a cut-out X.
void drawStraken(QPainter &painter, const TaviEmblemTone &tone)
{
    tone.primary().fill(painter, regularPolygon({50, 50}, 27, 8, 22.5));
    // Each stroke of the X spans 40.5 to 59.5 on both axes, 19 units, so the two cross at the
    // octagon's centre (50, 50).
    tone.cutout(1).stroke(painter, polygon({{40.5, 40.5}, {59.5, 59.5}}, false), 6);
    tone.cutout(1).stroke(painter, polygon({{59.5, 40.5}, {40.5, 59.5}}, false), 6);
}

// A two-by-two grid of tiles: solid with a bar, two faint, bright with a hole.
void drawWendmark(QPainter &painter, const TaviEmblemTone &tone)
{
    // Tiles are 21 units square at 26.5 and 52.5 with a 5-unit gap, so the grid spans 26.5 to 73.5
    // and is centred on 50.
    tone.primary().fill(painter, roundedRect(26.5, 26.5, 21, 21, 5.5));
    // The bar, x 31 to 43 and y 35.2 to 38.8, is centred on the top-left tile's centre (37, 37).
    tone.cutout(0.9).fill(painter, roundedRect(31, 35.2, 12, 3.6, 1.8));
    tone.primaryAlpha(0.34).fill(painter, roundedRect(52.5, 26.5, 21, 21, 5.5));
    tone.primaryAlpha(0.34).fill(painter, roundedRect(26.5, 52.5, 21, 21, 5.5));
    tone.primary().fill(painter, roundedRect(52.5, 52.5, 21, 21, 5.5));
    // The hole's centre (63, 63) is the bottom-right tile's centre, 52.5 plus 10.5.
    tone.cutout(0.9).fill(painter, circle(63, 63, 4.6));
}

// A round badge holding a down and an up arrow side by side.
void drawBrannock(QPainter &painter, const TaviEmblemTone &tone)
{
    tone.primary().fill(painter, circle(50, 50, 25));
    // The down arrow on x 42 has its head at the shaft's lower end, y 63; the up arrow on x 58 has
    // its head at y 37 and a weaker cutout value of 0.7.
    tone.cutout(1).stroke(painter, polygon({{42, 36}, {42, 63}}, false), 4);
    tone.cutout(1).stroke(painter, polygon({{35.5, 56.5}, {42, 63}, {48.5, 56.5}}, false), 4);
    tone.cutout(0.7).stroke(painter, polygon({{58, 64}, {58, 37}}, false), 4);
    tone.cutout(0.7).stroke(painter, polygon({{51.5, 43.5}, {58, 37}, {64.5, 43.5}}, false), 4);
}

// A paper plane in two tones, a cut-out crease and two motion bars.
void drawFelspar(QPainter &painter, const TaviEmblemTone &tone)
{
    // The two wing triangles share the edge from (45, 56) to (77, 25); the crease stroked later
    // runs along that same edge.
    tone.primary().fill(painter, polygon({{24, 48}, {77, 25}, {45, 56}}));
    tone.mid().fill(painter, polygon({{45, 56}, {77, 25}, {58, 73}}));
    // A small triangle under the shared corner (45, 56) forms the folded keel.
    tone.primaryAlpha(0.8).fill(painter, polygon({{45, 56}, {50, 68}, {53, 62}}));
    tone.cutout(0.9).stroke(painter, polygon({{45, 56}, {77, 25}}, false), 2);
    // The two motion bars trail at the lower left, the shorter one lower and fainter.
    tone.primaryAlpha(0.6).fill(painter, roundedRect(20, 63, 13, 3.4, 1.7));
    tone.primaryAlpha(0.45).fill(painter, roundedRect(25, 70, 9, 3.4, 1.7));
}

// Indices from 49 not listed, including the one named on the default line, get a hexagon with a
// plus.
Glyph glyphFor(TaviAppIdentity identity)
{
    switch (identity) {
    case TaviAppIdentity::ashgrove: return {B::hexagon, M::dot};
    case TaviAppIdentity::bastionel: return {B::splitShield, M::dot};
    case TaviAppIdentity::cobblegate: return {B::hexagon, M::grid};
    case TaviAppIdentity::driftwall: return {B::shield, M::bar};
    case TaviAppIdentity::eyrieport: return {B::hexagon, M::arrowUp};
    case TaviAppIdentity::flintlatch: return {B::shield, M::bolt};
    case TaviAppIdentity::gatewarden: return {B::shield, M::check};
    case TaviAppIdentity::hearthlink: return {B::hexagon, M::ring};
    case TaviAppIdentity::ironvale: return {B::hexagon, M::cross};
    case TaviAppIdentity::jettywatch: return {B::displayFrame, M::wave};
    case TaviAppIdentity::keelgard: return {B::shield, M::diamond};
    case TaviAppIdentity::lanternfall: return {B::hexagon, M::bolt};
    case TaviAppIdentity::moorbeacon: return {B::shield, M::dot};
    case TaviAppIdentity::nimbusgate: return {B::hexagon, M::wave};
    case TaviAppIdentity::outpostly: return {B::shield, M::chevron};
    case TaviAppIdentity::palisadon: return {B::splitShield, M::bar};
    case TaviAppIdentity::quarrystone: return {B::hexagon, M::diamond};
    case TaviAppIdentity::ravelin: return {B::shield, M::plus};
    case TaviAppIdentity::sentrywood: return {B::shield, M::grid};
    case TaviAppIdentity::tollbridge: return {B::hexagon, M::chevron};
    case TaviAppIdentity::undercroft: return {B::hexagon, M::lines};
    case TaviAppIdentity::vantagel: return {B::shield, M::arrowUp};
    case TaviAppIdentity::wardenby: return {B::shield, M::cross};
    case TaviAppIdentity::yewshield: return {B::splitShield, M::check};
    case TaviAppIdentity::zinnwald: return {B::hexagon, M::play};
    default: return {B::hexagon, M::plus}; // arbourlink
    }
}

} // namespace

bool draw(TaviAppIdentity identity, QPainter &painter, const TaviEmblemTone &tone)
{
    // Indices below 49 return false without drawing; any index of 49 or more is drawn and returns
    // true.
    if (identity.index() < 49)
        return false;
    switch (identity) {
    case TaviAppIdentity::quillon: drawQuillon(painter, tone); break;
    case TaviAppIdentity::pellucid: drawPellucid(painter, tone); break;
    case TaviAppIdentity::verrine: drawVerrine(painter, tone); break;
    case TaviAppIdentity::straken: drawStraken(painter, tone); break;
    case TaviAppIdentity::wendmark: drawWendmark(painter, tone); break;
    case TaviAppIdentity::brannock: drawBrannock(painter, tone); break;
    case TaviAppIdentity::felspar: drawFelspar(painter, tone); break;
    default: TaviEmblemGlyph::draw(painter, tone, glyphFor(identity)); break;
    }
    return true;
}

} // namespace TaviEmblemArtworkSystemNet
