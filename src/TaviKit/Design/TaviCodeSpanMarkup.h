#pragma once

#include <QFont>
#include <QString>

// How a text with code spans (TaviCodeSpans) is drawn: as rich text (Qt's HTML subset) that
// shows each span in the monospaced font without its backticks and every other character as
// it is written (spaces and line breaks kept, nothing read as markup). The TaviCodeSpanText
// component draws its texts with it.
namespace TaviCodeSpanMarkup {

// The rich text of `text`, its code spans in the font family `codeFamily`.
QString richText(const QString &text, const QString &codeFamily);

// Rich text is not elided by the text item: this is richText() of the longest beginning of
// `text` that, followed by "…", fits in `maximumLineCount` lines of `width` in `font`
// (wrapped at word boundaries, else anywhere); the whole text when it fits, and also when
// there is no width or no line limit. The text is cut between characters, never inside one.
QString elidedRichText(const QString &text, const QFont &font, const QString &codeFamily, qreal width,
                       int maximumLineCount);

} // namespace TaviCodeSpanMarkup
