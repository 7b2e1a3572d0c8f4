/*
 * Checks that TorOutputLineSplitter turns raw chunks of Tor's output into trimmed text lines. feed
 * returns the lines completed so far, and finish hands back the unfinished rest once. The rows
 * cover a CR LF ending, dropped blank lines, a kept lone CR, and a UTF-8 character cut across two
 * reads.
 */
#include "QuillonCore/Platform/TorOutputLineSplitter.h"

#include <QTest>

class TestTorOutputLineSplitter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("atEnd");
        QTest::newRow("line across two reads with CR LF")
            << QList<QByteArray>{"Dec 12 [notice] Bootstr", "apped 5% (conn): Connecting\r\n"}
            << QStringList{"Dec 12 [notice] Bootstrapped 5% (conn): Connecting"} << QStringList{};
        QTest::newRow("blank lines dropped, unfinished kept back")
            << QList<QByteArray>{"one\n\n   \t\ntwo unfinished"} << QStringList{"one"} << QStringList{"two unfinished"};
        QTest::newRow("lone CR stays") << QList<QByteArray>{"a\rb\n"} << QStringList{"a\rb"} << QStringList{};
        QTest::newRow("character cut between reads")
            << QList<QByteArray>{QByteArray("T\xc3", 2), QByteArray("\xbcrk\n", 4)} << QStringList{"Türk"}
            << QStringList{};
        QTest::newRow("blank tail not flushed") << QList<QByteArray>{"x\n  "} << QStringList{"x"} << QStringList{};
    }
    void split()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, atEnd);
        TorOutputLineSplitter splitter;
        QStringList got;
        for (const QByteArray &chunk : chunks)
            got += splitter.feed(chunk);
        QCOMPARE(got, lines);
        QCOMPARE(splitter.finish(), atEnd);
        // A second finish is empty, so the unfinished tail is never handed out twice.
        QCOMPARE(splitter.finish(), QStringList());
    }

    void overlongLineIsHandedOnInPieces()
    {
        TorOutputLineSplitter splitter;
        // Ten bytes past maximumLineLength with no newline: feed hands on one line of exactly
        // maximumLineLength characters at once, and the other 10 wait for finish.
        const QByteArray big(TorOutputLineSplitter::maximumLineLength + 10, 'x');
        const QStringList lines = splitter.feed(big);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().size(), TorOutputLineSplitter::maximumLineLength);
        QCOMPARE(splitter.finish(), QStringList{QString(10, 'x')});
    }
};

QTEST_GUILESS_MAIN(TestTorOutputLineSplitter)
#include "tst_TorOutputLineSplitter.moc"
