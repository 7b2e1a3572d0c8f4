// The credits views' number texts and cap parsing, and the language revision of their presenters.
#include "QuillonTestEnvironment.h"
#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"
#include "TaviKit/Design/Credits/TaviLanguageAwareUIState.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

using LimitInput = TaviCreditsUIFormatter::LimitInput;
using OptionalDouble = std::optional<double>;
// Registered so that optional caps and parse results can travel through QTest data columns.
Q_DECLARE_METATYPE(OptionalDouble)
Q_DECLARE_METATYPE(LimitInput)

namespace {

// Non-finite inputs check that amounts and caps which cannot be shown fall back to "0" or to an
// empty text.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

class tst_TaviCreditsFormatting : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;

private Q_SLOTS:
    // Non-finite and negative amounts, negative zero included, show as 0. Below 100, up to two
    // decimals are kept and trailing zeros dropped, so 7.001 gives 7 and 12.50 gives 12.5. From
    // 100 on, the amount is whole and grouped: 1234.7 gives "1,235" in English and "1.235" in
    // Turkish, and German uses the comma as its decimal mark.
    void formatCredits_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("text");
        const TaviLanguage en = TaviLanguage::en;
        const TaviLanguage tr = TaviLanguage::tr;
        QTest::newRow("NaN") << kNaN << en << "0";
        QTest::newRow("infinite") << kInfinity << en << "0";
        QTest::newRow("negative") << -5.0 << en << "0";
        QTest::newRow("negative zero") << -0.0 << en << "0";
        QTest::newRow("one decimal") << 12.5 << en << "12.5";
        QTest::newRow("two decimals") << 12.25 << en << "12.25";
        QTest::newRow("Turkish comma") << 12.5 << tr << "12,5";
        QTest::newRow("near whole") << 7.001 << en << "7";
        // 99.996 rounds at two decimals to 100.00; its trailing zeros drop and it crosses into the
        // whole-number range, giving 100.
        QTest::newRow("rounds up to 100") << 99.996 << en << "100";
        QTest::newRow("grouped from 100") << 1234.7 << en << "1,235";
        QTest::newRow("Turkish grouping") << 1234.7 << tr << "1.235";
        QTest::newRow("Turkish two decimals") << 0.75 << tr << "0,75";
        QTest::newRow("German") << 12.5 << TaviLanguage(TaviLanguage::de) << "12,5";
        // The trailing zeros go whatever the locale's digits.
        const TaviLanguage ar = TaviLanguage::ar;
        const TaviLanguage fa = TaviLanguage::fa;
        QTest::newRow("Arabic one decimal") << 12.5 << ar << QStringLiteral("١٢٫٥");
        QTest::newRow("Arabic whole") << 50.0 << ar << QStringLiteral("٥٠");
        QTest::newRow("Arabic zero") << 0.0 << ar << QStringLiteral("٠");
        QTest::newRow("Arabic two decimals") << 12.25 << ar << QStringLiteral("١٢٫٢٥");
        QTest::newRow("Persian one decimal") << 12.5 << fa << QStringLiteral("۱۲٫۵");
        QTest::newRow("Persian whole") << 50.0 << fa << QStringLiteral("۵۰");
        QTest::newRow("Persian grouping") << 1234.7 << fa << QStringLiteral("۱٬۲۳۵");
        // Halves go to the even digit.
        QTest::newRow("half down to even") << 0.125 << en << "0.12";
        QTest::newRow("half up to even") << 0.135 << en << "0.14";
        QTest::newRow("above half") << 0.1251 << en << "0.13";
        // 2.675 is held as a double just below the half, yet 2.68 is expected: the rounding goes
        // by the decimal as written, with the 7 being odd and so rounding up.
        QTest::newRow("written half up to even") << 2.675 << en << "2.68";
        // In the whole-number range a half rounds to the even neighbour, so 100.5 becomes 100 and
        // 1235.5 becomes 1236.
        QTest::newRow("whole half down to even") << 100.5 << en << "100";
        QTest::newRow("whole half up to even") << 1235.5 << tr << "1.236";
        // At two decimals, 99.995 rounds its odd 9 up, and the carry runs through every digit to
        // reach 100.00, shown as 100.
        QTest::newRow("carry") << 99.995 << en << "100";
        QTest::newRow("Arabic half to even") << 0.125 << ar << QStringLiteral("٠٫١٢");
    }

    void formatCredits()
    {
        QFETCH(double, amount);
        QFETCH(TaviLanguage, language);
        QFETCH(QString, text);
        QCOMPARE(TaviCreditsUIFormatter::formatCredits(amount, language), text);
    }

    // The unit follows the same number text: "cr" in English and "kr" in Turkish.
    void formatCreditsWithUnit()
    {
        QCOMPARE(TaviCreditsUIFormatter::formatCreditsWithUnit(1234.7, TaviLanguage::en), QStringLiteral("1,235 cr"));
        QCOMPARE(TaviCreditsUIFormatter::formatCreditsWithUnit(12.5, TaviLanguage::tr), QStringLiteral("12,5 kr"));
    }

    // Zero and negative sizes give an empty text. From 1 GiB (1073741824 bytes) on, the size is
    // shown in GB with one decimal: 2.5 GiB gives "2.5 GB". Below that it is shown in whole MB of
    // 1048576 bytes, so one byte short of a GiB rounds to 1024 MB and a single byte to 0 MB.
    void formatBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-1) << "";
        QTest::newRow("one GiB") << qint64(1073741824) << "1.0 GB";
        QTest::newRow("just under") << qint64(1073741823) << "1024 MB";
        QTest::newRow("five MiB") << qint64(5242880) << "5 MB";
        QTest::newRow("one byte") << qint64(1) << "0 MB";
        QTest::newRow("many GiB") << qint64(5) * 1073741824 / 2 << "2.5 GB";
    }

    void formatBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(TaviCreditsUIFormatter::formatBytes(bytes), text);
    }

    // Blank or zero text is valid and means no cap. Spaces group thousands and a lone comma is a
    // decimal mark, so "1 000,5" is 1000.5. A comma or point with exactly three digits after one
    // to three leading digits is refused as ambiguous grouping, unless four digits come first
    // ("1000,500") or the leading digit is 0 ("0,500"). Negative, non-finite, overflowing, hex,
    // double-signed and mixed-separator texts are refused as not a number.
    void parseLimitInput_data()
    {
        using TaviCreditsUIFormatter::Refusal;
        QTest::addColumn<QString>("typed");
        QTest::addColumn<LimitInput>("result");
        // valid with no value is the shape the editor saves as "no cap".
        const LimitInput noCap{true, std::nullopt};
        const LimitInput refused{false, std::nullopt, Refusal::notANumber};
        const LimitInput grouping{false, std::nullopt, Refusal::ambiguousGrouping};
        const auto cap = [](double value) { return LimitInput{true, value}; };
        QTest::newRow("empty") << "" << noCap;
        QTest::newRow("spaces") << "   " << noCap;
        QTest::newRow("zero") << "0" << noCap;
        QTest::newRow("padded") << " 25 " << cap(25);
        QTest::newRow("line breaks") << "\n25\t" << cap(25);
        QTest::newRow("space grouping") << "1 000" << cap(1000);
        QTest::newRow("decimal comma") << "2,5" << cap(2.5);
        QTest::newRow("exponent") << "1e3" << cap(1000);
        QTest::newRow("small") << "0.004" << cap(0.004);
        QTest::newRow("leading zero comma") << "0,500" << cap(0.5);
        QTest::newRow("plus sign") << "+7" << cap(7);
        QTest::newRow("spaced decimal comma") << "1 000,5" << cap(1000.5);
        QTest::newRow("four digits and three") << "1000,500" << cap(1000.5);
        QTest::newRow("negative") << "-1" << refused;
        QTest::newRow("letters") << "abc" << refused;
        QTest::newRow("both separators") << "1.000,5" << refused;
        QTest::newRow("inf") << "inf" << refused;
        QTest::newRow("nan") << "nan" << refused;
        // 1e999 overflows a double to infinity, so it is refused like "inf".
        QTest::newRow("huge") << "1e999" << refused;
        QTest::newRow("comma thousands") << "1,000" << grouping;
        QTest::newRow("point thousands") << "12.500" << grouping;
        QTest::newRow("three and three") << "100.000" << grouping;
        QTest::newRow("double sign") << "+-1" << refused;
        QTest::newRow("hex") << "0x10" << refused;
    }

    void parseLimitInput()
    {
        QFETCH(QString, typed);
        QFETCH(LimitInput, result);
        // Each field is compared on its own, so a failure names the field that differs.
        const LimitInput parsed = TaviCreditsUIFormatter::parseLimitInput(typed);
        QCOMPARE(parsed.valid, result.valid);
        QCOMPARE(parsed.value, result.value);
        QCOMPARE(parsed.refusal, result.refusal);
    }

    // Missing, zero, negative and non-finite caps open as an empty field. A cap within rounding of
    // a whole number opens whole, so 25.004 gives "25". Other caps open with two decimals, a point
    // and no grouping, so 12.5 gives "12.50". A cap too small to show in two decimals keeps its
    // own digits, so 0.004 stays "0.004".
    void editableNumberText_data()
    {
        QTest::addColumn<OptionalDouble>("cap");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << OptionalDouble() << "";
        QTest::newRow("zero") << OptionalDouble(0) << "";
        QTest::newRow("negative") << OptionalDouble(-3) << "";
        QTest::newRow("NaN") << OptionalDouble(kNaN) << "";
        QTest::newRow("infinite") << OptionalDouble(kInfinity) << "";
        QTest::newRow("whole") << OptionalDouble(25) << "25";
        QTest::newRow("near whole") << OptionalDouble(25.004) << "25";
        QTest::newRow("half") << OptionalDouble(12.5) << "12.50";
        QTest::newRow("spaced comma saved") << OptionalDouble(1000.5) << "1000.50";
        QTest::newRow("tiny keeps its value") << OptionalDouble(0.004) << "0.004";
        QTest::newRow("no grouping") << OptionalDouble(1234567) << "1234567";
    }

    void editableNumberText()
    {
        QFETCH(OptionalDouble, cap);
        QFETCH(QString, text);
        QCOMPARE(TaviCreditsUIFormatter::editableNumberText(cap), text);
    }

    // What a cap field opens with reads back as the same cap.
    void editableTextReadsBack_data()
    {
        QTest::addColumn<double>("cap");
        // 0.0001 and 0.004 are below what two decimals can show; they check that a tiny cap still
        // opens as a valid, nonzero number.
        for (double cap : {0.004, 0.0001, 25.0, 1000.5, 12.5})
            QTest::newRow(qPrintable(QString::number(cap))) << cap;
    }

    void editableTextReadsBack()
    {
        QFETCH(double, cap);
        // Feeds the opening text of a cap field straight back into the parser; the check allows a
        // difference under 0.005, the size of one two-decimal rounding step.
        const LimitInput back = TaviCreditsUIFormatter::parseLimitInput(TaviCreditsUIFormatter::editableNumberText(cap));
        QVERIFY(back.valid);
        QVERIFY(back.value);
        QVERIFY(qAbs(*back.value - cap) < 0.005);
    }

    // The state does not step its revision inside setCurrent. The step is queued and runs when the
    // event loop turns, once per change, and after it resolvedLanguage follows the new current
    // language.
    void languageChangeStepsTheRevisionOnceLater()
    {
        TaviLanguage::setCurrent(TaviLanguage::en);
        TaviLanguageAwareUIState state;
        QSignalSpy steps(&state, &TaviLanguageAwareUIState::languageRevisionChanged);
        TaviLanguage::setCurrent(TaviLanguage::tr);
        QCOMPARE(state.languageRevision(), 0); // not before the event loop turns
        QVERIFY(steps.wait());
        QCOMPARE(state.languageRevision(), 1);
        QCOMPARE(state.resolvedLanguage(), TaviLanguage(TaviLanguage::tr));
        TaviLanguage::setCurrent(TaviLanguage::en);
        // The second change is awaited by polling, since no spy is set up to wait on it.
        QTRY_COMPARE(state.languageRevision(), 2);
    }

    // An override code that names a known language wins over the current one and is readable
    // through the languageOverride property. An unknown code such as "nope" clears the override,
    // so the current language, en, resolves again.
    void overrideWinsOverTheCurrentLanguage()
    {
        TaviLanguage::setCurrent(TaviLanguage::en);
        TaviLanguageAwareUIState state;
        state.setLanguageOverrideCode(QStringLiteral("tr"));
        QCOMPARE(state.resolvedLanguage(), TaviLanguage(TaviLanguage::tr));
        QCOMPARE(state.property("languageOverride").toString(), QStringLiteral("tr"));
        state.setLanguageOverrideCode(QStringLiteral("nope"));
        QCOMPARE(state.languageOverride(), std::nullopt);
        QCOMPARE(state.resolvedLanguage(), TaviLanguage(TaviLanguage::en));
    }

    // Destroying a state whose step is already queued must not leave that step to run on the freed
    // object. The test passes if the queue drains without a crash.
    void stateGoneBeforeItsStepIsNotTouched()
    {
        TaviLanguage::setCurrent(TaviLanguage::en);
        auto state = std::make_unique<TaviLanguageAwareUIState>();
        TaviLanguageAwareUIState witness;
        QSignalSpy witnessSteps(&witness, &TaviLanguageAwareUIState::languageRevisionChanged);
        TaviLanguage::setCurrent(TaviLanguage::tr);
        state.reset();
        // The witness's step was queued beside the gone one's; once it ran, so had the other.
        QVERIFY(witnessSteps.wait());
        // Restores English so that the current language, which is global, does not carry into
        // later tests.
        TaviLanguage::setCurrent(TaviLanguage::en);
    }
};

QTEST_MAIN(tst_TaviCreditsFormatting)
#include "tst_TaviCreditsFormatting.moc"
