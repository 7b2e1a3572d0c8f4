/*
 * Pure arithmetic with no state: columnCount finds how many columns fit, and columnWidth splits a
 * width among a given count.
 */
#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace StudioAdaptiveGrid {

int columnCount(double width, double minimumColumnWidth, double spacing)
{
    const double step = minimumColumnWidth + spacing;
    if (!std::isfinite(width) || !std::isfinite(step) || !std::isfinite(spacing) || step <= 0)
        return 1;
    // Adding one spacing counts n columns with only n−1 gaps: width 500, minimum 150 and spacing
    // 20 give ⌊520/170⌋ = 3.
    const double fit = std::floor((width + spacing) / step);
    // Clamped before the conversion: a double beyond the int range has no int value.
    if (!(fit >= 1))
        return 1;
    if (fit >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(fit);
}

double columnWidth(double width, int columns, double spacing)
{
    const int n = std::max(columns, 1);
    // For 3 columns in 500 with spacing 20: (500 − 40) / 3 ≈ 153.3.
    const double each = (width - spacing * double(n - 1)) / double(n);
    return std::isfinite(each) ? std::max(each, 0.0) : 0.0;
}

} // namespace StudioAdaptiveGrid
