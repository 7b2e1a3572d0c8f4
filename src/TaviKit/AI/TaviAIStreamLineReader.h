#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Splits a streamed body into lines as its bytes arrive. A line ends at LF, CR or CRLF (also
// when the CR ends one read and the LF starts the next); the terminator is dropped. Each
// complete line is decoded as UTF-8 on its own, so a character split across reads arrives whole
// (bytes that are not UTF-8 become U+FFFD). A line longer than `maxLineBytes` is refused.
class TaviAIStreamLineReader
{
public:
    static constexpr qsizetype maxLineBytes = 1024 * 1024;

    // Appends `bytes` and moves every line they complete to `lines`. False once a line has grown
    // past `maxLineBytes` (with or without its end); the reader then takes nothing more.
    bool feed(QByteArrayView bytes, QList<QString> &lines);
    // The last line when the body ended without a terminator; nothing when there is none.
    std::optional<QString> finish();

    bool overflowed() const { return m_overflowed; }

private:
    QByteArray m_partial;
    bool m_afterCR = false;
    bool m_overflowed = false;
};
