#include "TaviKit/SystemAccess/TaviImageFeaturePrint.h"

#include "TaviKit/SystemAccess/TaviLumaPlane.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kSide = 64;       // resampled image
constexpr int kLayoutGrid = 8;  // layout: 8 x 8 means
constexpr int kEdgeGrid = 4;    // edges: 4 x 4 cells
constexpr int kEdgeBins = 8;    // of 8 directions

// Scales `values` to unit length; leaves a zero vector as it is.
void normalise(float *values, int count)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(values[i]) * values[i];
    if (sum <= 1e-12)
        return;
    const float scale = float(1.0 / std::sqrt(sum));
    for (int i = 0; i < count; ++i)
        values[i] *= scale;
}

} // namespace

std::optional<TaviImageFeaturePrint> TaviImageFeaturePrint::compute(const TaviBitmapImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const TaviLumaPlane plane = TaviLumaPlane(image).resampled(kSide, kSide);

    QList<float> data(elementCount, 0.0f);
    float *layout = data.data();
    float *edges = data.data() + kLayoutGrid * kLayoutGrid;

    // Layout: block means, less their mean.
    const int block = kSide / kLayoutGrid;
    double total = 0;
    for (int gy = 0; gy < kLayoutGrid; ++gy) {
        for (int gx = 0; gx < kLayoutGrid; ++gx) {
            double sum = 0;
            for (int y = gy * block; y < (gy + 1) * block; ++y)
                for (int x = gx * block; x < (gx + 1) * block; ++x)
                    sum += plane.at(x, y);
            layout[gy * kLayoutGrid + gx] = float(sum / (block * block));
            total += layout[gy * kLayoutGrid + gx];
        }
    }
    const float mean = float(total / (kLayoutGrid * kLayoutGrid));
    for (int i = 0; i < kLayoutGrid * kLayoutGrid; ++i)
        layout[i] -= mean;
    normalise(layout, kLayoutGrid * kLayoutGrid);

    // Edges: gradient directions (0 to pi: a dark-to-light edge and a light-to-dark edge of
    // the same line count alike) by cell, weighted by strength.
    const int cell = kSide / kEdgeGrid;
    for (int y = 1; y < kSide - 1; ++y) {
        for (int x = 1; x < kSide - 1; ++x) {
            const float gx = plane.at(x + 1, y) - plane.at(x - 1, y);
            const float gy = plane.at(x, y + 1) - plane.at(x, y - 1);
            const float strength = std::sqrt(gx * gx + gy * gy);
            if (strength <= 0)
                continue;
            double angle = std::atan2(gy, gx);
            if (angle < 0)
                angle += std::numbers::pi;
            const int bin = std::min(kEdgeBins - 1, int(angle / std::numbers::pi * kEdgeBins));
            const int index = ((y / cell) * kEdgeGrid + (x / cell)) * kEdgeBins + bin;
            edges[index] += strength;
        }
    }
    normalise(edges, kEdgeGrid * kEdgeGrid * kEdgeBins);

    // Both halves with equal weight: the whole is of unit length when both are.
    const float half = float(std::numbers::sqrt2 / 2);
    for (float &value : data)
        value *= half;
    return TaviImageFeaturePrint(std::move(data));
}

float TaviImageFeaturePrint::distance(const TaviImageFeaturePrint &other) const
{
    double sum = 0;
    const qsizetype count = std::min(m_data.size(), other.m_data.size());
    for (qsizetype i = 0; i < count; ++i) {
        const double d = double(m_data[i]) - other.m_data[i];
        sum += d * d;
    }
    return float(std::sqrt(sum));
}
