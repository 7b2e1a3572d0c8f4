#pragma once

#include <QImage>

// Quillon's application icon: the white-glass emblem on a rounded tile in the product's
// deep cobalt ground, as the desktop shows it in launchers, the window list and the
// file manager's "open with" lists (a white emblem alone would vanish on light panels).
namespace QuillonAppIcon {

// The icon at `pixels` x `pixels` (at least 1), transparent outside the tile.
QImage render(int pixels);

} // namespace QuillonAppIcon
