#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace StudioTones {
Q_NAMESPACE

// The colour role of a piece of a view. The views map each role to a colour in one place
// (StudioTonePalette): the design tokens (success, warning, danger), the product's accent, or
// the text colours (neutral, muted).
enum class Tone { neutral, muted, accent, success, warning, danger };
Q_ENUM_NS(Tone)

// "neutral", "muted", "accent", "success", "warning", "danger".
QString toRaw(Tone tone);
std::optional<Tone> fromRaw(const QString &raw);

} // namespace StudioTones

using StudioTone = StudioTones::Tone;
