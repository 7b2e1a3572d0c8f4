/*
 * Tests the decoder against fixture pairs of a compressed stream and its expected output, covering
 * raw, LZVN and LZFSE blocks. Damaged streams, streams with a rewritten literal bit count, every
 * strict prefix of a valid stream and an output bound must all end in a TaviLZFSEError of the
 * expected kind, never in partial output.
 */
#include "TaviKit/Localization/TaviLZFSEDecoder.h"
#include "TaviKit/Localization/TaviLZFSEError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

namespace {

QString fixture(const QString &name)
{
    // QUILLON_TEST_FIXTURES is joined to the literal at compile time, so it must expand to a
    // string literal.
    return QStringLiteral(QUILLON_TEST_FIXTURES "/lzfse/") + name;
}

QByteArray readFixture(const QString &name)
{
    QFile file(fixture(name));
    // qFatal stops the whole test run, so a missing fixture cannot pass as an empty stream.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray sha256Hex(const QByteArray &data)
{
    // toHex gives lowercase hex, matching the digests in the data rows.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestTaviLZFSEDecoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesReferenceStreams_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("raw") << "tiny.json" << QByteArray("44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
        QTest::newRow("lzvn small") << "small-flat.json" << QByteArray("ec00a8ebaafbe4810710d88045b1387b60746a5fa2b5f6c5545b5cb7d7ed7c57");
        QTest::newRow("lzvn medium") << "medium-pack.json" << QByteArray("35d0a54bdddd95901c908651dceebee4dacbe32b02b71791929bfb9582b256cc");
        QTest::newRow("lzfse, matches across blocks") << "large-pack.json" << QByteArray("9f956a4b9e0ecb7015c2da3e229cf0b7d76f33b5906975072dd9c0d664dd9071");
        QTest::newRow("lzfse, literals only") << "binary-random.bin" << QByteArray("7871b2c75c2f3492db06f5014da99425d0dd86ed7e791d513f7c64b8ca042668");
        QTest::newRow("lzfse, raw, lzvn in one stream") << "mixed-blocks.bin" << QByteArray("1f040fe9a3db6da6a0d654138ccca90f1a3e9c87b7a575b370849069b5904b3f");
        QTest::newRow("lzfse, empty literal stream") << "repeated-x.bin" << QByteArray("1f8745f0d2d1387ec1af2211a3cf417b2e9e885e853472649c1d979d0e9370e3");
        QTest::newRow("lzfse, one-byte literal stream") << "pattern-ab.txt" << QByteArray("e54d34c5bfa5e200591f6431ef65892e8b144eab639cb26ea86e7a8c8d0a0066");
    }

    void decodesReferenceStreams()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, digest);
        // Each fixture X comes as X.lzfse and X.plain. The output must equal the plain file byte
        // for byte and also match its recorded SHA-256, so a changed plain file is caught too.
        const QByteArray decoded = TaviLZFSEDecoder::decode(readFixture(name + ".lzfse"));
        QCOMPARE(decoded, readFixture(name + ".plain"));
        QCOMPARE(sha256Hex(decoded), digest);
    }

    void rejectsDamagedStreams_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qsizetype>("offset");
        QTest::newRow("truncated") << "damaged-truncated.lzfse" << int(TaviLZFSEError::Kind::truncated) << qsizetype(0);
        QTest::newRow("bad magic") << "damaged-badmagic.lzfse" << int(TaviLZFSEError::Kind::badMagic) << qsizetype(0);
        QTest::newRow("flipped bits") << "damaged-flipped.lzfse" << int(TaviLZFSEError::Kind::corruptBlock) << qsizetype(0);
        // A file with no bytes is reported as truncated, not as a bad magic.
        QTest::newRow("empty") << "damaged-empty.lzfse" << int(TaviLZFSEError::Kind::truncated) << qsizetype(0);
    }

    void rejectsDamagedStreams()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(qsizetype, offset);
        try {
            const QByteArray decoded = TaviLZFSEDecoder::decode(readFixture(name));
            QFAIL(qPrintable(QStringLiteral("decoded %1 bytes").arg(decoded.size())));
        } catch (const TaviLZFSEError &error) {
            QCOMPARE(int(error.kind()), kind);
            // Every row expects the error at offset 0.
            QCOMPARE(error.offset(), offset);
            QVERIFY(!error.description(TaviLanguage::en).isEmpty());
        }
    }

    // A short literal stream that declares more bits than it holds: the
    // literal bit count (the top bits of the block's first header field) of
    // the two short-stream fixtures rewritten.
    void rejectsShortStreamsDeclaringMissingBits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("literalBits");
        // The value is stored as literalBits + 7, so -1 writes 6 and -7 writes 0, each within the
        // three-bit field.
        QTest::newRow("no bytes, one bit short") << "repeated-x.bin.lzfse" << -1;
        QTest::newRow("no bytes, seven bits short") << "repeated-x.bin.lzfse" << -7;
        QTest::newRow("one byte, one bit declared") << "pattern-ab.txt.lzfse" << -7;
    }

    void rejectsShortStreamsDeclaringMissingBits()
    {
        QFETCH(QString, name);
        QFETCH(int, literalBits);
        QByteArray stream = readFixture(name);
        // Only a stream that starts with this block magic has the header field at offset 8 that
        // the patch below edits.
        QCOMPARE(stream.left(4), QByteArray("bvx2"));
        // Bits 60...62 of the little-endian field at offset 8 hold literalBits + 7.
        char &top = stream[8 + 7];
        // Bits 60 to 62 of an eight-byte little-endian field lie in its last byte, stream[15], as
        // bits 4 to 6, and the mask 0x8f clears only those. For literalBits -1, the byte gets 6 <<
        // 4 = 0x60 there.
        top = char((uchar(top) & 0x8f) | ((literalBits + 7) << 4));
        try {
            TaviLZFSEDecoder::decode(stream);
            QFAIL("decoded");
        } catch (const TaviLZFSEError &error) {
            QCOMPARE(error.kind(), TaviLZFSEError::Kind::corruptBlock);
        }
    }

    // Every prefix of a valid stream is rejected, never decoded in part.
    void rejectsEveryTruncation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("three kinds of block") << "mixed-blocks.bin.lzfse";
        QTest::newRow("empty literal stream") << "repeated-x.bin.lzfse";
        QTest::newRow("one-byte literal stream") << "pattern-ab.txt.lzfse";
    }

    void rejectsEveryTruncation()
    {
        QFETCH(QString, name);
        const QByteArray whole = readFixture(name);
        // cut runs from 0 to size - 1, so the empty prefix is tried and the whole stream is not.
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            bool rejected = false;
            try {
                TaviLZFSEDecoder::decode(whole.left(cut));
            } catch (const TaviLZFSEError &) {
                rejected = true;
            }
            // The message names the prefix length that decoded without an error.
            QVERIFY2(rejected, qPrintable(QStringLiteral("prefix of %1 bytes decoded").arg(cut)));
        }
    }

    void boundsTheOutput()
    {
        try {
            // The second argument caps the output at 100000 bytes; the test expects large-pack's
            // output to exceed it and raise outputTooLarge instead of returning partial data.
            TaviLZFSEDecoder::decode(readFixture("large-pack.json.lzfse"), 100000);
            QFAIL("decoded beyond the bound");
        } catch (const TaviLZFSEError &error) {
            QCOMPARE(error.kind(), TaviLZFSEError::Kind::outputTooLarge);
        }
    }
};

QTEST_GUILESS_MAIN(TestTaviLZFSEDecoder)
#include "tst_TaviLZFSEDecoder.moc"
