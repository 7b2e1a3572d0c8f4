#pragma once

#include <QString>
#include <QStringList>

// Lines of text as the bridge lines and the installer's output are read.
namespace StudioTextLines {

// Without spaces and tabs at either end; other white space (a lone carriage return) stays.
QString trimSpacesAndTabs(const QString &text);
// The pieces of `text` between line breaks (CR LF counts as one) that hold more than spaces and
// tabs; `trim` also trims those off each piece.
QStringList nonBlankLines(const QString &text, bool trim);

} // namespace StudioTextLines
