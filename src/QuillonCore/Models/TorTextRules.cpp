/*
 * Counts and cuts text by grapheme clusters with Qt's boundary finder, and trims white space. Both
 * functions walk the same boundaries, so a prefix of characterCount(text) clusters is the whole
 * text.
 */
#include "TorTextRules.h"

#include <QTextBoundaryFinder>

namespace TorTextRules {

qsizetype characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each call lands on the end of the next cluster. For 'e', a combining accent and 'x', the
    // calls return 2, 3 and then -1, so the count is 2.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString characterPrefix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // Text with fewer clusters than count runs out of boundaries and comes back whole.
        if (next == -1)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

QString trimmed(const QString &text)
{
    // QString::trimmed removes every Unicode white-space character, line
    // breaks included, and leaves other characters alone.
    return text.trimmed();
}

} // namespace TorTextRules
