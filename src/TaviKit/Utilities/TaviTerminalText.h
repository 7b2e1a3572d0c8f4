#pragma once

#include <QString>

// Text from elsewhere (a server's answer, a file, a path, another program's reply) as a command
// line tool writes it to a terminal: every control character is shown by a visible escape, so
// the text cannot move the cursor, clear the screen, set the window title or start a line of
// its own. Printable text, Turkish letters and emoji included, stays as it is.
namespace TaviTerminalText {

// C0 controls (line feed and tab included) and DEL as "\x1b", C1 controls as "\u009b".
QString escapeControls(const QString &text);

} // namespace TaviTerminalText
