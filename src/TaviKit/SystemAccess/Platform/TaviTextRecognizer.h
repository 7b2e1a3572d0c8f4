#pragma once

#include "TaviKit/SystemAccess/Platform/TaviBitmapImage.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// One run of a text recogniser over an image: what the vision services' three-attempt
// chain calls (TaviTesseractRecognizer on this desktop; tests hand in their own).
class TaviTextRecognizer
{
public:
    // `accurate` favours quality over speed, `fast` the reverse.
    enum class Level { fast, accurate };

    struct Line {
        QString text;
        QRect box;              // in pixels, origin at the top left, around the line
        float confidence = 0;   // 0 to 1
        bool operator==(const Line &) const = default;
    };

    virtual ~TaviTextRecognizer() = default;

    // The lines found, in reading order. `languages` are language codes in order of
    // preference ("en", "tr-TR"); `cpuOnly` asks the run to keep off any accelerator.
    // Throws TaviPlatformError when the run fails.
    virtual QList<Line> recognize(const TaviBitmapImage &image, const QStringList &languages, Level level,
                                  bool cpuOnly) = 0;
};
