#include "TaviKit/Design/TaviTextFit.h"

#include <QFontMetricsF>
#include <QList>
#include <QTextBoundaryFinder>

namespace TaviTextFit {

QString elideAtWord(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The ends of words, from the last one back; the first end whose text fits wins.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    QList<qsizetype> ends;
    for (qsizetype at = words.toNextBoundary(); at > 0; at = words.toNextBoundary()) {
        if (words.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
            ends.prepend(at);
    }
    for (qsizetype end : std::as_const(ends)) {
        // A word the text ends with would not have been cut.
        if (end >= text.size())
            continue;
        const QString cut = text.left(end).trimmed() + ellipsis;
        if (metrics.horizontalAdvance(cut) <= width)
            return cut;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

} // namespace TaviTextFit
