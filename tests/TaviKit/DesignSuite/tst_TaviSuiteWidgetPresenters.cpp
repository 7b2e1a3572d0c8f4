/*
 * Pins down the pure presenters behind the suite widgets without drawing anything: percent
 * rounding, the virtual-memory header pill, the gauge card with its buttons and feedback texts,
 * the quick-actions strip and the offload banner. Most cases pair a `_data` slot that lists rows
 * with a slot of the same name. That slot QFETCHes a row, builds the view model once and compares
 * its fields. Virtual-memory rows carry an Edit lambda that summaryWith applies over a half-used
 * 16 GB baseline, so each row states only what differs. Banner rows go through progress(), which
 * fixes four steps, bilingual phase texts and 1.5 GB moved.
 */
#include "TaviKit/Design/Suite/TaviOffloadBanner.h"
#include "TaviKit/Design/Suite/TaviSuiteFigures.h"
#include "TaviKit/Design/Suite/TaviSuiteQuickActions.h"
#include "TaviKit/Design/Suite/TaviSuiteTone.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryGaugeCard.h"
#include "TaviKit/Design/Suite/TaviVirtualMemoryPill.h"
#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviGlassTokens.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using Summary = TaviVirtualMemorySummary;
using Edit = std::function<void(Summary &)>;

// Registers the lambda type with the meta-type system, so QTest can hold an Edit in a data column
// and QFETCH can give it back.
Q_DECLARE_METATYPE(Edit)

