#pragma once

#include <QString>

// Text rules shared by the engine's records and parsers. A "character" is a
// user-perceived character (grapheme cluster); case mapping never depends on
// the locale.
namespace TorTextRules {

// Number of grapheme clusters in the text.
qsizetype characterCount(const QString &text);

// The first `count` grapheme clusters of the text (all of it when shorter).
QString characterPrefix(const QString &text, qsizetype count);

// The text without leading and trailing white space and line breaks.
QString trimmed(const QString &text);

} // namespace TorTextRules
