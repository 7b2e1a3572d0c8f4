/*
 * Runs one Tesseract LSTM recognition per call. The language codes become Tesseract's language
 * list, and a fresh engine is loaded with it and tuned by level. The image is handed over as 8-bit
 * grey, and each text line comes back as trimmed text, a box and a 0-to-1 confidence. The only
 * state shared across calls is the one-time diagnostics setting.
 */
#include "TaviKit/SystemAccess/Platform/TaviTesseractRecognizer.h"

#include "TaviKit/Utilities/TaviPlatformError.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

const QString kDomain = QStringLiteral("TaviVisionServices");

// Tesseract's diagnostics (resolution estimates, missing data) go to a process-wide debug
// file; they say nothing a caller of the kit can act on.
void quietDiagnostics()
{
    // call_once applies the setting once per process, even when the first runs start on several
    // threads at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        tesseract::TessBaseAPI api;
        api.SetVariable("debug_file", "/dev/null");
    });
}

} // namespace

QString TaviTesseractRecognizer::tesseractLanguages(const QStringList &languages)
{
    QStringList codes;
    for (const QString &language : languages) {
        // Keeps the part before the first '-' and then before the first '_', lowercased: "tr-TR"
        // gives "tr" and "en_US" gives "en".
        const QString primary = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        QString code;
        // Only English and Turkish map to a code, other languages are dropped and repeats are
        // added once, so ["tr-TR", "de", "en", "eng"] gives "tur+eng".
        if (primary == QLatin1String("en") || primary == QLatin1String("eng"))
            code = QStringLiteral("eng");
        else if (primary == QLatin1String("tr") || primary == QLatin1String("tur"))
            code = QStringLiteral("tur");
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    if (codes.isEmpty())
        codes.append(QStringLiteral("eng"));
    return codes.join(QLatin1Char('+'));
}

QList<TaviTextRecognizer::Line> TaviTesseractRecognizer::recognize(const TaviBitmapImage &image,
                                                                  const QStringList &languages, Level level, bool)
{
    if (image.isNull())
        throw TaviPlatformError(kDomain, 2, QStringLiteral("The image holds no pixels."));
    quietDiagnostics();

    const QString languageList = tesseractLanguages(languages);
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, languageList.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        throw TaviPlatformError(kDomain, 3, QStringLiteral("Text recognition has no language data for %1.").arg(languageList));
    const bool accurate = level == Level::accurate;
    // The accurate level picks a different thresholding method and turns on reading of inverted
    // text; the fast level turns inversion off.
    api.SetVariable("thresholding_method", accurate ? "2" : "0");
    api.SetVariable("tessedit_do_invert", accurate ? "1" : "0");
    api.SetPageSegMode(tesseract::PSM_AUTO);

    const QByteArray gray = image.toGray8();
    // One byte per pixel and a row stride equal to the width, so the grey buffer must hold width
    // times height bytes with no row padding; it stays alive until the function returns.
    api.SetImage(reinterpret_cast<const unsigned char *>(gray.constData()), image.width(), image.height(), 1,
                 image.width());
    if (api.Recognize(nullptr) != 0) {
        api.End();
        throw TaviPlatformError(kDomain, 4, QStringLiteral("Text recognition failed."));
    }

    QList<Line> lines;
    {
        // The iterator reads the engine's results: it goes before the engine ends.
        const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                const QString line = text ? QString::fromUtf8(text.get()).trimmed() : QString();
                // Crack coordinates: (left, top) to (right, bottom) around the line's pixels.
                int left = 0, top = 0, right = 0, bottom = 0;
                // Inside a do-while, continue still runs the Next() test, so a blank or boxless
                // line is skipped without ending the loop.
                if (line.isEmpty() || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                // Tesseract reports 0 to 100: 87.5 becomes 0.875, and anything outside that range
                // is clamped into 0 to 1.
                const float confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f);
                lines.append({line, QRect(left, top, right - left, bottom - top), confidence});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    api.End();
    return lines;
}
