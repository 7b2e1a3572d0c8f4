/*
 * trimSpacesAndTabs moves two indices inward from the ends; nonBlankLines turns CR LF into LF,
 * splits on LF and keeps the pieces that are not empty after that trim.
 */
#include "QuillonApp/ViewModels/StudioTextLines.h"

namespace StudioTextLines {

QString trimSpacesAndTabs(const QString &text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    // end never passes begin, so an all-blank text gives an empty result: for " \t " begin reaches
    // 3, end stays 3, mid(3, 0).
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QStringList nonBlankLines(const QString &text, bool trim)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString &piece : unified.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = trimSpacesAndTabs(piece);
        // Blankness is judged on the trimmed piece, but with trim false the piece is kept as it
        // was.
        if (!trimmed.isEmpty())
            lines << (trim ? trimmed : piece);
    }
    return lines;
}

} // namespace StudioTextLines
