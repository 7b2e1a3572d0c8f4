/*
 * Checks TaviByteFormatter's text for byte counts, rates, durations, savings percentages and CSV
 * fields against exact strings. initTestCase switches both Qt's default locale and the C locale to
 * German before any test runs. Any locale-sensitive number formatting would then print a decimal
 * comma and fail the comparisons.
 */
#include "TaviKit/Utilities/TaviByteFormatter.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

class TestTaviByteFormatter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A locale with a decimal comma must not leak into the texts.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }

    void formatsByteCounts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        // Units step by 1000. Counts below 1000 print as whole bytes, KB and MB get one decimal,
        // and GB and TB get two.
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("999") << qint64(999) << "999 B";
        QTest::newRow("1000") << qint64(1000) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 999950 / 1000 = 999.95 rounds to 1000.0, but the unit stays KB because it is chosen
        // before rounding.
        QTest::newRow("unit does not carry over") << qint64(999'950) << "1000.0 KB";
        QTest::newRow("1 MB") << qint64(1'000'000) << "1.0 MB";
        QTest::newRow("1.5 GB") << qint64(1'500'000'000) << "1.50 GB";
        QTest::newRow("TB") << qint64(2'345'000'000'000) << "2.35 TB";
        // TB is the largest unit: 9223372036854775807 / 10^12 prints as 9223372.04.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9223372.04 TB";
        QTest::newRow("negative") << qint64(-5) << "0 B";
    }

    void formatsByteCounts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(TaviByteFormatter::format(bytes), expected);
    }

    void formatsRates_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0 B/s";
        QTest::newRow("999.4") << 999.4 << "999 B/s";
        // Whole bytes per second round half away from zero, and the unit is again chosen before
        // rounding, so 999.5 gives "1000 B/s".
        QTest::newRow("999.5 rounds up, unit kept") << 999.5 << "1000 B/s";
        QTest::newRow("0.5 away from zero") << 0.5 << "1 B/s";
        QTest::newRow("1500") << 1500.0 << "1.5 KB/s";
        QTest::newRow("MB") << 2'340'000.0 << "2.3 MB/s";
        QTest::newRow("GB") << 2.5e9 << "2.50 GB/s";
        QTest::newRow("negative") << -1.0 << "0 B/s";
        // NaN and negative rates both fall back to zero.
        QTest::newRow("NaN") << std::nan("") << "0 B/s";
    }

    void formatsRates()
    {
        QFETCH(double, rate);
        QFETCH(QString, expected);
        QCOMPARE(TaviByteFormatter::formatRate(rate), expected);
    }

    void formatsDurations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "00:00";
        // 59.5 rounds to 60 seconds, giving "01:00". Below an hour the format is MM:SS; from 3600
        // it is H:MM:SS, with unpadded hours that may exceed two digits.
        QTest::newRow("59.5") << 59.5 << "01:00";
        QTest::newRow("3599") << 3599.0 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        QTest::newRow("hours beyond two digits") << 90061.0 << "25:01:01";
        QTest::newRow("negative") << -10.0 << "00:00";
        QTest::newRow("NaN") << std::nan("") << "00:00";
        // Infinity is clamped to 9223372036854775807 seconds: 2562047788015215 hours plus 30
        // minutes and 7 seconds.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "2562047788015215:30:07";
    }

    void formatsDurations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(TaviByteFormatter::formatDuration(seconds), expected);
    }

    void computesSavings()
    {
        // The result is the percentage saved relative to the first argument: 200 down to 50 saves
        // 75. A first argument of zero or less gives 0, and growth gives a negative value (100 to
        // 150 is -50).
        QCOMPARE(TaviByteFormatter::savingsPercent(200, 50), 75.0);
        QCOMPARE(TaviByteFormatter::savingsPercent(0, 10), 0.0);
        QCOMPARE(TaviByteFormatter::savingsPercent(-3, 10), 0.0);
        QCOMPARE(TaviByteFormatter::savingsPercent(100, 150), -50.0);
    }

    void quotesCsvFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A field starting with a formula character gets an apostrophe prefix inside the quotes.
        QTest::newRow("formula minus") << "-5" << "\"'-5\"";
        QTest::newRow("formula equals") << "=SUM(A1)" << "\"'=SUM(A1)\"";
        QTest::newRow("plus") << "+1" << "\"'+1\"";
        QTest::newRow("at") << "@cmd" << "\"'@cmd\"";
        QTest::newRow("tab") << "\tx" << "\"'\tx\"";
        QTest::newRow("carriage return") << "\rx" << "\"'\rx\"";
        // A carriage return directly followed by a line feed gets no prefix, unlike a lone
        // carriage return.
        QTest::newRow("CR LF is one character") << "\r\nx" << "\"\r\nx\"";
        // Every field is wrapped in quotes, and embedded quotes are doubled.
        QTest::newRow("quote doubled") << "a\"b" << "\"a\"\"b\"";
        QTest::newRow("plain text is quoted too") << "abc" << "\"abc\"";
        QTest::newRow("empty") << "" << "\"\"";
    }

    void quotesCsvFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TaviByteFormatter::csvSafeField(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestTaviByteFormatter)
#include "tst_TaviByteFormatter.moc"
