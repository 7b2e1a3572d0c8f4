#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one date form of the suite's exchange files: ISO-8601 internet date-time
// with whole seconds. We write UTC with "Z"; we read "Z" or a numeric offset.
// Fractional seconds, missing parts and out-of-range fields are refused: Qt's
// own ISO parser is more lenient than the files allow, so we parse by hand.
namespace TaviISO8601 {

// "2026-05-01T09:30:00Z"; sub-second parts of the instant are dropped.
QString format(const QDateTime &instant);

// The instant in UTC, or nothing when the text is not exactly the form above.
std::optional<QDateTime> parse(const QString &text);

// The same form with milliseconds, for records that keep the exact time of an event:
// "2026-05-01T09:30:00.250Z" (UTC, always three digits).
QString formatMilliseconds(const QDateTime &instant);

// parse(), also taking a fraction of a second (one or more digits after the seconds); the
// instant keeps its first three digits.
std::optional<QDateTime> parseFractional(const QString &text);

} // namespace TaviISO8601
