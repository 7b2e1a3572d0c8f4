/*
 * Splits text into plain and code spans marked by single backticks; contains and plain are both
 * built on split. An unmatched backtick and an empty pair "``" stay in the plain text.
 */
#include "TaviKit/Localization/TaviCodeSpans.h"

namespace TaviCodeSpans {

namespace {

constexpr QChar kBacktick = QLatin1Char('`');

void append(QList<Span> &spans, const QString &text, bool code)
{
    // Empty pieces are dropped; a plain piece joins a preceding plain span instead of starting a
    // new one.
    if (text.isEmpty())
        return;
    if (!code && !spans.isEmpty() && !spans.last().code)
        spans.last().text += text;
    else
        spans.append(Span{text, code});
}

} // namespace

QList<Span> split(const QString &text)
{
    QList<Span> spans;
    qsizetype plainFrom = 0;
    qsizetype at = text.indexOf(kBacktick);
    while (at >= 0) {
        const qsizetype close = text.indexOf(kBacktick, at + 1);
        if (close < 0)
            break;
        // Example: "a``b" stays one plain span.
        if (close == at + 1) {
            // "``" holds nothing: the pair is ordinary text.
            at = text.indexOf(kBacktick, close + 1);
            continue;
        }
        append(spans, text.mid(plainFrom, at - plainFrom), false);
        append(spans, text.mid(at + 1, close - at - 1), true);
        plainFrom = close + 1;
        at = text.indexOf(kBacktick, plainFrom);
    }
    // The rest, with any unmatched backtick, is plain.
    append(spans, text.mid(plainFrom), false);
    return spans;
}

bool contains(const QString &text)
{
    for (const Span &span : split(text)) {
        if (span.code)
            return true;
    }
    return false;
}

QString plain(const QString &text)
{
    QString joined;
    // Code spans keep their content without backticks; "run `ls` now" gives "run ls now".
    for (const Span &span : split(text))
        joined += span.text;
    return joined;
}

} // namespace TaviCodeSpans
