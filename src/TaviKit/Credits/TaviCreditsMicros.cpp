#include "TaviKit/Credits/TaviCreditsMicros.h"

#include <cmath>

namespace TaviCreditsMicros {

std::optional<qint64> fromReal(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    // -2^63 is the smallest value that fits; 2^63 is the first that does not.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<qint64> sum(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (qAddOverflow(a, b, &result))
        return std::nullopt;
    return result;
}

} // namespace TaviCreditsMicros
