/*
 * Hashes a file with SHA-256 by reading fixed-size chunks into one reused buffer. It either hashes
 * the whole file or hashes its size and its first and last samples. Open, seek and read failures
 * become TaviChecksumError.
 */
#include "TaviKit/Utilities/TaviChecksum.h"

#include "TaviKit/Utilities/TaviChecksumError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace TaviChecksum {

namespace {

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw TaviChecksumError(TaviChecksumError::Kind::openFailed, file.fileName(), file.errorString());
}

// Feeds up to `count` bytes from the file's current position into the hash,
// one bounded chunk at a time.
void feed(QFile &file, QCryptographicHash &hash, qint64 count, qint64 chunkSize)
{
    // The buffer is never larger than the count, so a small sample does not allocate a full chunk.
    QByteArray buffer(qsizetype(std::min(count, chunkSize)), Qt::Uninitialized);
    while (count > 0) {
        const qint64 got = file.read(buffer.data(), std::min<qint64>(count, buffer.size()));
        if (got < 0)
            throw TaviChecksumError(TaviChecksumError::Kind::readFailed, file.fileName(), file.errorString());
        // At end of file the loop stops early, so a sample larger than the file reads only what is
        // there.
        if (got == 0)
            return;
        hash.addData(QByteArrayView(buffer.constData(), qsizetype(got)));
        count -= got;
    }
}

} // namespace

QString sha256(const QString &path, qint64 chunkSize)
{
    // For example, 0 becomes 65,536 and 32 MiB is capped at 16 MiB.
    chunkSize = chunkSize <= 0 ? defaultChunkSize : std::min(chunkSize, maximumChunkSize);
    QFile file(path);
    openForReading(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(qsizetype(chunkSize), Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            throw TaviChecksumError(TaviChecksumError::Kind::readFailed, path, file.errorString());
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), qsizetype(got)));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString partialFingerprint(const QString &path, qint64 sampleBytes)
{
    if (sampleBytes <= 0)
        sampleBytes = defaultSampleBytes;
    const QFileInfo info(path);
    if (!info.exists())
        throw TaviChecksumError(TaviChecksumError::Kind::attributesUnreadable, path,
                                QStringLiteral("no such file"));
    // The size is taken before the file is opened; if the file later shrinks, feed() just stops at
    // end of file.
    const qint64 size = info.size();

    QFile file(path);
    openForReading(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char sizeBytes[8];
    qToLittleEndian<qint64>(size, sizeBytes);
    // Hashing the size first makes files of different lengths with the same samples give different
    // fingerprints.
    hash.addData(QByteArrayView(sizeBytes, 8));
    feed(file, hash, sampleBytes, defaultChunkSize);
    // Samples may overlap: with size 100,000 and a sample of 65,536, the tail starts at offset
    // 34,464. Once the size is no larger than the sample, the first read already covered the file.
    if (sampleBytes < size) {
        if (!file.seek(size - sampleBytes))
            throw TaviChecksumError(TaviChecksumError::Kind::readFailed, path, file.errorString());
        feed(file, hash, sampleBytes, defaultChunkSize);
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace TaviChecksum
