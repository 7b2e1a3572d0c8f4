#pragma once

#include <QByteArray>
#include <QStringList>

// Splits one output stream of the daemon into lines. Each pipe has its own
// splitter, so a partial line of standard output is never completed by bytes
// of standard error. Bytes are split first and decoded as UTF-8 per line, so a
// character cut between two reads stays whole.
class TorOutputLineSplitter
{
public:
    // A line longer than this without a line feed is handed on in pieces.
    static constexpr qsizetype maximumLineLength = 64 * 1024;

    // The complete, non-blank lines the chunk finishes (CR LF counts as LF).
    QStringList feed(const QByteArray &chunk);
    // The unfinished last line, if it is not blank; the splitter is empty afterwards.
    QStringList finish();
    void reset() { m_remainder.clear(); }

private:
    static void appendLine(QStringList &lines, QByteArray line);
    QByteArray m_remainder;
};
