#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

#include <optional>

// The texts the credits views show for numbers, and the numbers a user types into a spending-cap
// field. Pure functions; callable from any thread.
namespace TaviCreditsUIFormatter {

// Why a cap field was refused.
enum class Refusal {
    none,
    notANumber,        // no non-negative number
    ambiguousGrouping, // "1,000", "12.500": the separator may group thousands or mark the decimals
};

// What a cap field holds: `valid` false when it is no non-negative number; a valid blank or zero
// field has no value (no cap).
struct LimitInput
{
    bool valid = true;
    std::optional<double> value{};
    Refusal refusal = Refusal::none;

    bool operator==(const LimitInput &) const = default;
};

// A credit amount in the number style of `language` (its code taken as the locale, with its
// own digits), without a unit: NaN, infinite and negative amounts count as 0; below 100 one or
// two fraction digits (none or one when the amount is within 0.005 of a whole number), trailing
// zeros dropped down to that minimum; from 100 on none. Halves round to the even digit.
QString formatCredits(double amount, TaviLanguage language);

// formatCredits() followed by a space and the unit, "cr" ("kr" in Turkish).
QString formatCreditsWithUnit(double amount, TaviLanguage language);

// "" for 0 or less; "1.5 GB" from one GiB on, else "512 MB"; always "." as decimal mark.
QString formatBytes(qint64 bytes);

// A cap as typed: trimmed; blank or zero means no cap; spaces are dropped and a decimal comma is
// read as a point. Refused: anything but one whole decimal number (an exponent is allowed),
// negative or not finite numbers, and a number whose only separator may be a thousands
// separator ("1,000", "12.500": a whole part of 1 to 3 digits not starting with 0, one "," or
// ".", then exactly three digits), which would otherwise be read a thousand times too small;
// `refusal` says which.
LimitInput parseLimitInput(const QString &text);

// The text a cap field opens with: "" for no cap (absent, 0 or less, not finite); a whole number
// in plain digits when the cap is within 0.005 of one; else two decimals with ".". A positive cap
// that would show as "0" is written as its shortest plain decimal ("0.004"), so saving the field
// again keeps it.
QString editableNumberText(std::optional<double> credits);

} // namespace TaviCreditsUIFormatter
