#pragma once

#include <QString>

// User-perceived characters (extended grapheme clusters). Every count, prefix
// and suffix the kit takes "in characters" goes through these helpers, never
// through UTF-16 code units.
namespace TaviGraphemes {

// Number of characters in the text.
qsizetype count(const QString &text);

// True when the code-unit position lies between two characters (0 and the
// text's length always do).
bool isBoundary(const QString &text, qsizetype position);

// The code-unit position after the first n characters (the length when the
// text is shorter).
qsizetype positionAfter(const QString &text, qsizetype n);

// The first / last n characters (the whole text when it is shorter).
QString left(const QString &text, qsizetype n);
QString right(const QString &text, qsizetype n);

} // namespace TaviGraphemes
