#pragma once

#include <QString>

#include <optional>

// The colour role of a piece of a view. The QML side maps each role to the design tokens
// (success, warning, danger) or the product's accent; neutral and muted use the text colours.
enum class StudioTone { neutral, muted, accent, success, warning, danger };

namespace StudioTones {
// "neutral", "muted", "accent", "success", "warning", "danger": the names QML switches on.
QString toRaw(StudioTone tone);
std::optional<StudioTone> fromRaw(const QString &raw);
} // namespace StudioTones
