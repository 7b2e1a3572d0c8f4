#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TaviLZFSEErrorKind {
    truncated,        // the input ends before the end-of-stream marker
    badMagic,         // an unknown block kind
    unsupportedBlock, // a block kind this decoder does not read
    corruptBlock,     // a block whose contents cannot be decoded
    outputTooLarge,   // the stream would decode beyond the allowed size
};

struct TaviLZFSEErrorPayload {
    qsizetype offset = 0;
    QString detail{};
    bool operator==(const TaviLZFSEErrorPayload &) const = default;
};

// Why an LZFSE stream could not be decoded.
class TaviLZFSEError : public TaviErrorOf<TaviLZFSEError, TaviLZFSEErrorKind, TaviLZFSEErrorPayload>
{
public:
    TaviLZFSEError(Kind kind, qsizetype offset, const QString &detail) : TaviErrorOf(kind, {offset, detail}) {}

    // Byte offset of the block (or the point) where decoding stopped.
    qsizetype offset() const { return payload().offset; }
    QString detail() const { return payload().detail; }

private:
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
