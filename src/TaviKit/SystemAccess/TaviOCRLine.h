#pragma once

#include <QRectF>
#include <QString>

// One recognised line of text.
struct TaviOCRLine {
    // The line as the best candidate reads it.
    QString text;
    // The line's box, normalised to the image (0 to 1 on both axes) with the origin at the
    // lower left: (x, y) is the box's lower-left corner, y grows upward.
    QRectF boundingBox;
    // The best candidate's confidence, 0 to 1.
    float confidence = 0;

    // Exact equality of all fields (QRectF's own == is fuzzy).
    bool operator==(const TaviOCRLine &other) const
    {
        return text == other.text && boundingBox.x() == other.boundingBox.x()
            && boundingBox.y() == other.boundingBox.y() && boundingBox.width() == other.boundingBox.width()
            && boundingBox.height() == other.boundingBox.height() && confidence == other.confidence;
    }
};
