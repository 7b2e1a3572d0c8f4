#pragma once

#include <QColor>

// The fifteen colours every glass component is painted with. Each is created
// once, on first read (thread-safe), and never changes afterwards.
namespace TaviGlassTokens {

const QColor &surface1();      // white 0.06: glass card fill
const QColor &surface2();      // white 0.10: resting glass button, input field
const QColor &surface3();      // white 0.16: active glass button
const QColor &borderSubtle();  // white 0.14
const QColor &borderStrong();  // white 0.28
const QColor &textPrimary();   // white 0.96
const QColor &textSecondary(); // white 0.72
const QColor &textMuted();     // white 0.50
const QColor &success();       // #3EE6A8
const QColor &warning();       // #FFB84D
const QColor &danger();        // #FF647C
const QColor &accentViolet();  // #A98BFF
const QColor &accentCyan();    // #38E8FF
// The keyboard-focus ring: a band of focusRing between two hairlines of focusHalo, so that it
// stands out on dark glass and on light buttons or a light host window alike.
const QColor &focusRing(); // #38E8FF
const QColor &focusHalo(); // #070914

} // namespace TaviGlassTokens
