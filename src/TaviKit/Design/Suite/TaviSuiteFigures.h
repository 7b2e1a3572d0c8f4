#pragma once

#include <QtGlobal>

// Numbers the suite widgets show, made safe for any input.
namespace TaviSuiteFigures {

// `value`, or 0 when it is NaN or infinite.
double finiteOrZero(double value);
// `fraction` (NaN and infinities count as 0) clamped into 0...1.
double clampedFraction(double fraction);
// `percent` rounded to the nearest integer, halves away from zero; NaN and
// infinities give 0, values beyond the 64-bit range saturate.
qint64 roundedPercent(double percent);

} // namespace TaviSuiteFigures
