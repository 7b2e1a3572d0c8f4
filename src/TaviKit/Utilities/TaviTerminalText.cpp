#include "TaviKit/Utilities/TaviTerminalText.h"

#include <algorithm>

namespace TaviTerminalText {

bool actsOnTheLine(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) // C0, DEL, C1
           || u == 0x200e || u == 0x200f         // left-to-right and right-to-left marks
           || u == 0x2028 || u == 0x2029         // line and paragraph separators
           || (u >= 0x202a && u <= 0x202e)       // embeddings, pop, overrides
           || (u >= 0x2066 && u <= 0x2069);      // isolates and their end
}

QString escapeControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), actsOnTheLine))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!actsOnTheLine(c)) {
            shown += c;
            continue;
        }
        const char16_t u = c.unicode();
        // Only C0 and DEL have a one-byte form in UTF-8: the others are written as the code point.
        shown += u < 0x80 ? QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0'))
                          : QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, QLatin1Char('0'));
    }
    return shown;
}

} // namespace TaviTerminalText
