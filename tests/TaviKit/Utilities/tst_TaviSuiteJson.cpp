#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

#include <QTest>

#include <cmath>

// JSON text written with single quotes, to keep the tables readable.
static QByteArray j(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

class TestTaviSuiteJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesOnlyWholeSecondDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("epoch"); // -1: refused
        QTest::newRow("utc") << "2026-05-01T09:30:00Z" << qint64(1777627800);
        QTest::newRow("offset") << "2026-05-01T11:30:00+02:00" << qint64(1777627800);
        QTest::newRow("negative offset") << "2026-05-01T08:30:00-01:00" << qint64(1777627800);
        QTest::newRow("fraction") << "2026-05-01T09:30:00.5Z" << qint64(-1);
        QTest::newRow("fraction zero") << "2026-05-01T09:30:00.000Z" << qint64(-1);
        QTest::newRow("no zone") << "2026-05-01T09:30:00" << qint64(-1);
        QTest::newRow("space") << "2026-05-01 09:30:00Z" << qint64(-1);
        QTest::newRow("lower t") << "2026-05-01t09:30:00Z" << qint64(-1);
        QTest::newRow("bad day") << "2026-02-30T09:30:00Z" << qint64(-1);
        QTest::newRow("hour 24") << "2026-05-01T24:00:00Z" << qint64(-1);
        QTest::newRow("short year") << "226-05-01T09:30:00Z" << qint64(-1);
        QTest::newRow("trailing") << "2026-05-01T09:30:00Zx" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void parsesOnlyWholeSecondDates()
    {
        QFETCH(QString, text);
        QFETCH(qint64, epoch);
        const auto parsed = TaviISO8601::parse(text);
        QCOMPARE(parsed.has_value(), epoch >= 0);
        if (parsed)
            QCOMPARE(parsed->toSecsSinceEpoch(), epoch);
    }

    void formatsUtcWithoutFraction()
    {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(1777627800999, Qt::UTC).toOffsetFromUtc(3600);
        QCOMPARE(TaviISO8601::format(t), QStringLiteral("2026-05-01T09:30:00Z"));
    }

    void readerIsStrictAboutTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::newRow("all good") << j("{'n':3,'w':2147483647,'d':1.5,'b':true,'s':'x','extra':[1]}") << true;
        QTest::newRow("whole double") << j("{'n':3.0,'w':1,'d':1,'b':false,'s':''}") << true;
        QTest::newRow("fraction for integer") << j("{'n':3.5,'w':1,'d':1,'b':true,'s':'x'}") << false;
        QTest::newRow("beyond 32 bits") << j("{'n':3,'w':2147483648,'d':1,'b':true,'s':'x'}") << false;
        QTest::newRow("text for number") << j("{'n':'3','w':1,'d':1,'b':true,'s':'x'}") << false;
        QTest::newRow("number for bool") << j("{'n':3,'w':1,'d':1,'b':1,'s':'x'}") << false;
        QTest::newRow("null required") << j("{'n':3,'w':1,'d':1,'b':true,'s':null}") << false;
        QTest::newRow("missing") << j("{'n':3,'w':1,'d':1,'b':true}") << false;
    }
    void readerIsStrictAboutTypes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        const auto object = TaviJsonObjectReader::parseObject(json);
        QVERIFY(object);
        TaviJsonObjectReader r(*object);
        r.int64("n");
        r.int32("w");
        r.number("d");
        r.boolean("b");
        r.string("s");
        QCOMPARE(r.ok(), ok);
    }

    void writerKeepsOrderAndLeavesOutAbsentValues()
    {
        TaviJsonObjectWriter w;
        w.string("z", QStringLiteral("a\"b\\c\n\x01é"))
            .integer("a", -7)
            .number("d", 0.25)
            .string("gone", std::optional<QString>())
            .strings("l", {QStringLiteral("x")});
        QCOMPARE(*w.finish(), j("{'z':'a\\'b\\\\c\\n\\u0001") + QString(QStringLiteral("é")).toUtf8()
                                  + j("','a':-7,'d':0.25,'l':['x']}"));
        // Round trip through the reader.
        TaviJsonObjectReader r(*TaviJsonObjectReader::parseObject(*w.finish()));
        QCOMPARE(r.string("z"), QStringLiteral("a\"b\\c\n\x01é"));

        TaviJsonObjectWriter nan;
        nan.number("x", std::nan(""));
        QVERIFY(!nan.finish());
    }
};

QTEST_GUILESS_MAIN(TestTaviSuiteJson)
#include "tst_TaviSuiteJson.moc"
