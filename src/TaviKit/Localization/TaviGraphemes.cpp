/*
 * Counts, tests and cuts text in extended grapheme clusters using Qt's QTextBoundaryFinder. Every
 * function first runs the isSimple scan. When that scan passes, each UTF-16 code unit is taken as
 * one character and no finder is built. Otherwise a fresh finder walks the text from one end.
 */
#include "TaviKit/Localization/TaviGraphemes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace TaviGraphemes {

// Fast path: printable ASCII never combines with its neighbours except in a
// CR LF pair, so for such text every code unit is one character.
static bool isSimple(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Any code unit of 0x80 or more, or a CR, sends the text to the finder. For example, "e"
        // followed by U+0301 fails here at the accent.
        if (u >= 0x80 || u == u'\r')
            return false;
    }
    return true;
}

qsizetype count(const QString &text)
{
    if (isSimple(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // toNextBoundary moves past position 0 on its first call and returns -1 after the last
    // boundary, so n counts clusters. An empty text never enters the loop and gives 0.
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

bool isBoundary(const QString &text, qsizetype position)
{
    // Negative positions and positions past the end are never boundaries; 0 and the length always
    // are.
    if (position <= 0 || position >= text.size())
        return position == 0 || position == text.size();
    if (isSimple(text))
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

qsizetype positionAfter(const QString &text, qsizetype n)
{
    if (n <= 0)
        return 0;
    if (isSimple(text))
        return std::min<qsizetype>(n, text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out of characters before n, so the whole length is the answer.
        if (next < 0)
            return text.size();
        position = next;
    }
    return position;
}

QString left(const QString &text, qsizetype n)
{
    return text.left(positionAfter(text, n));
}

QString right(const QString &text, qsizetype n)
{
    if (n <= 0)
        return {};
    if (isSimple(text))
        return text.right(n);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype position = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype previous = finder.toPreviousBoundary();
        // Reaching the start before n characters means the text is shorter, so all of it is
        // returned.
        if (previous < 0)
            return text;
        position = previous;
    }
    return text.mid(position);
}

} // namespace TaviGraphemes
