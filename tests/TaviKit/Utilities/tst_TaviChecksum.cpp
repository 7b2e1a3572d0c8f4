/*
 * Tests TaviChecksum's whole-file SHA-256 and its partial fingerprint against digests computed
 * here with QCryptographicHash, and the error raised for a missing file. Files go into a
 * QTemporaryDir through writeFile, which aborts the run with qFatal unless every byte was written.
 * pattern fills them so that each byte position has a deterministic, varying value.
 */
#include "TaviKit/Utilities/TaviChecksum.h"
#include "TaviKit/Utilities/TaviChecksumError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) & 0xff);
    return data;
}

QString hexSha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace

class TestTaviChecksum : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sha256DoesNotDependOnChunkSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("chunk");
        // The chunk is only a read size. Zero and negative values are raised and huge ones capped,
        // so the digest always matches a one-shot hash of the content.
        QTest::newRow("empty file") << 0 << qint64(4096);
        QTest::newRow("one byte chunks") << 1000 << qint64(1);
        QTest::newRow("odd chunk") << 100'000 << qint64(777);
        QTest::newRow("zero chunk clamped") << 5000 << qint64(0);
        QTest::newRow("negative chunk clamped") << 5000 << qint64(-8);
        QTest::newRow("huge chunk capped") << 5000 << std::numeric_limits<qint64>::max();
    }

    void sha256DoesNotDependOnChunkSize()
    {
        QFETCH(int, size);
        QFETCH(qint64, chunk);
        QTemporaryDir dir;
        const QByteArray content = pattern(size);
        const QString path = writeFile(dir, "data.bin", content);
        QCOMPARE(TaviChecksum::sha256(path, chunk), hexSha256(content));
        // Zero-byte input is also checked against a fixed expected digest.
        if (size == 0)
            QCOMPARE(TaviChecksum::sha256(path, chunk),
                     QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    }

    void fingerprintSamplesHeadAndTail()
    {
        QTemporaryDir dir;
        QByteArray content = pattern(10'000);
        const QString a = writeFile(dir, "a.bin", content);
        QByteArray middleChanged = content;
        // Byte 5000 lies outside the first and last 100 bytes, so the fingerprint must not change.
        middleChanged[5000] = char(middleChanged[5000] ^ 0xff);
        const QString b = writeFile(dir, "b.bin", middleChanged);
        QByteArray tailChanged = content;
        // Byte 9990 falls inside the sampled tail, bytes 9900 to 9999.
        tailChanged[9990] = char(tailChanged[9990] ^ 0xff);
        const QString c = writeFile(dir, "c.bin", tailChanged);
        // One extra byte changes both the size prefix and the tail.
        const QString d = writeFile(dir, "d.bin", content + "x");

        const QString fingerprint = TaviChecksum::partialFingerprint(a, 100);
        QCOMPARE(TaviChecksum::partialFingerprint(b, 100), fingerprint);
        QVERIFY(TaviChecksum::partialFingerprint(c, 100) != fingerprint);
        QVERIFY(TaviChecksum::partialFingerprint(d, 100) != fingerprint);

        // The documented layout: size (8 bytes, little-endian), head, tail.
        char size[8];
        qToLittleEndian<qint64>(10'000, size);
        // Example: the eight bytes of 10000 in little-endian order, then bytes 0 to 99, then bytes
        // 9900 to 9999.
        QCOMPARE(fingerprint, hexSha256(QByteArray(size, 8) + content.left(100) + content.right(100)));
        // A sample covering the file reads it once, without a tail.
        QCOMPARE(TaviChecksum::partialFingerprint(a, 10'000), hexSha256(QByteArray(size, 8) + content));
        // A sample size of zero means defaultSampleBytes.
        QCOMPARE(TaviChecksum::partialFingerprint(a, 0), TaviChecksum::partialFingerprint(a, TaviChecksum::defaultSampleBytes));
    }

    void missingFilesThrow()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.bin");
        // Both entry points throw TaviChecksumError for a missing file.
        QVERIFY_THROWS_EXCEPTION(TaviChecksumError, TaviChecksum::sha256(missing));
        try {
            TaviChecksum::partialFingerprint(missing);
            QFAIL("no error");
        } catch (const TaviChecksumError &error) {
            // The fingerprint reports the failure as attributesUnreadable, and its English
            // description names the missing path.
            QCOMPARE(error.kind(), TaviChecksumError::Kind::attributesUnreadable);
            QVERIFY(error.description(TaviLanguage::en).contains(missing));
        }
    }
};

QTEST_GUILESS_MAIN(TestTaviChecksum)
#include "tst_TaviChecksum.moc"
