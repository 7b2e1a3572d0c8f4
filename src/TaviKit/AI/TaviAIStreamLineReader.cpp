/*
 * Implements the line splitter. feed scans each chunk for LF or CR and joins the bytes since the
 * last terminator onto any partial line carried over from earlier chunks. Each completed line is
 * decoded and appended to the output. Bytes after the last terminator stay in m_partial until the
 * next feed or finish. m_afterCR remembers a CR that ended a chunk, so the LF that may open the
 * next chunk is dropped.
 */
#include "TaviKit/AI/TaviAIStreamLineReader.h"

bool TaviAIStreamLineReader::feed(QByteArrayView bytes, QList<QString> &lines)
{
    if (m_overflowed)
        return false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r') {
            m_afterCR = false;
            continue;
        }
        // The LF of a CRLF whose CR ended the line already.
        if (c == '\n' && m_afterCR && i == start && m_partial.isEmpty()) {
            m_afterCR = false;
            start = i + 1;
            continue;
        }
        m_partial.append(bytes.sliced(start, i - start));
        // Checked before the line is appended, so an over-long line is never delivered.
        if (m_partial.size() > maxLineBytes) {
            m_overflowed = true;
            return false;
        }
        lines.append(QString::fromUtf8(m_partial));
        m_partial.clear();
        m_afterCR = c == '\r';
        start = i + 1;
    }
    // Also checked on the leftover bytes, so a line that never ends stops the reader once it
    // passes the limit.
    m_partial.append(bytes.sliced(start));
    if (m_partial.size() > maxLineBytes) {
        m_overflowed = true;
        return false;
    }
    return true;
}

std::optional<QString> TaviAIStreamLineReader::finish()
{
    // After an overflow, finish returns nothing even though bytes are still held.
    if (m_overflowed || m_partial.isEmpty())
        return std::nullopt;
    const QString line = QString::fromUtf8(m_partial);
    m_partial.clear();
    return line;
}
