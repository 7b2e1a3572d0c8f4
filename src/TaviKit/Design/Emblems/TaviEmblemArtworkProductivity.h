#pragma once

#include "TaviKit/Design/Emblems/TaviAppIdentity.h"

class QPainter;
struct TaviEmblemTone;

// Emblems of the productivity family (identities 0-30).
namespace TaviEmblemArtworkProductivity {

// Draws the identity's emblem and returns true for indices 0-30; draws nothing
// and returns false for any other identity.
bool draw(TaviAppIdentity identity, QPainter &painter, const TaviEmblemTone &tone);

} // namespace TaviEmblemArtworkProductivity
