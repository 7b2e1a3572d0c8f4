#pragma once

#include <QChar>
#include <QString>

// Text from elsewhere (a server's answer, a file, a path, another program's reply) as a command
// line tool writes it to a terminal: every control character is shown by a visible escape, so
// the text cannot move the cursor, clear the screen, set the window title or start a line of
// its own; nor can it turn the rest of the line around or break it (the marks, embeddings,
// overrides and isolates that set the direction of text, the line and paragraph separators).
// Printable text, Turkish letters and emoji included, stays as it is.
namespace TaviTerminalText {

// Whether `c` acts on the line instead of showing: a C0 control (line feed and tab included),
// DEL, a C1 control, U+200E/U+200F, U+202A to U+202E, U+2066 to U+2069, U+2028 or U+2029.
bool actsOnTheLine(QChar c);

// Each character that acts on the line written as an escape: C0 controls and DEL as "\x1b", the
// others as their code point, "\u009b", "\u202e".
QString escapeControls(const QString &text);

} // namespace TaviTerminalText
