#include "TaviKit/Design/Suite/TaviSuiteFigures.h"

#include <cmath>
#include <limits>

namespace TaviSuiteFigures {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

double clampedFraction(double fraction)
{
    const double f = finiteOrZero(fraction);
    return f < 0 ? 0.0 : (f > 1 ? 1.0 : f);
}

qint64 roundedPercent(double percent)
{
    const double p = std::round(finiteOrZero(percent)); // halves away from zero
    // 2^63 is exactly representable; every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    if (p >= limit)
        return std::numeric_limits<qint64>::max();
    if (p < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(p);
}

} // namespace TaviSuiteFigures
