#pragma once

#include "TaviKit/SystemAccess/Platform/TaviBitmapImage.h"

#include <QPointF>

#include <optional>

// Finds the translation that aligns two images of the same scene.
//
// Sign convention: the result (dx, dy) is how far the content of `from` lies moved in `to`,
// in pixels, with x growing to the right and y growing upward (the lower-left origin of the
// recognised text boxes). Content drawn 12 pixels further right and 7 pixels further down in
// `to` than in `from` gives (12, -7); moving `to` by (-dx, -dy) lays it over `from`.
//
// Method: both images' luma in a pyramid of halved sizes; at the smallest level (at most 64
// pixels a side) every whole-pixel shift that keeps at least a quarter of the smaller
// image in the overlap is scored by the zero-mean normalised correlation over the overlap;
// each larger level refines the doubled best shift within two pixels. Ties go to the
// smaller shift. Whole pixels only.
namespace TaviImageRegistration {

// None when the images show nothing to align (a flat image, or no overlap with contrast).
std::optional<QPointF> translation(const TaviBitmapImage &from, const TaviBitmapImage &to);

} // namespace TaviImageRegistration
