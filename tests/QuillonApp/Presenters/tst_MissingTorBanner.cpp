/*
 * Checks MissingTorBanner::build, which reads whether tor and Homebrew were found, whether an
 * install is running, the installer log lines and the language. From these it produces the
 * banner's visibility, buttons, hint, title and output pane. The buttonsText helper flattens the
 * buttons into one string, so a row can state titles, order and which is primary in one column.
 * banner covers the visible text in each case. bannerButtonActions covers the action and symbol
 * behind each button before and during an install.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/MissingTorBanner.h"

#include <QTest>

using namespace StudioPresenterFixtures;

namespace {

// Joins button titles with "|" and marks the primary one with "*", for example "Install Tor via
// Homebrew*|Re-check". An empty list gives "".
QString buttonsText(const MissingTorBanner &banner)
{
    QStringList parts;
    for (const MissingTorBanner::Button &b : banner.buttons)
        parts << b.title + (b.primary ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The banner shown while tor is missing: its buttons, hint and installer output.
class tst_MissingTorBanner : public QObject
{
    Q_OBJECT

private slots:
    void banner_data()
    {
        QTest::addColumn<bool>("tor");
        QTest::addColumn<bool>("brew");
        QTest::addColumn<bool>("installing");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QStringList>("hintNames"); // pieces the hint must hold
        QTest::addColumn<QString>("output");      // "" none; else "<first shown>..<last shown>" and "+spin"

        // With Homebrew the hint is one sentence. Without it, the hint must name both install
        // commands and the Re-check button.
        const QStringList brewHint{QStringLiteral("Homebrew was detected on this computer.")};
        const QStringList noBrewHint{QStringLiteral("`sudo apt-get install tor`"), QStringLiteral("`brew install tor`"),
                                     QStringLiteral("Re-check")};
        // A found tor hides the banner, but build still fills buttons and hint as in the Homebrew
        // case, and the row checks them.
        QTest::newRow("tor found: no banner") << true << true << false << 0 << false << false
                                              << "Install Tor via Homebrew*|Re-check" << brewHint << "";
        QTest::newRow("no tor, no brew") << false << false << false << 0 << false << true << "Re-check" << noBrewHint
                                         << "";
        QTest::newRow("no tor, no brew tr")
            << false << false << false << 0 << true << true << "Kontrol Et"
            << QStringList{QStringLiteral("`sudo apt-get install tor`"), QStringLiteral("`brew install tor`"),
                           QStringLiteral("Kontrol Et")}
            << "";
        QTest::newRow("brew found") << false << true << false << 0 << false << true << "Install Tor via Homebrew*|Re-check"
                                    << brewHint << "";
        QTest::newRow("brew found tr") << false << true << false << 0 << true << true << "Homebrew ile Tor Kur*|Kontrol Et"
                                       << QStringList{QStringLiteral("Bu bilgisayarda Homebrew bulundu.")} << "";
        // While installing, Cancel is the only button and the spinner shows. All five lines are
        // kept, so the output reads 0..4.
        QTest::newRow("installing: cancel only") << false << true << true << 5 << false << true << "Cancel" << brewHint
                                                 << "0..4+spin";
        QTest::newRow("installing tr without brew") << false << false << true << 5 << true << true << "İptal"
                                                    << QStringList{QStringLiteral("Kontrol Et")} << "0..4+spin";
        // With no log lines yet there is no output pane, even while installing.
        QTest::newRow("installing, no output yet") << false << true << true << 0 << false << true << "Cancel" << brewHint
                                                   << "";
        QTest::newRow("failed install: last 18 of 120") << false << true << false << 120 << false << true
                                                        << "Install Tor via Homebrew*|Re-check" << brewHint << "102..119";
        // At exactly the cap, no line is dropped.
        QTest::newRow("exactly 18") << false << false << false << 18 << false << true << "Re-check" << noBrewHint
                                    << "0..17";
    }

    void banner()
    {
        QFETCH(bool, tor);
        QFETCH(bool, brew);
        QFETCH(bool, installing);
        QFETCH(int, lines);
        QFETCH(bool, turkish);
        QFETCH(QStringList, hintNames);

        MissingTorBanner::Inputs in;
        // Rows without tor or Homebrew leave that path at its default.
        if (tor)
            in.torBinaryPath = QStringLiteral("/usr/bin/tor");
        if (brew)
            in.homebrewBinaryPath = QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew");
        in.isInstallingTor = installing;
        for (int i = 0; i < lines; ++i)
            in.installerLogLines << QStringLiteral("line %1").arg(i);
        in.language = language(turkish);
        const MissingTorBanner banner = MissingTorBanner::build(in);

        QTEST(banner.visible, "visible");
        QTEST(buttonsText(banner), "buttons");
        for (const QString &piece : hintNames)
            QVERIFY2(banner.hint.contains(piece), qPrintable(banner.hint));
        QString output;
        if (banner.showsOutput) {
            // mid(5) strips the five-character "line " prefix, leaving the index of the first and
            // last shown line.
            output = banner.outputLines.first().mid(5) + QStringLiteral("..") + banner.outputLines.last().mid(5)
                + (banner.showsSpinner ? QStringLiteral("+spin") : QString());
            // The shown count is the number of lines or 18, whichever is smaller.
            QCOMPARE(banner.outputLines.size(), qMin(lines, 18));
        }
        QTEST(output, "output");
        // The title depends only on the language, even for the hidden banner.
        QCOMPARE(banner.title, turkish ? QStringLiteral("Tor Motoru (`tor`) Henüz Kurulu Değil")
                                       : QStringLiteral("Tor Engine (`tor`) Not Installed Yet"));
    }

    // Homebrew is found but tor is not, in the default language: install comes first and recheck
    // second.
    void bannerButtonActions()
    {
        MissingTorBanner::Inputs in;
        in.homebrewBinaryPath = QStringLiteral("/usr/local/bin/brew");
        MissingTorBanner banner = MissingTorBanner::build(in);
        QCOMPARE(banner.buttons.size(), 2);
        QCOMPARE(banner.buttons[0].action, MissingTorBanner::Action::install);
        QCOMPARE(banner.buttons[0].symbol, QStringLiteral("square.and.arrow.down.fill"));
        QCOMPARE(banner.buttons[1].action, MissingTorBanner::Action::recheck);
        QCOMPARE(banner.buttons[1].symbol, QStringLiteral("arrow.clockwise"));
        // The output pane title is set even when no install is running.
        QCOMPARE(banner.outputTitle, QStringLiteral("Homebrew Install Progress"));
        in.isInstallingTor = true;
        // Rebuilding with an install running replaces both buttons with a single cancel.
        banner = MissingTorBanner::build(in);
        QCOMPARE(banner.buttons.size(), 1);
        QCOMPARE(banner.buttons[0].action, MissingTorBanner::Action::cancel);
        QCOMPARE(banner.buttons[0].symbol, QStringLiteral("xmark"));
    }
};

QTEST_GUILESS_MAIN(tst_MissingTorBanner)
#include "tst_MissingTorBanner.moc"
