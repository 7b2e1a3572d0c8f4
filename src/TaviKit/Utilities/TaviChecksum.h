#pragma once

#include <QString>
#include <QtGlobal>

// File digests in bounded memory. Both throw TaviChecksumError.
namespace TaviChecksum {

constexpr qint64 defaultChunkSize = 64 * 1024;
constexpr qint64 maximumChunkSize = 16 * 1024 * 1024;
constexpr qint64 defaultSampleBytes = 64 * 1024;

// SHA-256 of the whole file, read chunkSize bytes at a time, as 64 lower-case
// hex digits. A chunk size of zero or less means the default; larger ones are
// capped at maximumChunkSize.
QString sha256(const QString &path, qint64 chunkSize = defaultChunkSize);

// A cheap fingerprint: SHA-256 of the size (8 bytes, little-endian), the first
// sampleBytes bytes and, when the file is larger, the last sampleBytes bytes.
// A sample size of zero or less means the default.
QString partialFingerprint(const QString &path, qint64 sampleBytes = defaultSampleBytes);

} // namespace TaviChecksum
