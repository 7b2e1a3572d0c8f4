#pragma once

#include <QtGlobal>

#include <optional>

// Money of the credits account is counted in micros (millionths of a US dollar) as signed
// 64-bit integers. Every conversion from a real amount goes through here, so no amount wraps.
namespace TaviCreditsMicros {

inline constexpr qint64 perUSD = 1'000'000;

// `value` rounded to the nearest integer, halves away from zero; nothing when it is not finite
// or does not fit in a signed 64-bit integer.
std::optional<qint64> fromReal(double value);
// a + b; nothing when the sum does not fit.
std::optional<qint64> sum(qint64 a, qint64 b);

} // namespace TaviCreditsMicros
