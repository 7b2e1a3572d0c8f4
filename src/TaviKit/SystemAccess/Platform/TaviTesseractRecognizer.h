#pragma once

#include "TaviKit/SystemAccess/Platform/TaviTextRecognizer.h"

#include <QString>
#include <QStringList>

// Text recognition with Tesseract's LSTM engine and the language data the system installed
// (Debian: tesseract-ocr-eng, tesseract-ocr-tur). Each run has an engine of its own, so
// runs on several threads may overlap.
//
// Languages: "en" (any region, "en-US") reads as Tesseract's "eng", "tr" as "tur"; others are
// dropped, and when none is left the run reads English.
//
// Levels: Tesseract's data here holds only the LSTM model, so both levels use it and differ
// in the work around it. `accurate` binarises the page with an adaptive (Sauvola) threshold,
// which copes with uneven backgrounds, and reads lines again inverted when they come out
// with low confidence (light text on dark); `fast` uses one global (Otsu) threshold and reads
// each line once. Tesseract runs on the CPU alone, so `cpuOnly` changes nothing.
//
// Failures (TaviPlatformError, domain "TaviVisionServices"): code 2 for an empty image,
// 3 when the language data cannot be loaded, 4 when the recognition itself fails.
class TaviTesseractRecognizer final : public TaviTextRecognizer
{
public:
    // Tesseract's language list for language codes ("eng+tur").
    static QString tesseractLanguages(const QStringList &languages);

    QList<Line> recognize(const TaviBitmapImage &image, const QStringList &languages, Level level,
                          bool cpuOnly) override;
};
