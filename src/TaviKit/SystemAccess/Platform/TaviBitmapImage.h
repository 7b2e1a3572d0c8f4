#pragma once

#include <QByteArray>

// A bitmap image handed to the vision services: width x height pixels, rows top first,
// `bytesPerLine` bytes apart, in one of three 8-bit-per-channel formats. Made by the caller
// from whatever image type it holds (a QImage in Format_Grayscale8, Format_RGB888 or
// Format_RGBA8888 maps directly). Shares its bytes when copied.
class TaviBitmapImage
{
public:
    enum class Format {
        gray8,    // one byte per pixel
        rgb888,   // R, G, B
        rgba8888, // R, G, B, A (not premultiplied; read as if laid over white)
    };

    TaviBitmapImage() = default;
    // `bytesPerLine` 0 means packed rows. An image whose bytes do not cover every row, or
    // with a width or height below 1, is null.
    TaviBitmapImage(int width, int height, Format format, QByteArray pixels, qsizetype bytesPerLine = 0);

    bool isNull() const { return m_width == 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Format format() const { return m_format; }
    qsizetype bytesPerLine() const { return m_bytesPerLine; }
    int bytesPerPixel() const { return bytesPerPixelOf(m_format); }
    static int bytesPerPixelOf(Format format);
    const QByteArray &pixels() const { return m_pixels; }
    const uchar *line(int y) const { return reinterpret_cast<const uchar *>(m_pixels.constData()) + y * m_bytesPerLine; }

    // The luma of every pixel (ITU-R BT.601 weights), packed rows, width * height bytes. A
    // pixel that is not opaque is laid over white first, as a page or a window shows it: a
    // transparent background reads white, not as the black its colour channels may hold.
    QByteArray toGray8() const;

private:
    int m_width = 0;
    int m_height = 0;
    Format m_format = Format::gray8;
    qsizetype m_bytesPerLine = 0;
    QByteArray m_pixels;
};
