#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Why an LZFSE stream could not be decoded.
class TaviLZFSEError : public std::exception
{
public:
    enum class Kind {
        truncated,        // the input ends before the end-of-stream marker
        badMagic,         // an unknown block kind
        unsupportedBlock, // a block kind this decoder does not read
        corruptBlock,     // a block whose contents cannot be decoded
        outputTooLarge,   // the stream would decode beyond the allowed size
    };

    TaviLZFSEError(Kind kind, qsizetype offset, const QString &detail);

    Kind kind() const { return m_kind; }
    // Byte offset of the block (or the point) where decoding stopped.
    qsizetype offset() const { return m_offset; }
    QString detail() const { return m_detail; }
    QString description(TaviLanguage language) const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    qsizetype m_offset;
    QString m_detail;
    QByteArray m_what;
};
