#pragma once

#include "TaviKit/Credits/TaviCreditsHealthStatus.h"

#include <QColor>

// The colours of the credits views by meaning: every colour a credits presenter hands to QML is
// one of these tones, at an opacity, made here and nowhere else.
enum class TaviCreditsTone {
    primary,   // main text
    secondary, // labels, icons
    muted,     // hints, the dot of a disconnected account
    subtle,    // hairline borders
    success,
    warning,
    danger,
};

namespace TaviCreditsTones {

// The tone's glass token, at `opacity` times its own.
QColor color(TaviCreditsTone tone, double opacity = 1.0);

// The tone that stands for a health: muted, success, warning, danger.
TaviCreditsTone health(TaviCreditsHealthStatus status);

} // namespace TaviCreditsTones
