#pragma once

#include <QtGlobal>

#include <limits>

// Sums of figures read from other programs' files: they stop at the ends of
// the 64-bit range instead of overflowing.
namespace TaviSaturatingMath {

inline qint64 add(qint64 a, qint64 b)
{
    qint64 sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

template <typename... Rest>
qint64 add(qint64 a, qint64 b, Rest... rest)
{
    return add(add(a, b), rest...);
}

} // namespace TaviSaturatingMath
