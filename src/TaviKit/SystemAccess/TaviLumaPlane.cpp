/*
 * Turns a bitmap into a top-first, row-major grid of float luma and makes smaller copies of it.
 * `resampled` builds one weight table per axis with `spans`, filters every row into a plane of the
 * new width and old height, then filters that plane's columns; `halved` averages 2 x 2 blocks
 * directly. `at` and `row` index `m_values` as y * width + x, so it must hold exactly width *
 * height values.
 */
#include "TaviKit/SystemAccess/TaviLumaPlane.h"

#include <algorithm>
#include <cmath>

TaviLumaPlane::TaviLumaPlane(const TaviBitmapImage &image) : TaviLumaPlane(image.width(), image.height())
{
    // The loop reads one gray byte per pixel for all width * height values, in the plane's own row
    // order.
    const QByteArray gray = image.toGray8();
    const auto *in = reinterpret_cast<const uchar *>(gray.constData());
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_values[i] = in[i];
}

namespace {

// The weights by which the `from` cells of one axis cover each of the `to` cells: for cell
// j, pairs (source index, weight) whose weights add up to 1.
struct Span {
    int first = 0;
    QList<float> weights;
};

// Each `to` cell covers `scale` source cells, and each source cell weighs its overlap divided by
// `scale`. From 5 to 2 (scale 2.5): cell 0 takes cells 0, 1, 2 at 0.4, 0.4, 0.2, and cell 1 takes
// 2, 3, 4 at 0.2, 0.4, 0.4. From 2 to 4, cell 1 takes cell 0 alone at weight 1.
QList<Span> spans(int from, int to)
{
    QList<Span> result(to);
    const double scale = double(from) / to;
    for (int j = 0; j < to; ++j) {
        const double begin = j * scale;
        const double end = (j + 1) * scale;
        Span &span = result[j];
        span.first = int(std::floor(begin));
        // `i < from` stops rounding in `end` from reaching past the last source cell, so `first +
        // k` stays inside the axis.
        for (int i = span.first; i < from && i < end; ++i) {
            const double covered = std::min<double>(end, i + 1) - std::max<double>(begin, i);
            span.weights.append(float(covered / scale));
        }
    }
    return result;
}

} // namespace

TaviLumaPlane TaviLumaPlane::resampled(int width, int height) const
{
    const QList<Span> columns = spans(m_width, width);
    const QList<Span> rows = spans(m_height, height);
    // Rows first (horizontal), then columns (vertical).
    TaviLumaPlane across(width, m_height);
    for (int y = 0; y < m_height; ++y) {
        const float *in = row(y);
        for (int x = 0; x < width; ++x) {
            const Span &span = columns[x];
            float sum = 0;
            for (qsizetype k = 0; k < span.weights.size(); ++k)
                sum += in[span.first + k] * span.weights[k];
            across.at(x, y) = sum;
        }
    }
    TaviLumaPlane out(width, height);
    for (int y = 0; y < height; ++y) {
        const Span &span = rows[y];
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (qsizetype k = 0; k < span.weights.size(); ++k)
                sum += across.at(x, span.first + int(k)) * span.weights[k];
            out.at(x, y) = sum;
        }
    }
    return out;
}

TaviLumaPlane TaviLumaPlane::halved() const
{
    // A side of 1 stays 1, and an odd side drops its last column or row: width 5 gives 2,
    // averaging columns 0–1 and 2–3, never 4. A 1 x 3 plane becomes 1 x 1 from just two pixels.
    TaviLumaPlane out(std::max(1, m_width / 2), std::max(1, m_height / 2));
    for (int y = 0; y < out.m_height; ++y) {
        for (int x = 0; x < out.m_width; ++x) {
            float sum = 0;
            int count = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = 2 * x + dx;
                    const int sy = 2 * y + dy;
                    if (sx < m_width && sy < m_height) {
                        sum += at(sx, sy);
                        ++count;
                    }
                }
            }
            out.at(x, y) = sum / float(count);
        }
    }
    return out;
}
