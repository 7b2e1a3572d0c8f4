#pragma once

class QPainter;
struct TaviEmblemTone;

// The simple emblems of most sibling products: a family silhouette with a detail
// (usually cut out of it). Each product has its own pair, so no two look alike.
namespace TaviEmblemGlyph {

enum class Base {
    roundedSquare, circle, shield, hexagon, cardStack, bubble, capsule, disc, diamond,
    foldedSheet, displayFrame, splitShield
};

enum class Motif {
    dot, ring, bar, lines, plus, cross, chevron, play, diamond, grid, wave, bolt, check, arrowUp
};

struct Recipe {
    Base base;
    Motif motif;
};

void draw(QPainter &painter, const TaviEmblemTone &tone, Recipe recipe);

} // namespace TaviEmblemGlyph
