#include "TaviKit/Utilities/TaviTerminalText.h"

#include <QTest>

// Text from elsewhere as a terminal is shown it: controls escaped, everything printable kept.
class TestTaviTerminalText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapesControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Exit IP 203.0.113.9 · Tor=YES" << "Exit IP 203.0.113.9 · Tor=YES";
        QTest::newRow("Turkish and emoji kept") << QStringLiteral("Çıkış ülkesi İstanbul 🧅 — ok")
                                                << QStringLiteral("Çıkış ülkesi İstanbul 🧅 — ok");
        // Only ESC and BEL are replaced; the brackets and parameters of each sequence stay as
        // plain text, so the sequence has no effect.
        QTest::newRow("clear screen, title, bell") << QStringLiteral("515 \x1b[2J\x1b]0;TITLE\x07 no")
                                                   << QStringLiteral("515 \\x1b[2J\\x1b]0;TITLE\\x07 no");
        // Newline, carriage return and tab are escaped too, so the output always stays on one
        // line.
        QTest::newRow("line breaks and tab") << QStringLiteral("a\nb\r\tc") << QStringLiteral("a\\x0ab\\x0d\\x09c");
        QTest::newRow("NUL and DEL") << QString(QChar(0)) + QStringLiteral("x\x7f")
                                     << QStringLiteral("\\x00x\\x7f");
        QTest::newRow("C1: CSI, NEL, the last") << QStringLiteral("\u009b2J\u0085\u009f")
                                                << QStringLiteral("\\u009b2J\\u0085\\u009f");
        QTest::newRow("next to C1, printable") << QStringLiteral("\u00a0\u00a9") << QStringLiteral("\u00a0\u00a9");
        QTest::newRow("direction overrides and isolates")
            << QStringLiteral("515 \u202eKO\u202c \u2066x\u2069 \u202a\u202b\u202d\u2067\u2068")
            << QStringLiteral("515 \\u202eKO\\u202c \\u2066x\\u2069 \\u202a\\u202b\\u202d\\u2067\\u2068");
        QTest::newRow("direction marks") << QStringLiteral("a\u200eb\u200fc") << QStringLiteral("a\\u200eb\\u200fc");
        QTest::newRow("line and paragraph separators") << QStringLiteral("\u2028line\u2029par")
                                                       << QStringLiteral("\\u2028line\\u2029par");
        // Their neighbours (a joiner, the hyphenation point, the narrow no-break space) and
        // right-to-left letters stay as they are.
        QTest::newRow("next to them, kept") << QStringLiteral("\u200d\u2027\u202f\u0645\u05d0")
                                            << QStringLiteral("\u200d\u2027\u202f\u0645\u05d0");
        // An existing backslash is not doubled, so this input comes back unchanged.
        QTest::newRow("a backslash stays") << QStringLiteral("C:\\x1b") << QStringLiteral("C:\\x1b");
        // Empty text gives empty text.
        QTest::newRow("empty") << QString() << QString();
    }

    void escapesControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TaviTerminalText::escapeControls(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestTaviTerminalText)
#include "tst_TaviTerminalText.moc"
