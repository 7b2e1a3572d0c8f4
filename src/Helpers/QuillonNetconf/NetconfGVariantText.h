#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The few forms of GVariant text that gsettings prints and accepts for the proxy keys:
// strings, integers and arrays of strings.
namespace NetconfGVariantText {

// A string literal in single quotes, with backslash, quote and control characters escaped.
QString quoteString(const QString &value);

// An array of strings; the empty array is written with its type ("@as []").
QString formatStringArray(const QStringList &values);

// Reads a whole string literal (single or double quotes); nothing when the text is not one.
std::optional<QString> parseString(const QString &text);

// Reads a whole array of string literals, typed ("@as [...]") or not.
std::optional<QStringList> parseStringArray(const QString &text);

// Reads a decimal integer, optionally with a GVariant type prefix such as "int32" or "uint32".
std::optional<qint64> parseInteger(const QString &text);

// Whether two texts of one of the forms above stand for the same value ("'a'" and "\"a\"",
// "['a']" and "@as ['a']", "5" and "int32 5").
bool sameValue(const QString &a, const QString &b);

} // namespace NetconfGVariantText
