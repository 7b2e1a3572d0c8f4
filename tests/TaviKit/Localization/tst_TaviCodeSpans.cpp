/*
 * Tests how a text is split into plain and code spans at backtick pairs, the plain text with the
 * backticks removed, and whether any code span exists.
 */
#include "TaviKit/Localization/TaviCodeSpans.h"

#include <QTest>

using Span = TaviCodeSpans::Span;

// Lets the span list serve as a test data column.
Q_DECLARE_METATYPE(QList<Span>)

// Code spans in texts: the words between two backticks, and what a lone backtick is.
class tst_TaviCodeSpans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Span>>("spans");
        QTest::addColumn<QString>("plain");
        QTest::newRow("none") << "Exit Country Selector" << QList<Span>{{"Exit Country Selector", false}}
                              << "Exit Country Selector";
        QTest::newRow("one, in the middle")
            << "Strict Exit Nodes (`StrictNodes 1`)"
            << QList<Span>{{"Strict Exit Nodes (", false}, {"StrictNodes 1", true}, {")", false}}
            << "Strict Exit Nodes (StrictNodes 1)";
        QTest::newRow("two, side by side")
            << "(`SETCONF ExitNodes={XX}` + `NEWNYM`)"
            << QList<Span>{{"(", false}, {"SETCONF ExitNodes={XX}", true}, {" + ", false}, {"NEWNYM", true}, {")", false}}
            << "(SETCONF ExitNodes={XX} + NEWNYM)";
        QTest::newRow("the whole text") << "`tor`" << QList<Span>{{"tor", true}} << "tor";
        // Backticks pair from the left: the first one opens and the second closes "s ", so a
        // backtick meant as an apostrophe still starts a span.
        QTest::newRow("a lone backtick stays") << "it`s `tor" << QList<Span>{{"it", false}, {"s ", true}, {"tor", false}}
                                               << "its tor";
        QTest::newRow("unclosed") << "press ` to start" << QList<Span>{{"press ` to start", false}} << "press ` to start";
        // An empty pair is kept as text and the scan goes on, so the later `c` is still a code
        // span.
        QTest::newRow("an empty pair is text")
            << "a `` b `c`" << QList<Span>{{"a `` b ", false}, {"c", true}} << "a `` b c";
        // An empty text gives no spans at all, not one empty plain span.
        QTest::newRow("empty") << "" << QList<Span>{} << "";
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QList<Span>, spans);
        QCOMPARE(TaviCodeSpans::split(text), spans);
        QTEST(TaviCodeSpans::plain(text), "plain");
        // contains must agree with the split: it is true exactly when some span is code.
        QCOMPARE(TaviCodeSpans::contains(text), std::any_of(spans.cbegin(), spans.cend(), [](const Span &s) { return s.code; }));
    }
};

QTEST_GUILESS_MAIN(tst_TaviCodeSpans)
#include "tst_TaviCodeSpans.moc"
