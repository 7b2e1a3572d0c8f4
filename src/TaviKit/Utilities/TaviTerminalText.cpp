#include "TaviKit/Utilities/TaviTerminalText.h"

#include <algorithm>

namespace TaviTerminalText {

QString escapeControls(const QString &text)
{
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7f && u <= 0x9f);
    };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!isControl(c)) {
            shown += c;
            continue;
        }
        const char16_t u = c.unicode();
        // C1 controls have no one-byte form in UTF-8: they are written as the code point.
        shown += u < 0x80 ? QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0'))
                          : QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, QLatin1Char('0'));
    }
    return shown;
}

} // namespace TaviTerminalText
