#pragma once

#include "TaviKit/SystemAccess/Platform/TaviTextRecognizer.h"

#include <QString>
#include <QStringList>

// Text recognition with Tesseract's LSTM engine and the language data the system installed
// (Debian: tesseract-ocr-eng, tesseract-ocr-tur, and tesseract-ocr-osd for the page's
// orientation). Each run has an engine of its own, so runs on several threads may overlap.
//
// Languages: a language code ("en", "tr-TR", "de", "zh-Hans", "sr-Latn") is read with
// Tesseract's data of that language ("eng", "tur", "deu", "chi_sim", "srp_latn"); a code that
// names Tesseract's data itself ("deu") is taken as it is. A language whose data is not
// installed fails the run (code 3, naming it) rather than being read as another; no language
// at all reads English.
//
// Every run first lays the image over white (a transparent background reads white) and asks
// Tesseract's orientation detection which way the page is turned; a page it finds turned is
// read turned upright too, and the reading with the higher confidence is kept (boxes always
// in the image as given).
//
// Levels: Tesseract's data here holds only the LSTM model, so both levels use it and differ
// in the work around it. `fast` reads the page once, binarised with one global (Otsu)
// threshold. `accurate` first stretches the page's contrast (grey text on grey), binarises
// with an adaptive (Sauvola) threshold, which copes with uneven backgrounds, and reads lines
// again inverted when they come out with low confidence (light text on dark); when that
// finds no line it reads as `fast` does, so it never finds less. Tesseract runs on the CPU
// alone, so `cpuOnly` changes nothing.
//
// Failures (TaviPlatformError, domain "TaviVisionServices"): code 2 for an empty image,
// 3 when language data is missing or cannot be loaded, 4 when the recognition itself fails.
class TaviTesseractRecognizer final : public TaviTextRecognizer
{
public:
    // Tesseract's name for a language code; empty when Tesseract has no data of that name.
    static QString tesseractName(const QString &languageCode);
    // Tesseract's language list for language codes ("tur+eng"; "eng" for none), codes
    // without a Tesseract name left out.
    static QString tesseractLanguages(const QStringList &languages);
    // The codes among `languages` whose data is not installed (or that name no language).
    static QStringList missingLanguages(const QStringList &languages);

    QList<Line> recognize(const TaviBitmapImage &image, const QStringList &languages, Level level,
                          bool cpuOnly) override;
};
