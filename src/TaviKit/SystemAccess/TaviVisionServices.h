#pragma once

#include "TaviKit/SystemAccess/Platform/TaviBitmapImage.h"
#include "TaviKit/SystemAccess/Platform/TaviTextRecognizer.h"
#include "TaviKit/SystemAccess/TaviImageFeaturePrint.h"
#include "TaviKit/SystemAccess/TaviOCRResult.h"

#include <QPointF>
#include <QStringList>

// Image analysis for the kit's users: text recognition, an image feature print, and the
// translation that aligns one image with another. Keeps no state; every call runs on the
// caller's thread until it is done, and calls on several threads may overlap.
//
// Failures are TaviPlatformError of domain "TaviVisionServices" (see the recogniser for its
// codes; code 1 for a feature print that cannot be computed).
namespace TaviVisionServices {

// The text lines in `image`, in reading order, with boxes normalised to the image (lower-left
// origin) and confidences 0 to 1. `languages` are language codes in order of preference.
// Up to three attempts: at the asked level, then at that level on the CPU only, then at the
// fast level on the CPU only; the first success is the result, and only the last attempt's
// failure is thrown. Recognises with Tesseract (TaviTesseractRecognizer).
TaviOCRResult recognizeText(const TaviBitmapImage &image, const QStringList &languages, bool accurate);
// The same with another recogniser.
TaviOCRResult recognizeText(const TaviBitmapImage &image, const QStringList &languages, bool accurate,
                            TaviTextRecognizer &recognizer);

// The image's feature print. An image that has none (a null image) fails with code 1,
// "Could not compute image feature print.".
TaviImageFeaturePrint featurePrint(const TaviBitmapImage &image);

// The translation that aligns `to` with `from` (sign convention in TaviImageRegistration.h:
// where the content of `from` lies in `to`, x right, y up); (0, 0) when nothing aligns.
// A null image fails with code 2.
QPointF translationalOffset(const TaviBitmapImage &from, const TaviBitmapImage &to);

} // namespace TaviVisionServices
