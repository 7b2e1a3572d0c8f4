#pragma once

#include <QList>
#include <QString>

// Texts name a command, an option or a file as a Markdown code span: the words between two
// backticks ("Install `tor` with …"). The words stay as they are written; what draws a text
// shows such a span in the monospaced font without its backticks, and where a text can only
// be drawn in one font (a tray tooltip), without the backticks.
//
// A span opens at a backtick and closes at the next one, with at least one character between
// them; a backtick that closes nothing (a lone one, or the second of "``") is an ordinary
// character.
namespace TaviCodeSpans {

struct Span
{
    QString text;
    bool code = false;

    bool operator==(const Span &other) const = default;
};

// The text in runs of ordinary text and code spans (without their backticks), in order; no
// run is empty, and two ordinary runs never follow each other.
QList<Span> split(const QString &text);
// Whether the text holds at least one code span.
bool contains(const QString &text);
// The text with the backticks of its code spans dropped.
QString plain(const QString &text);

} // namespace TaviCodeSpans
