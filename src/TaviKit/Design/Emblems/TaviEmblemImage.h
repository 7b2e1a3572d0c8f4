#pragma once

#include <QImage>

// An emblem as the renderer hands it out: square pixels (ARGB32 premultiplied,
// transparent ground) meant to be shown `pointSize` x `pointSize` points.
// A template image is tinted by its viewer; its pixels equal the glass image's.
struct TaviEmblemImage
{
    QImage image;
    qreal pointSize = 0;
    bool isTemplate = false;

    bool isNull() const { return image.isNull(); }
};
