#pragma once

#include "TaviKit/Design/Emblems/TaviFlatPaint.h"

#include <QColor>

// The colours of an emblem. White glass (the renderer's only tone) paints white
// shapes and cuts details out of them; a flat tone paints the details instead.
struct TaviEmblemTone
{
    QColor primaryColor;
    QColor accentColor;
    bool isWhiteGlass = false;

    // White at 0.98 and white at 0.72; created once.
    static const TaviEmblemTone &whiteGlass();
    static TaviEmblemTone flatLight(const QColor &primary, const QColor &accent);

    // The flat tone's cut-out colour, generic RGB (238, 241, 247).
    static QColor flatCutoutColor();

    TaviFlatPaint primary() const;
    TaviFlatPaint accent() const;
    TaviFlatPaint mid() const;
    TaviFlatPaint soft() const;
    TaviFlatPaint stroke() const;
    TaviFlatPaint onPrimaryAccent() const;
    TaviFlatPaint cutout(qreal alpha) const;
    TaviFlatPaint primaryAlpha(qreal alpha) const;
    TaviFlatPaint accentAlpha(qreal alpha) const;

    // `color` with its alpha replaced (not multiplied) by `alpha`.
    static QColor withAlpha(const QColor &color, qreal alpha);
};
