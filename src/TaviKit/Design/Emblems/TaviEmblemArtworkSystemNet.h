#pragma once

#include "TaviKit/Design/Emblems/TaviAppIdentity.h"

class QPainter;
struct TaviEmblemTone;

// Emblems of the system and network family (identities 49-81), Quillon's among them.
namespace TaviEmblemArtworkSystemNet {

// Draws the identity's emblem and returns true for indices 49-81; draws nothing
// and returns false for any other identity.
bool draw(TaviAppIdentity identity, QPainter &painter, const TaviEmblemTone &tone);

} // namespace TaviEmblemArtworkSystemNet
