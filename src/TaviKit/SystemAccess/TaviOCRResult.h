#pragma once

#include "TaviKit/SystemAccess/TaviOCRLine.h"

#include <QList>
#include <QString>

// The lines recognised in an image, in the order the recogniser gives them (reading order).
struct TaviOCRResult {
    QList<TaviOCRLine> lines;

    // The lines' texts joined with "\n" (no trailing line break); empty without lines.
    QString fullText() const;

    bool operator==(const TaviOCRResult &) const = default;
};
