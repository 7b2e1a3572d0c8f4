#include "TaviKit/Localization/TaviLZFSEDecoder.h"
#include "TaviKit/Localization/TaviLZFSEError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(QUILLON_TEST_FIXTURES "/lzfse/") + name;
}

QByteArray readFixture(const QString &name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray sha256Hex(const QByteArray &data)
{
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
    }

    void decodesReferenceStreams()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, digest);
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
            QCOMPARE(error.offset(), offset);
            QVERIFY(!error.description(TaviLanguage::en).isEmpty());
        }
    }

    // Every prefix of a valid stream is rejected, never decoded in part.
    void rejectsEveryTruncation()
    {
        const QByteArray whole = readFixture("mixed-blocks.bin.lzfse");
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            bool rejected = false;
            try {
                TaviLZFSEDecoder::decode(whole.left(cut));
            } catch (const TaviLZFSEError &) {
                rejected = true;
            }
            QVERIFY2(rejected, qPrintable(QStringLiteral("prefix of %1 bytes decoded").arg(cut)));
        }
    }

    void boundsTheOutput()
    {
        try {
            TaviLZFSEDecoder::decode(readFixture("large-pack.json.lzfse"), 100000);
            QFAIL("decoded beyond the bound");
        } catch (const TaviLZFSEError &error) {
            QCOMPARE(error.kind(), TaviLZFSEError::Kind::outputTooLarge);
        }
    }
};

QTEST_GUILESS_MAIN(TestTaviLZFSEDecoder)
#include "tst_TaviLZFSEDecoder.moc"
