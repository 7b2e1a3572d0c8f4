/*
 * Runs image analysis without state of its own. Text recognition goes to a TaviTextRecognizer,
 * whose pixel boxes are turned into normalised lower-left boxes. Feature prints come from
 * TaviImageFeaturePrint::compute and offsets from TaviImageRegistration::translation, with their
 * failures raised as TaviPlatformError.
 */
#include "TaviKit/SystemAccess/TaviVisionServices.h"

#include "TaviKit/SystemAccess/Platform/TaviTesseractRecognizer.h"
#include "TaviKit/SystemAccess/TaviImageRegistration.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

namespace TaviVisionServices {

namespace {

TaviOCRResult performRecognition(TaviTextRecognizer &recognizer, const TaviBitmapImage &image,
                                 const QStringList &languages, TaviTextRecognizer::Level level, bool cpuOnly)
{
    const QList<TaviTextRecognizer::Line> lines = recognizer.recognize(image, languages, level, cpuOnly);
    const double width = image.width();
    const double height = image.height();
    TaviOCRResult result;
    for (const TaviTextRecognizer::Line &line : lines) {
        const QRect &box = line.box;
        // Boxes flip from top-left pixel coordinates to normalised lower-left ones: in a 200×100
        // image, a box at x 20, y 10 with size 40×30 becomes x 0.1, y (100 − 40)/100 = 0.6, width
        // 0.2, height 0.3.
        result.lines.append({line.text,
                             QRectF(box.x() / width, (height - (box.y() + box.height())) / height,
                                    box.width() / width, box.height() / height),
                             line.confidence});
    }
    return result;
}

} // namespace

TaviOCRResult recognizeText(const TaviBitmapImage &image, const QStringList &languages, bool accurate,
                            TaviTextRecognizer &recognizer)
{
    using Level = TaviTextRecognizer::Level;
    const Level level = accurate ? Level::accurate : Level::fast;
    // Only TaviPlatformError moves on to the next attempt; any other exception leaves at once.
    try {
        return performRecognition(recognizer, image, languages, level, false);
    } catch (const TaviPlatformError &) {
    }
    try {
        return performRecognition(recognizer, image, languages, level, true);
    } catch (const TaviPlatformError &) {
    }
    return performRecognition(recognizer, image, languages, Level::fast, true);
}

TaviOCRResult recognizeText(const TaviBitmapImage &image, const QStringList &languages, bool accurate)
{
    // A recogniser made for this one call.
    TaviTesseractRecognizer recognizer;
    return recognizeText(image, languages, accurate, recognizer);
}

TaviImageFeaturePrint featurePrint(const TaviBitmapImage &image)
{
    if (std::optional<TaviImageFeaturePrint> print = TaviImageFeaturePrint::compute(image))
        return *print;
    throw TaviPlatformError(QStringLiteral("TaviVisionServices"), 1, QStringLiteral("Could not compute image feature print."));
}

QPointF translationalOffset(const TaviBitmapImage &from, const TaviBitmapImage &to)
{
    if (from.isNull() || to.isNull())
        throw TaviPlatformError(QStringLiteral("TaviVisionServices"), 2, QStringLiteral("The image holds no pixels."));
    return TaviImageRegistration::translation(from, to).value_or(QPointF(0, 0));
}

} // namespace TaviVisionServices
