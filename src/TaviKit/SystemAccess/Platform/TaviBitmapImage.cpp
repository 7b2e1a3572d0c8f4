/*
 * Validates dimensions and buffer length once, at construction, and leaves a null image when they
 * do not fit, so line() and toGray8 index rows without further checks. toGray8 copies gray8 bytes
 * directly and turns colour pixels into weighted luma laid over white.
 */
#include "TaviKit/SystemAccess/Platform/TaviBitmapImage.h"

#include <utility>

TaviBitmapImage::TaviBitmapImage(int width, int height, Format format, QByteArray pixels, qsizetype bytesPerLine)
    : m_format(format)
{
    if (width < 1 || height < 1)
        return;
    const qsizetype packed = qsizetype(width) * bytesPerPixelOf(format);
    const qsizetype stride = bytesPerLine == 0 ? packed : bytesPerLine;
    // Only the last row may lack padding. Width 10 in rgb888 with stride 32 and height 3 needs
    // 32*2+30 = 94 bytes.
    if (stride < packed || pixels.size() < stride * (height - 1) + packed)
        return;
    m_width = width;
    m_height = height;
    m_bytesPerLine = stride;
    m_pixels = std::move(pixels);
}

int TaviBitmapImage::bytesPerPixelOf(Format format)
{
    switch (format) {
    case Format::gray8:
        return 1;
    case Format::rgb888:
        return 3;
    case Format::rgba8888:
        break;
    }
    // rgba8888 breaks out of the switch to this return, so every path returns a value.
    return 4;
}

QByteArray TaviBitmapImage::toGray8() const
{
    QByteArray gray(qsizetype(m_width) * m_height, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(gray.data());
    const int step = bytesPerPixel();
    for (int y = 0; y < m_height; ++y) {
        const uchar *in = line(y);
        for (int x = 0; x < m_width; ++x, in += step) {
            if (step == 1) {
                *out++ = in[0];
                continue;
            }
            // Adding 500 rounds to the nearest integer instead of truncating.
            const int luma = (299 * in[0] + 587 * in[1] + 114 * in[2] + 500) / 1000;
            // Blends with white by alpha: alpha 0 gives 255, alpha 255 keeps the luma, and luma 0
            // at alpha 128 gives (0+255*127+127)/255 = 127.
            const int alpha = step == 4 ? in[3] : 255;
            *out++ = uchar((luma * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return gray;
}
