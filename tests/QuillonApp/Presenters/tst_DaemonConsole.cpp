/*
 * Checks DaemonConsole: build takes the console lines and a language and returns the kept tail of
 * lines, the placeholder and copy flags, and the texts. copyRequest turns lines into a clipboard
 * request with its toast text, and footerVersion reads the version from a bundle's info map.
 */
#include "ConsoleTestLines.h"

#include "QuillonApp/Presenters/DaemonConsole.h"

#include <QTest>

// The tor console: the lines it keeps, its copy, its texts and the footer's version.
class tst_DaemonConsole : public QObject
{
    Q_OBJECT

private slots:
    void console_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<QString>("firstShown"); // empty: no box
        QTest::addColumn<int>("shownCount");
        // No lines means a placeholder, a disabled copy button and no lines shown.
        QTest::newRow("empty") << 0 << true << QString() << 0;
        QTest::newRow("one line") << 1 << false << "line 1" << 1;
        QTest::newRow("40 lines") << 40 << false << "line 1" << 40;
        QTest::newRow("41 lines") << 41 << false << "line 2" << 40;
        QTest::newRow("200 lines") << 200 << false << "line 161" << 40;
    }

    void console()
    {
        QFETCH(int, lineCount);
        QFETCH(bool, placeholder);
        QFETCH(QString, firstShown);
        QFETCH(int, shownCount);
        const QStringList lines = numberedLines(lineCount);
        const DaemonConsole console = DaemonConsole::build({lines, TaviLanguage::en});
        QCOMPARE(console.showsPlaceholder, placeholder);
        QCOMPARE(console.copyEnabled, !placeholder);

        const QStringList shown = console.lines;
        QCOMPARE(shown.size(), shownCount);
        if (shownCount > 0) {
            QCOMPARE(shown.first(), firstShown);
            QCOMPARE(shown.last(), lines.last());
        }

        // Copy holds every kept line, joined by line feeds, none after the last.
        const StudioClipboardRequest copy = DaemonConsole::copyRequest(lines);
        QCOMPARE(copy.text.split(QLatin1Char('\n')), lineCount ? lines : QStringList{QString()});
        QVERIFY(!copy.text.endsWith(QLatin1Char('\n')));
        QCOMPARE(copy.toastText(TaviLanguage::en), QStringLiteral("Copied Tor console output to clipboard."));
        QCOMPARE(copy.toastText(TaviLanguage::tr), QStringLiteral("Tor konsol çıktısı panoya kopyalandı."));
    }

    void consoleTexts()
    {
        const auto en = DaemonConsole::build({{}, TaviLanguage::en});
        QCOMPARE(en.placeholder, QStringLiteral("Tor daemon stdout notices will stream here when connected."));
        QCOMPARE(en.copyButton, QStringLiteral("Copy"));
        const auto tr = DaemonConsole::build({{}, TaviLanguage::tr});
        QCOMPARE(tr.title, QStringLiteral("Canlı Tor Servis Konsolu"));
        QCOMPARE(tr.placeholder, QStringLiteral("Bağlanıldığında Tor servis bildirimleri burada canlı akacaktır."));
    }

    void footerVersionFallbacks_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("shown");
        // A missing version and build fall back to 1.0.0 and 100. Values are trimmed, so a blank
        // build also falls back.
        QTest::newRow("no version, no build") << QVariantMap() << "v1.0.0 (100)";
        QTest::newRow("blank build") << QVariantMap{{"CFBundleShortVersionString", " 2.1.0 "}, {"CFBundleVersion", "  "}}
                                     << "v2.1.0 (100)";
        QTest::newRow("both given") << QVariantMap{{"CFBundleShortVersionString", "2.1.0"}, {"CFBundleVersion", "7"}}
                                    << "v2.1.0 (7)";
    }

    void footerVersionFallbacks()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, shown);
        // The paths do not exist, so only the given info map can supply the version.
        const TaviBundle bundle(QStringLiteral("/nonexistent"), QStringLiteral(":/nonexistent"), info);
        QCOMPARE(DaemonConsole::footerVersion(bundle).detailedDisplay(), shown);
    }
};

QTEST_GUILESS_MAIN(tst_DaemonConsole)
#include "tst_DaemonConsole.moc"
