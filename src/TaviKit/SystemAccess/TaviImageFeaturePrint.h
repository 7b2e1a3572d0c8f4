#pragma once

#include "TaviKit/SystemAccess/Platform/TaviBitmapImage.h"

#include <QList>

#include <optional>

// A compact description of what an image looks like, for telling near copies (rescaled,
// recompressed, slightly retouched) from other images: `distance` is small between near
// copies and large between different images.
//
// The vector (192 floats, unit length unless the image is flat) is the image's luma,
// resampled to 64 x 64 by area, described twice with equal weight:
//   - layout: the means of an 8 x 8 grid, less their mean, scaled to unit length
//     (brightness and contrast drop out);
//   - edges: for a 4 x 4 grid of cells, the gradient directions in 8 bins weighted by
//     gradient strength, scaled to unit length.
// A flat image (no contrast) gives the zero vector. Distances are Euclidean, 0 to 2.
class TaviImageFeaturePrint
{
public:
    static constexpr int elementCount = 192;

    // None for a null image.
    static std::optional<TaviImageFeaturePrint> compute(const TaviBitmapImage &image);

    const QList<float> &data() const { return m_data; }
    float distance(const TaviImageFeaturePrint &other) const;

    bool operator==(const TaviImageFeaturePrint &) const = default;

private:
    explicit TaviImageFeaturePrint(QList<float> data) : m_data(std::move(data)) {}
    QList<float> m_data;
};
