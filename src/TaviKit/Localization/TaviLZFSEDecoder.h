#pragma once

#include <QByteArray>

// Decoder of the LZFSE container: raw ("bvx-"), LZVN ("bvxn") and LZFSE
// blocks with compressed tables ("bvx2"), up to the end-of-stream marker
// ("bvx$"). Damaged or truncated input raises TaviLZFSEError; the decoder
// never reads outside the input, never writes outside its output and never
// returns partial output.
namespace TaviLZFSEDecoder {

constexpr qsizetype defaultMaximumOutput = 256 * 1024 * 1024;

// Throws TaviLZFSEError. maximumOutput bounds the decoded size.
QByteArray decode(const QByteArray &input, qsizetype maximumOutput = defaultMaximumOutput);

} // namespace TaviLZFSEDecoder
