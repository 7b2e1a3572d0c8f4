/*
 * Joins the recognised lines' texts, in order, into one newline-separated string.
 */
#include "TaviKit/SystemAccess/TaviOCRResult.h"

#include <QStringList>

QString TaviOCRResult::fullText() const
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const TaviOCRLine &line : lines)
        texts.append(line.text);
    return texts.join(QLatin1Char('\n'));
}
