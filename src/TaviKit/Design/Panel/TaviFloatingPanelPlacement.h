#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where a floating panel opens. All rectangles are in the desktop's
// coordinates with y growing downwards.
namespace TaviFloatingPanelPlacement {

struct Screen
{
    QRectF geometry;  // the whole screen
    QRectF available; // without panels and docks
};

// The panel's top-left corner:
// - with an anchor, the panel's lower-left corner sits on the anchor's
//   lower-left corner, whatever `centered` says;
// - centred, on the first screen holding the pointer, else the primary one,
//   else the first: horizontally centred in its available area, 40 above the
//   exact centre but its lower edge never closer than 24 to the area's bottom;
// - otherwise (or with no screen at all) nothing: the panel stays where it is.
std::optional<QPointF> topLeft(const QSizeF &size, const std::optional<QRectF> &anchor, bool centered,
                               const QList<Screen> &screens, int primaryIndex, const QPointF &pointer);

// The screens of the running application, the primary one's index in `primaryIndex`.
QList<Screen> applicationScreens(int *primaryIndex);

} // namespace TaviFloatingPanelPlacement