namespace {

// Starts every summary at 16 GB physical with 8 GB used and "normal" pressure, then lets the row's
// edit override fields. Fields the edit leaves alone keep their defaults, which the card shows as
// off or zero. 8 of 16 GB is why cardOnStandby expects "8.00 GB / 16.00 GB (50%)".
Summary summaryWith(const Edit &edit)
{
    Summary s;
    s.physicalTotalBytes = 16'000'000'000;
    s.physicalUsedBytes = 8'000'000'000;
    s.pressureLevel = QStringLiteral("normal");
    // An empty Edit, as from Edit() or {}, must not be invoked, since calling an empty
    // std::function throws std::bad_function_call.
    if (edit)
        edit(s);
    return s;
}

// Builds a record of four steps with 1.5 GB moved toward `target`, which is 4 GB unless given, so
// a running banner reads "1.50 GB / 4.00 GB". Passing a target of 0 is how bannerButtonsAndSizes
// empties the byte text.
PellucidOffloadLiveProgress progress(bool running, bool completed, qint64 step, double fraction,
                                     const QString &pressure = QStringLiteral("normal"), qint64 target = 4'000'000'000)
{
    PellucidOffloadLiveProgress p(QDateTime::currentDateTimeUtc(), running, completed, step, 4, 0.0,
                                  QStringLiteral("Swap wave"), QStringLiteral("Swap dalgası"),
                                  QStringLiteral("moving pages"), QStringLiteral("sayfalar taşınıyor"), 1'500'000'000,
                                  target, {}, pressure);
    // As a decoded record carries it: unclamped.
    p.fractionCompleted = fraction;
    return p;
}

} // namespace

class tst_TaviSuiteWidgetPresenters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows fix rounding half away from zero: 0.5 to 1, -0.5 to -1, 99.5 to 100. They also fix
    // two kinds of overflow. A non-finite percent, NaN or infinity, gives 0, while a finite one
    // beyond the qint64 range saturates at its minimum or maximum.
    void percentagesRoundHalfAwayAndSaturate_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("rounded");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("0.4") << 0.4 << qint64(0);
        QTest::newRow("0.5") << 0.5 << qint64(1);
        QTest::newRow("-0.5") << -0.5 << qint64(-1);
        QTest::newRow("99.5") << 99.5 << qint64(100);
        QTest::newRow("NaN") << std::nan("") << qint64(0);
        QTest::newRow("infinity") << inf << qint64(0);
        QTest::newRow("1e300") << 1e300 << std::numeric_limits<qint64>::max();
        QTest::newRow("-1e300") << -1e300 << std::numeric_limits<qint64>::min();
    }
    // The comparison is exact. The banner rows expect the same saturated value in their percent
    // text, "9223372036854775807%" for a fraction of 1e300.
    void percentagesRoundHalfAwayAndSaturate()
    {
        QFETCH(double, percent);
        QFETCH(qint64, rounded);
        QCOMPARE(TaviSuiteFigures::roundedPercent(percent), rounded);
    }

    // Each row gives the pill's expected tone, symbol and title for one summary. Read together,
    // the rows rank critical pressure over an active pool or RAM disk, and those over warning
    // pressure. Critical gives the danger tone even with a pool. A RAM disk or pool gives the
    // srgb(169, 139, 255) tone and the timemachine symbol even under warning. Warning with only
    // swap gives the warning tone.
    void pill_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("language");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        // The pool part of the title is the virtual size: 8e9 bytes printed with two decimals as
        // "8.00 GB".
        QTest::newRow("critical with pools") << Edit([](Summary &s) {
            s.pressureLevel = "critical";
            s.activeDiskPoolCount = 1;
            s.diskPoolVirtualBytes = 8'000'000'000;
        }) << int(TaviLanguage::en) << TaviGlassTokens::danger() << "externaldrive.badge.timemachine"
                                             << "VM: Pool 8.00 GB";
        QTest::newRow("warning with swap only") << Edit([](Summary &s) {
            s.pressureLevel = "warning";
            s.swapTotalBytes = 4'000'000'000;
            s.swapUsedBytes = 2'000'000'000;
        }) << int(TaviLanguage::en) << TaviGlassTokens::warning() << "memorychip" << "VM: Swap 2.00 GB";
        QTest::newRow("warning with a RAM disk") << Edit([](Summary &s) {
            s.pressureLevel = "warning";
            s.mountedRAMDiskCount = 1;
            s.ramDiskTotalBytes = 2'000'000'000;
        }) << int(TaviLanguage::en) << TaviColor::srgb(169, 139, 255) << "externaldrive.badge.timemachine"
                                           << "VM: RAMDisk 2.00 GB";
        // Edit() is empty, so the baseline stands and the title falls back to the plain "VM ON"
        // text, which is localized in the next row.
        QTest::newRow("normal, nothing") << Edit() << int(TaviLanguage::en) << TaviColor::srgb(56, 232, 255)
                                         << "memorychip" << "VM ON";
        QTest::newRow("normal, nothing, Turkish") << Edit() << int(TaviLanguage::tr) << TaviColor::srgb(56, 232, 255)
                                                  << "memorychip" << "Sanal Bellek ON";
        // With both a pool and swap the title joins them with " + ", pool first, and the storage
        // tone is used since pressure is normal.
        QTest::newRow("pool and swap") << Edit([](Summary &s) {
            s.activeDiskPoolCount = 1;
            s.diskPoolVirtualBytes = 8'000'000'000;
            s.swapTotalBytes = 4'000'000'000;
            s.swapUsedBytes = 2'000'000'000;
        }) << int(TaviLanguage::en) << TaviColor::srgb(169, 139, 255) << "externaldrive.badge.timemachine"
                                       << "VM: Pool 8.00 GB + Swap 2.00 GB";
        // Pressure is matched case-sensitively: "Critical" is not "critical" and falls through to
        // the normal tone, symbol and title.
        QTest::newRow("Critical counts as normal") << Edit([](Summary &s) { s.pressureLevel = "Critical"; })
                                                   << int(TaviLanguage::en) << TaviColor::srgb(56, 232, 255)
                                                   << "memorychip" << "VM ON";
    }
    // Fill and border come from the main tone, faded by TaviSuiteTones::faded to 0.2 and 0.45, so
    // the rows list only the tone itself.
    void pill()
    {
        QFETCH(Edit, edit);
        QFETCH(int, language);
        QFETCH(QColor, color);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        // The language travels as an int in the data column and is cast back to
        // TaviLanguage::Value here.
        const auto pill = TaviVirtualMemoryPill::build({summaryWith(edit), TaviLanguage::Value(language)});
        QCOMPARE(pill.color, color);
        QCOMPARE(pill.fillColor, TaviSuiteTones::faded(color, 0.2));
        QCOMPARE(pill.borderColor, TaviSuiteTones::faded(color, 0.45));
        QCOMPARE(pill.symbol, symbol);
        QCOMPARE(pill.title, title);
    }

    // The bare baseline, with no swap, pool, sparse disk, RAM disk or frozen app, is the card's
    // resting state. It shows STANDBY in the success tone, with both side badges hidden. It has no
    // action buttons, because neither the CLI nor the install flag is set.
    void cardOnStandby()
    {
        const auto card = TaviVirtualMemoryGaugeCard::build({.summary = summaryWith({}), .accentColor = Qt::blue});
        QCOMPARE(card.stateBadge.text, QStringLiteral("STANDBY"));
        QCOMPARE(card.statusColor, TaviGlassTokens::success());
        QVERIFY(!card.effectiveBadge.visible);
        QVERIFY(!card.liveBadge.visible);
        QCOMPARE(card.gauges.at(0).valueText, QStringLiteral("8.00 GB / 16.00 GB (50%)"));
        // The accentColor input feeds the first gauge's start colour unchanged.
        QCOMPARE(card.gauges.at(0).startColor, QColor(Qt::blue));
        // With no swap, the second gauge reads "0 B (Standby)" and gets no minimum fill. This
        // differs from the first gauge's 4.0 stub in cardGaugeKeepsAStubAndTurkishTexts, so
        // nothing is drawn for it.
        QCOMPARE(card.gauges.at(1).valueText, QStringLiteral("0 B (Standby)"));
        QCOMPARE(card.gauges.at(1).fraction, 0.0);
        QCOMPARE(card.gauges.at(1).minimumFill, 0.0);
        // Pills come in a fixed order, as the pill indexes in cardFigures_data confirm: swap, disk
        // pools, sparse disk, then RAM disk with frozen apps.
        const QStringList values{card.pills.at(0).value, card.pills.at(1).value, card.pills.at(2).value,
                                 card.pills.at(3).value};
        QCOMPARE(values, (QStringList{"0 B / 0 B", "Off", "Off", "0 frozen"}));
        QCOMPARE(card.pills.at(0).detail, QString());
        // The off pills are muted, but the swap pill keeps the secondary text tone even when it is
        // empty.
        QCOMPARE(card.pills.at(0).tint, TaviGlassTokens::textSecondary());
        for (int i = 1; i < 4; ++i)
            QCOMPARE(card.pills.at(i).tint, TaviGlassTokens::textMuted());
        QVERIFY(card.actions.isEmpty());
    }

    // Each row checks the state badge, the status tone and one pill picked by index, with its
    // texts and tint. MB values keep one decimal and GB values two, so 500e6 bytes read "500.0 MB"
    // and 1e9 bytes read "1.00 GB".
    void cardFigures_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("status");
        QTest::addColumn<int>("pill");
        QTest::addColumn<QStringList>("pillTexts"); // label, value, detail
        QTest::addColumn<QColor>("pillTint");
        // Swap alone makes the card ACTIVE. 500 MB used of 2 GB gives "25%" in the detail, the
        // encryption flag appends "• AES-XTS", and three swap files put "(3)" in the label.
        QTest::newRow("encrypted swap") << Edit([](Summary &s) {
            s.swapTotalBytes = 2'000'000'000;
            s.swapUsedBytes = 500'000'000;
            s.swapEncrypted = true;
            s.swapFileCount = 3;
        }) << "ACTIVE" << TaviColor::srgb(56, 232, 255) << 0
                                        << QStringList{"Linux Swap (3)", "500.0 MB / 2.00 GB", "25% • AES-XTS"}
                                        << TaviColor::srgb(56, 232, 255);
        // Critical pressure turns the status to danger while the RAM-disk pill keeps its warning
        // tint. With no reclaimed bytes, the detail shows the RAM disk's name.
        QTest::newRow("critical with a RAM disk") << Edit([](Summary &s) {
            s.pressureLevel = "critical";
            s.mountedRAMDiskCount = 1;
            s.ramDiskTotalBytes = 1'000'000'000;
            s.ramDiskNames = {"Scratch"};
        }) << "ACTIVE" << TaviGlassTokens::danger() << 3 << QStringList{"RAM-Disk / Frozen", "1.00 GB", "Scratch"}
                                                  << TaviGlassTokens::warning();
        // Frozen apps and reclaimed bytes take the value and the detail ("2 frozen", "↓ 300.0 MB")
        // ahead of the disk name. They do not by themselves move the card out of STANDBY.
        QTest::newRow("reclaimed beats RAM disk names") << Edit([](Summary &s) {
            s.ramDiskNames = {"Scratch"};
            s.frozenAppCount = 2;
            s.reclaimedFromFrozenBytes = 300'000'000;
        }) << "STANDBY" << TaviGlassTokens::success() << 3
                                                        << QStringList{"RAM-Disk / Frozen", "2 frozen", "↓ 300.0 MB"}
                                                        << TaviGlassTokens::warning();
        // The pool value is actual disk use over virtual size, 1 GB of 8 GB, and the detail joins
        // the pool names with ", ".
        QTest::newRow("pools") << Edit([](Summary &s) {
            s.activeDiskPoolCount = 2;
            s.diskPoolVirtualBytes = 8'000'000'000;
            s.diskPoolActualDiskBytes = 1'000'000'000;
            s.diskPoolNames = {"alpha", "beta"};
        }) << "ACTIVE" << TaviColor::srgb(169, 139, 255) << 1
                               << QStringList{"mmap Disk Pools", "1.00 GB / 8.00 GB", "alpha, beta"}
                               << TaviColor::srgb(169, 139, 255);
        // A mounted sparse disk makes the card ACTIVE with the srgb(169, 139, 255) status, and its
        // pill has a tint of its own. With no disk names, the detail is empty.
        QTest::newRow("sparse disk") << Edit([](Summary &s) {
            s.mountedSparseDiskCount = 1;
            s.sparseDiskVirtualBytes = 50'000'000'000;
            s.sparseDiskActualBytes = 0;
        }) << "ACTIVE" << TaviColor::srgb(169, 139, 255) << 2
                                     << QStringList{"Virtual APFS Disk", "0 B / 50.00 GB", ""}
                                     << TaviColor::srgb(71, 230, 193);
        // Warning pressure leaves the status in the success tone; among these rows, only critical
        // pressure changes it.
        QTest::newRow("warning pressure keeps the colour") << Edit([](Summary &s) { s.pressureLevel = "warning"; })
                                                           << "STANDBY" << TaviGlassTokens::success() << 0
                                                           << QStringList{"Linux Swap", "0 B / 0 B", ""}
                                                           << TaviGlassTokens::textSecondary();
    }
    void cardFigures()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, state);
        QFETCH(QColor, status);
        QFETCH(int, pill);
        QFETCH(QStringList, pillTexts);
        QFETCH(QColor, pillTint);
        const auto card = TaviVirtualMemoryGaugeCard::build({.summary = summaryWith(edit)});
        QCOMPARE(card.stateBadge.text, state);
        QCOMPARE(card.statusColor, status);
        // The state badge's fill is the status tone faded to 0.22, whatever the state.
        QCOMPARE(card.stateBadge.fillColor, TaviSuiteTones::faded(status, 0.22));
        // The expected visibility of the effective badge is derived rather than listed: it shows
        // when the card is ACTIVE or when swap exists. summaryWith runs the edit a second time
        // just to read swapTotalBytes, which gives the same summary because each edit only assigns
        // fields.
        QCOMPARE(card.effectiveBadge.visible, state == QLatin1String("ACTIVE") || summaryWith(edit).swapTotalBytes > 0);
        // The pill column indexes into the fixed pill order, so a wrong index here compares
        // against another pill's texts.
        const TaviStatPillRow &row = card.pills.at(pill);
        QCOMPARE((QStringList{row.label, row.value, row.detail}), pillTexts);
        QCOMPARE(row.tint, pillTint);
    }

    // 32 MB used of 16 GB is a fraction of 0.002, which rounds to "(0%)". The gauge still gets a
    // 4.0 minimum fill, so a small nonzero use shows as a stub.
    void cardGaugeKeepsAStubAndTurkishTexts()
    {
        const auto tiny = TaviVirtualMemoryGaugeCard::build(
            {.summary = summaryWith([](Summary &s) { s.physicalUsedBytes = 32'000'000; })});
        QCOMPARE(tiny.gauges.at(0).valueText, QStringLiteral("32.0 MB / 16.00 GB (0%)"));
        QCOMPARE(tiny.gauges.at(0).minimumFill, 4.0);
        // The fraction is compared within 1e-12 because 32e6 / 16e9 is not exact in binary
        // floating point.
        QVERIFY(qAbs(tiny.gauges.at(0).fraction - 0.002) < 1e-12);

        // The Turkish build changes only the texts: the title, HAZIR for STANDBY, Boşta for the
        // idle gauge, donuk for frozen and Kapalı for off.
        const auto tr = TaviVirtualMemoryGaugeCard::build({.summary = summaryWith({}), .language = TaviLanguage::tr});
        QCOMPARE(tr.title, QStringLiteral("Sanal Bellek & Pellucid Havuzları"));
        QCOMPARE(tr.stateBadge.text, QStringLiteral("HAZIR"));
        QCOMPARE(tr.gauges.at(1).valueText, QStringLiteral("0 B (Boşta)"));
        QCOMPARE(tr.pills.at(3).value, QStringLiteral("0 donuk"));
        QCOMPARE(tr.pills.at(1).value, QStringLiteral("Kapalı"));
    }

    // The rows show which buttons appear. Smart Offload appears when the CLI or the install is
    // reachable. Thaw with the frozen count appears only through the CLI and only with something
    // frozen. Disk Lab appears only when installed. Nothing appears when neither is reachable,
    // even with 3 frozen apps.
    void cardButtons_data()
    {
        QTest::addColumn<bool>("cli");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("frozen");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("unreachable") << false << false << 3 << QStringList{};
        QTest::newRow("command line only, 2 frozen") << true << false << 2
                                                     << QStringList{"Smart Offload", "Thaw (2)"};
        QTest::newRow("installed, none frozen") << false << true << 0 << QStringList{"Smart Offload", "Disk Lab"};
        QTest::newRow("both, 1 frozen") << true << true << 1 << QStringList{"Smart Offload", "Thaw (1)", "Disk Lab"};
    }
    void cardButtons()
    {
        QFETCH(bool, cli);
        QFETCH(bool, installed);
        QFETCH(int, frozen);
        QFETCH(QStringList, titles);
        // Only the frozen count varies per row, so any button change traces back to the two
        // reachability flags and that count.
        const auto card = TaviVirtualMemoryGaugeCard::build({
            .summary = summaryWith([frozen](Summary &s) { s.frozenAppCount = frozen; }),
            .pellucidCLIAvailable = cli,
            .pellucidInstalled = installed,
        });
        QStringList shown;
        for (const auto &a : card.actions)
            shown << a.title;
        QCOMPARE(shown, titles);
        // Smart Offload always leads and is the active button. When more than one button shows,
        // the trailing one is not active.
        if (!card.actions.isEmpty()) {
            QCOMPARE(card.actions.at(0).action, QStringLiteral("pellucidSmartOffload"));
            QVERIFY(card.actions.at(0).isActive);
            QVERIFY(!card.actions.last().isActive || card.actions.size() == 1);
        }
    }

    // The rows give the card's feedback rule. A non-empty summary is returned as given, succeeded
    // or not. An empty one gives a localized completion text on success. On failure it gives an
    // empty string, which is still a value, not nullopt.
    void cardFeedbackTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        using K = TaviSuiteCommandKind;
        QTest::newRow("offload done, no summary") << int(K::pellucidSmartOffload) << true << "" << int(TaviLanguage::en)
                                                  << "Completed Pellucid Smart RAM Offload";
        QTest::newRow("thaw done, no summary, Turkish") << int(K::pellucidThawAll) << true << "" << int(TaviLanguage::tr)
                                                        << "Pellucid CLI ile donuk uygulamalar uyandırıldı";
        QTest::newRow("offload done with summary") << int(K::pellucidSmartOffload) << true << "Freed 2 GB"
                                                   << int(TaviLanguage::en) << "Freed 2 GB";
        QTest::newRow("thaw failed with summary") << int(K::pellucidThawAll) << false << "busy" << int(TaviLanguage::en)
                                                  << "busy";
        QTest::newRow("thaw failed without summary") << int(K::pellucidThawAll) << false << "" << int(TaviLanguage::en)
                                                     << "";
    }
    void cardFeedbackTexts()
    {
        QFETCH(int, kind);
        QFETCH(bool, succeeded);
        QFETCH(QString, summary);
        QFETCH(int, language);
        QFETCH(QString, text);
        QCOMPARE(TaviVirtualMemoryGaugeCard::feedbackText(TaviSuiteCommandKind::Value(kind), succeeded, summary,
                                                          TaviLanguage::Value(language)),
                 std::optional(text));
        // Opening the Disk Lab yields no feedback text at all: nullopt, not an empty string.
        QCOMPARE(TaviVirtualMemoryGaugeCard::feedbackText(TaviSuiteCommandKind::pellucidOpenDiskLab, true, "",
                                                          TaviLanguage::en),
                 std::nullopt);
    }

    // Frozen -1 leaves vmSummary unset and problems -1 leaves killStatus unset. Compact mode drops
    // Virtual Disk Lab, 24h Usage and Thermals & Fan. Thaw Apps appears only with frozen apps.
    // Counts enter titles only above zero. The current app's own chips are left out, and so are
    // those of siblings missing from `reachable`.
    void strip_data()
    {
        QTest::addColumn<int>("currentApp");
        QTest::addColumn<QList<int>>("reachable");
        QTest::addColumn<int>("frozen"); // -1: no summary
        QTest::addColumn<int>("problems"); // -1: no kill status
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QStringList>("titles");
        const QList<int> all{TaviSuiteApp::pellucid, TaviSuiteApp::straken, TaviSuiteApp::verrine};
        QTest::newRow("full, nothing frozen")
            << int(TaviSuiteApp::quillon) << all << 0 << 0 << false
            << QStringList{"Smart RAM Offload", "Virtual Disk Lab", "Kill Frozen", "Target Window", "Quick Kill HUD",
                           "24h Usage", "Verrine HUD", "Thermals & Fan"};
        QTest::newRow("compact, 3 frozen, 2 problems")
            << int(TaviSuiteApp::quillon) << all << 3 << 2 << true
            << QStringList{"Smart RAM Offload", "Thaw Apps (3)", "Kill Frozen (2)", "Target Window", "Quick Kill HUD",
                           "Verrine HUD"};
        QTest::newRow("shown by the offload tool")
            << int(TaviSuiteApp::pellucid) << all << 3 << -1 << true
            << QStringList{"Kill Frozen", "Target Window", "Quick Kill HUD", "Verrine HUD"};
        // With only the offload sibling reachable, its two chips remain, and five problems add no
        // kill chip.
        QTest::newRow("no summary, only the offload tool")
            << int(TaviSuiteApp::quillon) << QList<int>{TaviSuiteApp::pellucid} << -1 << 5 << false
            << QStringList{"Smart RAM Offload", "Virtual Disk Lab"};
        // The current app is the only reachable one, so the strip has no chips and is expected
        // hidden.
        QTest::newRow("offload tool, no other sibling") << int(TaviSuiteApp::pellucid)
                                                        << QList<int>{TaviSuiteApp::pellucid} << 1 << 1 << false
                                                        << QStringList{};
    }
    void strip()
    {
        QFETCH(int, currentApp);
        QFETCH(QList<int>, reachable);
        QFETCH(int, frozen);
        QFETCH(int, problems);
        QFETCH(bool, compact);
        QFETCH(QStringList, titles);
        // The language is left at its default, so the titles compare in English.
        TaviSuiteQuickActions::Inputs inputs{.currentApp = TaviSuiteApp::Value(currentApp), .compact = compact};
        for (int app : reachable)
            inputs.reachableSiblings.append(TaviSuiteApp::Value(app));
        // Summaries are built only for rows that have one, so the absence of vmSummary is tested
        // as well as a zero count.
        if (frozen >= 0)
            inputs.vmSummary = summaryWith([frozen](Summary &s) { s.frozenAppCount = frozen; });
        if (problems >= 0) {
            StrakenLiveStatus status;
            status.problematicCount = problems;
            inputs.killStatus = status;
        }
        const auto strip = TaviSuiteQuickActions::build(inputs);
        QStringList shown;
        for (const auto &chip : strip.chips) {
            shown << chip.title;
            // Only a Kill Frozen chip with a count is emphasized: it has white content, fill alpha
            // 0.30 against 0.14, and border alpha 0.65 against 0.32. Alphas are compared as
            // rounded percentages so that float error in alphaF cannot fail the check.
            const bool emphasized = chip.title.startsWith(QLatin1String("Kill Frozen ("));
            QCOMPARE(chip.emphasized, emphasized);
            QCOMPARE(chip.contentColor == QColor(Qt::white), emphasized);
            QCOMPARE(qRound(chip.fillColor.alphaF() * 100), emphasized ? 30 : 14);
            QCOMPARE(qRound(chip.borderColor.alphaF() * 100), emphasized ? 65 : 32);
        }
        QCOMPARE(shown, titles);
        // An empty strip is hidden and a non-empty one shown, while compact passes through
        // unchanged.
        QCOMPARE(strip.visible, !titles.isEmpty());
        QCOMPARE(strip.compact, compact);
    }

    // The strip's bus feedback, unlike the card's, always has text. A failure with no summary
    // names the missing CLI, and a success with no summary says the command was sent. A given
    // summary is passed through either way.
    void stripTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        using K = TaviSuiteCommandKind;
        QTest::newRow("failed, empty, Turkish") << int(K::strakenAllFrozen) << false << "" << int(TaviLanguage::tr)
                                                << "Straken CLI bulunamadı";
        QTest::newRow("failed, empty") << int(K::pellucidThawAll) << false << "" << int(TaviLanguage::en)
                                       << "Pellucid CLI is unavailable";
        QTest::newRow("done, empty") << int(K::pellucidSmartOffload) << true << "" << int(TaviLanguage::en)
                                     << "Sent Smart RAM Offload to Pellucid";
        QTest::newRow("done, empty, Turkish") << int(K::strakenAllFrozen) << true << "" << int(TaviLanguage::tr)
                                              << "Straken'e donmuş uygulamaları öldürme komutu gönderildi";
        QTest::newRow("failed with summary") << int(K::pellucidThawAll) << false << "no frozen apps"
                                             << int(TaviLanguage::en) << "no frozen apps";
    }
    void stripTexts()
    {
        QFETCH(int, kind);
        QFETCH(bool, succeeded);
        QFETCH(QString, summary);
        QFETCH(int, language);
        QFETCH(QString, text);
        // busFeedbackText returns a plain QString, compared directly, where the card's
        // feedbackText returns an optional.
        QCOMPARE(TaviSuiteQuickActions::busFeedbackText(TaviSuiteCommandKind::Value(kind), succeeded, summary,
                                                        TaviLanguage::Value(language)),
                 text);
    }

    // The rows fix how a raw fraction becomes the bar. The shown fraction is clamped to 0..1 with
    // NaN as 0, while the percent text rounds the unclamped value: 1e300 saturates and -0.3 reads
    // "-30%". A 6.0 stub appears only when the clamped fraction is above 0. A completed run takes
    // the success accent even under critical pressure.
    void banner_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("pressure");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("shownFraction");
        QTest::addColumn<double>("stub");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QString>("badge");
        const QColor violet = TaviColor::srgb(169, 139, 255);
        QTest::newRow("at 0") << true << false << 1 << 0.0 << "normal" << "0%" << 0.0 << 0.0 << violet << "STEP 1/4";
        // 0.004 is 0.4 percent, which rounds to "0%", yet the bar keeps its 6.0 stub.
        QTest::newRow("0.004") << true << false << 1 << 0.004 << "normal" << "0%" << 0.004 << 6.0 << violet
                               << "STEP 1/4";
        // 0.005 is 0.5 percent, which rounds half away from zero to "1%"; warning pressure gives
        // the warning accent.
        QTest::newRow("0.005 rounds up") << true << false << 2 << 0.005 << "warning" << "1%" << 0.005 << 6.0
                                         << TaviGlassTokens::warning() << "STEP 2/4";
        QTest::newRow("done") << false << true << 4 << 1.0 << "critical" << "100%" << 1.0 << 6.0
                              << TaviGlassTokens::success() << "DONE";
        // Pressure is matched case-sensitively, so "Critical" keeps the default accent.
        QTest::newRow("Critical is no critical") << true << false << 3 << 0.5 << "Critical" << "50%" << 0.5 << 6.0
                                                 << violet << "STEP 3/4";
        QTest::newRow("critical") << true << false << 3 << 0.5 << "critical" << "50%" << 0.5 << 6.0
                                  << TaviGlassTokens::danger() << "STEP 3/4";
        QTest::newRow("NaN") << true << false << 2 << std::nan("") << "normal" << "0%" << 0.0 << 0.0 << violet
                             << "STEP 2/4";
        QTest::newRow("1e300 stays on the track") << true << false << 2 << 1e300 << "normal"
                                                  << "9223372036854775807%" << 1.0 << 6.0 << violet << "STEP 2/4";
        QTest::newRow("below 0") << true << false << 2 << -0.3 << "normal" << "-30%" << 0.0 << 0.0 << violet
                                 << "STEP 2/4";
    }
    // Everything but the progress record is left at its default, so the texts compare in English.
    void banner()
    {
        QFETCH(bool, running);
        QFETCH(bool, completed);
        QFETCH(int, step);
        QFETCH(double, fraction);
        QFETCH(QString, pressure);
        QFETCH(QString, percent);
        QFETCH(double, shownFraction);
        QFETCH(double, stub);
        QFETCH(QColor, accent);
        QFETCH(QString, badge);
        const auto b = TaviOffloadBanner::build({progress(running, completed, step, fraction, pressure)});
        QCOMPARE(b.percentText, percent);
        QCOMPARE(b.fraction, shownFraction);
        QCOMPARE(b.minimumFill, stub);
        QCOMPARE(b.accentColor, accent);
        QCOMPARE(b.stepBadge.text, badge);
        QCOMPARE(b.stepBadge.textColor, accent);
        // The badge text and the background both follow the accent, the background faded to 0.12.
        QCOMPARE(b.backgroundColor, TaviSuiteTones::faded(accent, 0.12));
    }

    // The step symbols follow the run. Steps before stepIndex are checked. The current step shows
    // a bolt only while running and an empty circle once stopped. Every step is checked when the
    // run has completed.
    void bannerSteps_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("symbols");
        QTest::newRow("running step 3") << true << false << 3
                                        << QStringList{"checkmark.circle.fill", "checkmark.circle.fill",
                                                       "bolt.circle.fill", "circle"};
        QTest::newRow("stopped at step 3") << false << false << 3
                                           << QStringList{"checkmark.circle.fill", "checkmark.circle.fill", "circle",
                                                          "circle"};
        QTest::newRow("completed") << false << true << 4
                                   << QStringList{"checkmark.circle.fill", "checkmark.circle.fill",
                                                  "checkmark.circle.fill", "checkmark.circle.fill"};
    }
    void bannerSteps()
    {
        QFETCH(bool, running);
        QFETCH(bool, completed);
        QFETCH(int, step);
        QFETCH(QStringList, symbols);
        const auto b = TaviOffloadBanner::build({progress(running, completed, step, 0.6)});
        QStringList shown;
        for (const auto &pill : b.steps) {
            shown << pill.symbol;
            // Each pill's colour follows its symbol: success for a check, muted for an empty
            // circle and the banner accent for the current bolt. All but empty circles are
            // semibold.
            const QColor expected = pill.symbol == QLatin1String("checkmark.circle.fill") ? TaviGlassTokens::success()
                : pill.symbol == QLatin1String("circle")                                  ? TaviGlassTokens::textMuted()
                                                                                          : b.accentColor;
            QCOMPARE(pill.color, expected);
            QCOMPARE(pill.semibold, pill.symbol != QLatin1String("circle"));
        }
        QCOMPARE(shown, symbols);
        // The spinner follows isRunning alone.
        QCOMPARE(b.showsSpinner, running);
    }

    // Cancel shows only when requested and still running. A running banner shows moved over target
    // bytes, one detail line and the step row. The finished, compact banner drops the bytes and
    // steps, allows two detail lines, and uses a 5.0 bar and an 11.0 title font.
    void bannerButtonsAndSizes()
    {
        const auto running = TaviOffloadBanner::build(
            {.progress = progress(true, false, 2, 0.4), .hasCancel = true, .hasDismiss = true});
        QVERIFY(running.showsCancel);
        QVERIFY(!running.showsDismiss); // never while running
        QCOMPARE(running.bytesText, QStringLiteral("1.50 GB / 4.00 GB"));
        QCOMPARE(running.detailLines, 1);
        QVERIFY(running.showsSteps);

        const auto noCancel = TaviOffloadBanner::build({.progress = progress(true, false, 2, 0.4)});
        QVERIFY(!noCancel.showsCancel && !noCancel.showsDismiss);

        // A zero target empties the byte text even while running.
        const auto noTarget = TaviOffloadBanner::build({.progress = progress(true, false, 2, 0.4, "normal", 0)});
        QCOMPARE(noTarget.bytesText, QString());

        const auto done = TaviOffloadBanner::build(
            {.progress = progress(false, true, 4, 1.0), .compact = true, .hasCancel = true, .hasDismiss = true});
        QVERIFY(!done.showsCancel);
        QVERIFY(done.showsDismiss);
        QCOMPARE(done.bytesText, QString());
        QVERIFY(!done.showsSteps);
        QCOMPARE(done.detailLines, 2);
        QCOMPARE(done.barHeight, 5.0);
        QCOMPARE(done.titleFontSize, 11.0);

        // Turkish takes the TR phase title from the record and localizes the badge, the button
        // texts and the step titles. The dismiss text is set even when its button is hidden.
        const auto tr = TaviOffloadBanner::build(
            {.progress = progress(true, false, 2, 0.4), .language = TaviLanguage::tr, .hasCancel = true});
        QCOMPARE(tr.stepBadge.text, QStringLiteral("ADIM 2/4"));
        QCOMPARE(tr.cancelText, QStringLiteral("İptal"));
        QCOMPARE(tr.dismissText, QStringLiteral("Kapat"));
        QCOMPARE(tr.phaseTitle, QStringLiteral("Swap dalgası"));
        QCOMPARE(tr.steps.at(3).title, QStringLiteral("4. İade & Sonuç"));
    }
};

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, and the moc include compiles the
// Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(tst_TaviSuiteWidgetPresenters)
#include "tst_TaviSuiteWidgetPresenters.moc"
