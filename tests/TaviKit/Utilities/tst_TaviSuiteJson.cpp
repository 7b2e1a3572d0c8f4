/*
 * Tests the JSON helpers and the ISO 8601 date functions. TaviISO8601 parses and formats
 * whole-second timestamps; TaviJsonObjectReader reads typed fields and records any failure for
 * ok(); TaviJsonObjectWriter builds an object field by field and hands it out from finish(). Table
 * JSON is written with j so no quotes need escaping. Writer output is fed back through the reader
 * to show each value survives the round trip.
 */
#include "TaviKit/Utilities/TaviISO8601.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

#include <QTest>

#include <cmath>
#include <limits>

// JSON text written with single quotes, to keep the tables readable.
static QByteArray j(const char *text)
{
    // Every single quote becomes a double quote, so a table string cannot contain a literal
    // apostrophe.
    return QByteArray(text).replace('\'', '"');
}

// The epoch column's mark for a refused date.
static constexpr qint64 kRefused = std::numeric_limits<qint64>::min();

class TestTaviSuiteJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesOnlyWholeSecondDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("epoch");
        // 11:30 at +02:00 and 08:30 at -01:00 are the same instant as 09:30 UTC, so all three rows
        // share one epoch value.
        QTest::newRow("utc") << "2026-05-01T09:30:00Z" << qint64(1777627800);
        QTest::newRow("offset") << "2026-05-01T11:30:00+02:00" << qint64(1777627800);
        QTest::newRow("negative offset") << "2026-05-01T08:30:00-01:00" << qint64(1777627800);
        // Any fraction is refused, even .000, as are a missing zone, a space or lowercase t
        // separator, and trailing text.
        QTest::newRow("fraction") << "2026-05-01T09:30:00.5Z" << kRefused;
        QTest::newRow("fraction zero") << "2026-05-01T09:30:00.000Z" << kRefused;
        QTest::newRow("no zone") << "2026-05-01T09:30:00" << kRefused;
        QTest::newRow("space") << "2026-05-01 09:30:00Z" << kRefused;
        QTest::newRow("lower t") << "2026-05-01t09:30:00Z" << kRefused;
        // Impossible calendar dates and hour 24 are refused, not rolled over.
        QTest::newRow("bad day") << "2026-02-30T09:30:00Z" << kRefused;
        QTest::newRow("hour 24") << "2026-05-01T24:00:00Z" << kRefused;
        QTest::newRow("short year") << "226-05-01T09:30:00Z" << kRefused;
        QTest::newRow("trailing") << "2026-05-01T09:30:00Zx" << kRefused;
        QTest::newRow("empty") << "" << kRefused;
        // Years 0001 to 9999 are accepted at both ends, also when an offset is what reaches them.
        QTest::newRow("last second") << "9999-12-31T23:59:59Z" << qint64(253402300799);
        QTest::newRow("last second, offset") << "9999-12-31T22:59:59-01:00" << qint64(253402300799);
        QTest::newRow("first second") << "0001-01-01T00:00:00Z" << qint64(-62135596800);
        QTest::newRow("first second, offset") << "0001-01-01T01:00:00+01:00" << qint64(-62135596800);
        // The range check uses the UTC instant: 23:30 at -01:00 is 00:30 UTC in year 10000, so it
        // is refused although the text shows year 9999.
        QTest::newRow("offset into year 10000") << "9999-12-31T23:30:00-01:00" << kRefused;
        QTest::newRow("offset into year 0") << "0001-01-01T00:30:00+01:00" << kRefused;
        QTest::newRow("year 0") << "0000-06-01T00:00:00Z" << kRefused;
    }
    void parsesOnlyWholeSecondDates()
    {
        QFETCH(QString, text);
        QFETCH(qint64, epoch);
        const auto parsed = TaviISO8601::parse(text);
        // kRefused lets one epoch column express both outcomes; a refused row expects nullopt.
        QCOMPARE(parsed.has_value(), epoch != kRefused);
        if (!parsed)
            return;
        QCOMPARE(parsed->toSecsSinceEpoch(), epoch);
        // What is read can be written and read back.
        const auto again = TaviISO8601::parse(TaviISO8601::format(*parsed));
        QVERIFY(again);
        QCOMPARE(*again, *parsed);
    }

    void formatsUtcWithoutFraction()
    {
        // The input holds 999 ms and a +01:00 offset; format drops the milliseconds and writes UTC
        // with Z.
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(1777627800999, Qt::UTC).toOffsetFromUtc(3600);
        QCOMPARE(TaviISO8601::format(t), QStringLiteral("2026-05-01T09:30:00Z"));
    }

    void readerIsStrictAboutTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::newRow("all good") << j("{'n':3,'w':2147483647,'d':1.5,'b':true,'s':'x','extra':[1]}") << true;
        // Whole doubles such as 3.0 are accepted for integers, and plain integers for numbers.
        QTest::newRow("whole double") << j("{'n':3.0,'w':1,'d':1,'b':false,'s':''}") << true;
        QTest::newRow("fraction for integer") << j("{'n':3.5,'w':1,'d':1,'b':true,'s':'x'}") << false;
        // int32 refuses 2^31, one past its maximum.
        QTest::newRow("beyond 32 bits") << j("{'n':3,'w':2147483648,'d':1,'b':true,'s':'x'}") << false;
        QTest::newRow("text for number") << j("{'n':'3','w':1,'d':1,'b':true,'s':'x'}") << false;
        QTest::newRow("number for bool") << j("{'n':3,'w':1,'d':1,'b':1,'s':'x'}") << false;
        // A null required string fails just like a missing key.
        QTest::newRow("null required") << j("{'n':3,'w':1,'d':1,'b':true,'s':null}") << false;
        QTest::newRow("missing") << j("{'n':3,'w':1,'d':1,'b':true}") << false;
        QTest::newRow("largest 64-bit") << j("{'n':9223372036854775807,'w':1,'d':1,'b':true,'s':''}") << true;
        QTest::newRow("smallest 64-bit") << j("{'n':-9223372036854775808,'w':1,'d':1,'b':true,'s':''}") << true;
        QTest::newRow("past 64 bits") << j("{'n':9223372036854775808,'w':1,'d':1,'b':true,'s':''}") << false;
        // As a double this value rounds to 2^63, one past the qint64 maximum, and the row expects
        // it to be refused.
        QTest::newRow("largest written as a decimal") << j("{'n':9223372036854775807.0,'w':1,'d':1,'b':true,'s':''}") << false;
        // 1e300 is whole but lies far outside 64 bits.
        QTest::newRow("huge exponent") << j("{'n':1e300,'w':1,'d':1,'b':true,'s':''}") << false;
    }

    // Integers come back exactly, also beyond the 53 bits a double holds.
    void readsIntegersExactly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("value");
        QTest::newRow("largest") << j("{'n':9223372036854775807}") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << j("{'n':-9223372036854775808}") << std::numeric_limits<qint64>::min();
        // 2^53 + 1 is the first integer a double cannot hold, so this row shows integers are not
        // read through a double.
        QTest::newRow("2^53 + 1") << j("{'n':9007199254740993}") << qint64(9007199254740993);
        // A whole value in exponent form is accepted.
        QTest::newRow("whole double") << j("{'n':-4.0e3}") << qint64(-4000);
    }
    void readsIntegersExactly()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, value);
        // parseObject's result is dereferenced without a check, so each row must hold a valid
        // object.
        TaviJsonObjectReader r(*TaviJsonObjectReader::parseObject(json));
        QCOMPARE(r.int64("n"), value);
        QVERIFY(r.ok());
    }
    void readerIsStrictAboutTypes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        const auto object = TaviJsonObjectReader::parseObject(json);
        QVERIFY(object);
        TaviJsonObjectReader r(*object);
        // Reading goes on after a failed field; ok() reports whether any read in the sequence
        // failed.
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
        // Keys come out in call order, not sorted.
        QCOMPARE(*w.finish(), j("{'z':'a\\'b\\\\c\\n\\u0001") + QString(QStringLiteral("é")).toUtf8()
                                  + j("','a':-7,'d':0.25,'l':['x']}"));
        // Round trip through the reader.
        TaviJsonObjectReader r(*TaviJsonObjectReader::parseObject(*w.finish()));
        QCOMPARE(r.string("z"), QStringLiteral("a\"b\\c\n\x01é"));

        TaviJsonObjectWriter nan;
        // NaN has no JSON form, so finish() gives nullopt for the whole object.
        nan.number("x", std::nan(""));
        QVERIFY(!nan.finish());
    }

    // Every text comes back as it was written, also one with a surrogate that lost its pair
    // (another program may have written it; it has no UTF-8 form, so it is escaped).
    void writerKeepsEveryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        // A proper surrogate pair is written as its four-byte UTF-8 form.
        QTest::newRow("pair") << QString::fromUcs4(U"a\U0001F600b") << QByteArray("\"a\xF0\x9F\x98\x80" "b\"");
        QTest::newRow("lone high") << QString(QChar(0xD800)) << QByteArray(R"("\ud800")");
        QTest::newRow("lone low inside") << (QStringLiteral("x") + QChar(0xDFFF) + QStringLiteral("y"))
                                         << QByteArray(R"("x\udfffy")");
        QTest::newRow("high at the end") << (QStringLiteral("é") + QChar(0xDBFF))
                                         << QByteArray("\"\xC3\xA9\\udbff\"");
        QTest::newRow("low before high") << (QString(QChar(0xDC00)) + QChar(0xD800))
                                         << QByteArray(R"("\udc00\ud800")");
    }
    void writerKeepsEveryText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        // quoted gives the written form, quotes included; the reader must then restore even the
        // lone surrogates.
        QCOMPARE(TaviJsonObjectWriter::quoted(text), written);
        TaviJsonObjectWriter w;
        w.string("t", text);
        TaviJsonObjectReader r(*TaviJsonObjectReader::parseObject(*w.finish()));
        QCOMPARE(r.string("t"), text);
    }
};

QTEST_GUILESS_MAIN(TestTaviSuiteJson)
#include "tst_TaviSuiteJson.moc"
