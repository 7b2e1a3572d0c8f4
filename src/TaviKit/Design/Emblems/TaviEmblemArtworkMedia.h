#pragma once

#include "TaviKit/Design/Emblems/TaviAppIdentity.h"

class QPainter;
struct TaviEmblemTone;

// Emblems of the media family (identities 31-48). The renderer picks these
// itself and draws the film-strip emblem of `flickerly` on its own.
namespace TaviEmblemArtworkMedia {

// Draws a media identity's emblem; identities outside 31-48 draw nothing.
void draw(TaviAppIdentity identity, QPainter &painter, const TaviEmblemTone &tone);

} // namespace TaviEmblemArtworkMedia
