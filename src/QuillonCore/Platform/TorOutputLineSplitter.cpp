/*
 * Buffers bytes until a line feed and hands on each finished line, decoded and without its
 * trailing CR. The rest stays in m_remainder for the next feed() or for finish().
 */
#include "QuillonCore/Platform/TorOutputLineSplitter.h"

#include <QString>

void TorOutputLineSplitter::appendLine(QStringList &lines, QByteArray line)
{
    // Only one CR is dropped, so CR LF ends a line just as LF does.
    if (line.endsWith('\r'))
        line.chop(1);
    // Only spaces and tabs make a line blank; any other byte keeps it.
    bool blank = true;
    for (char c : std::as_const(line)) {
        if (c != ' ' && c != '\t') {
            blank = false;
            break;
        }
    }
    if (!blank)
        lines.append(QString::fromUtf8(line));
}

QStringList TorOutputLineSplitter::feed(const QByteArray &chunk)
{
    QStringList lines;
    m_remainder.append(chunk);
    qsizetype start = 0;
    for (;;) {
        const qsizetype newline = m_remainder.indexOf('\n', start);
        if (newline < 0)
            break;
        appendLine(lines, m_remainder.mid(start, newline - start));
        start = newline + 1;
    }
    // Removing the consumed bytes once, after the loop, keeps the work linear in the chunk size.
    m_remainder.remove(0, start);
    // Example: 150 KiB without a line feed gives two 64 KiB pieces and keeps 22 KiB waiting.
    while (m_remainder.size() > maximumLineLength) {
        appendLine(lines, m_remainder.left(maximumLineLength));
        m_remainder.remove(0, maximumLineLength);
    }
    return lines;
}

QStringList TorOutputLineSplitter::finish()
{
    QStringList lines;
    appendLine(lines, m_remainder);
    m_remainder.clear();
    return lines;
}
