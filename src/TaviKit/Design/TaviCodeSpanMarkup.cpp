/*
 * Turns text with code spans into Qt rich text and can shorten it to a line limit.
 * TaviCodeSpans::split gives the spans. markup escapes each span, wraps code spans in the given
 * font family and can append an ellipsis. lineCount lays that markup out in a QTextDocument to
 * count its wrapped lines. elidedRichText binary-searches for the longest beginning, cut at
 * grapheme boundaries by beginning, that still fits.
 */
#include "TaviKit/Design/TaviCodeSpanMarkup.h"

#include "TaviKit/Localization/TaviCodeSpans.h"
#include "TaviKit/Localization/TaviGraphemes.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

namespace TaviCodeSpanMarkup {

namespace {

using TaviCodeSpans::Span;

const QString kEllipsis = QStringLiteral("\u2026");

QString escaped(const QString &text)
{
    // Escaping comes first, so the <br/> added afterwards stays markup while every character of
    // the text shows as written.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return html;
}

QString markup(const QList<Span> &spans, const QString &codeFamily, bool elided)
{
    // A family name never closes the attribute it stands in.
    QString family = codeFamily;
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const Span &span : spans) {
        if (span.code)
            html += QStringLiteral("<span style=\"font-family:'") + family + QStringLiteral("'\">") + escaped(span.text)
                + QStringLiteral("</span>");
        else
            html += escaped(span.text);
    }
    if (elided)
        html += kEllipsis;
    return html + QStringLiteral("</span>");
}

// Lines the rich text takes at `width` in `font`, laid out as a text item lays out rich text.
int lineCount(const QString &html, const QFont &font, qreal width)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setHtml(html);
    document.setTextWidth(width);
    document.size(); // lays the document out
    int lines = 0;
    // Each paragraph is its own block, so the lines of all blocks are added up.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

// The first `characters` characters of the spans, trailing white space dropped.
QList<Span> beginning(const QList<Span> &spans, qsizetype characters)
{
    QList<Span> kept;
    for (const Span &span : spans) {
        if (characters <= 0)
            break;
        // Counts are in graphemes; a span longer than the remaining budget is cut by
        // TaviGraphemes::left, and the budget drops to zero or below, ending the loop.
        const qsizetype count = TaviGraphemes::count(span.text);
        kept.append(Span{TaviGraphemes::left(span.text, characters), span.code});
        characters -= count;
    }
    // Example: spans "ab " and code "x" with 3 characters keep "ab ", trimmed to "ab". A span left
    // empty by trimming is dropped, and the span before it is trimmed in turn.
    while (!kept.isEmpty()) {
        QString &last = kept.last().text;
        while (!last.isEmpty() && last.back().isSpace())
            last.chop(1);
        if (!last.isEmpty())
            break;
        kept.removeLast();
    }
    return kept;
}

} // namespace

QString richText(const QString &text, const QString &codeFamily)
{
    return markup(TaviCodeSpans::split(text), codeFamily, false);
}

QString elidedRichText(const QString &text, const QFont &font, const QString &codeFamily, qreal width,
                       int maximumLineCount)
{
    const QList<Span> spans = TaviCodeSpans::split(text);
    const QString whole = markup(spans, codeFamily, false);
    // !(width > 0) also catches a NaN width.
    if (!(width > 0) || maximumLineCount <= 0 || lineCount(whole, font, width) <= maximumLineCount)
        return whole;

    qsizetype total = 0;
    for (const Span &span : spans)
        total += TaviGraphemes::count(span.text);
    // The most characters that fit with the ellipsis: at least none, at most all but one.
    qsizetype fitting = 0;
    // The search takes a longer beginning as never needing fewer lines. With 10 characters it
    // first tries 5; if that fits it tries 7, otherwise 2. If even one character with the ellipsis
    // overflows, fitting stays 0 and only the ellipsis is returned.
    qsizetype low = 1;
    qsizetype high = total - 1;
    while (low <= high) {
        const qsizetype middle = low + (high - low) / 2;
        if (lineCount(markup(beginning(spans, middle), codeFamily, true), font, width) <= maximumLineCount) {
            fitting = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return markup(beginning(spans, fitting), codeFamily, true);
}

} // namespace TaviCodeSpanMarkup
