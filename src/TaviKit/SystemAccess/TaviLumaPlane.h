#pragma once

#include "TaviKit/SystemAccess/Platform/TaviBitmapImage.h"

#include <QList>

// An image's luma as floats (0 to 255), rows top first: the working form of the feature
// print and the registration.
class TaviLumaPlane
{
public:
    TaviLumaPlane() = default;
    TaviLumaPlane(int width, int height) : m_width(width), m_height(height), m_values(qsizetype(width) * height, 0.0f) {}
    explicit TaviLumaPlane(const TaviBitmapImage &image);

    int width() const { return m_width; }
    int height() const { return m_height; }
    float at(int x, int y) const { return m_values[qsizetype(y) * m_width + x]; }
    float &at(int x, int y) { return m_values[qsizetype(y) * m_width + x]; }
    const float *row(int y) const { return m_values.constData() + qsizetype(y) * m_width; }

    // Resampled to width x height, each new pixel the area-weighted mean of what it covers.
    TaviLumaPlane resampled(int width, int height) const;
    // Half the size (rounded down, at least 1), each new pixel the mean of up to 2 x 2.
    TaviLumaPlane halved() const;

private:
    int m_width = 0;
    int m_height = 0;
    QList<float> m_values;
};
