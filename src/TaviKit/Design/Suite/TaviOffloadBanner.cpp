/*
 * Turns one offload progress record into the banner's full display value. An accent colour chosen
 * from the run's state tints the background, border, badge, bar and current step, and the language
 * picks each text. The header, bar and detail come straight from the record's fields. The four
 * step pills are marked done, current or pending by comparing their 1-based position with the
 * record's step index. The compact flag picks the smaller sizes and hides the pills. The result is
 * a plain value, so two builds can be compared to see whether anything changed.
 */
#include "TaviKit/Design/Suite/TaviOffloadBanner.h"

#include "TaviKit/Design/Suite/TaviSuiteFigures.h"
#include "TaviKit/Design/Suite/TaviSuiteTone.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviByteFormatter.h"

#include <array>

namespace {

using Tone = TaviSuiteTone;
using TaviSuiteTones::color;
using TaviSuiteTones::faded;

struct StepTitle
{
    const char *en;
    const char *tr;
};

// Pill titles in display order; position i + 1 is compared with the record's stepIndex.
constexpr std::array<StepTitle, 4> kSteps{{
    {"1. Measure RAM", "1. Bellek Ölçümü"},
    {"2. Freeze Idle Apps", "2. Pasifleri Dondur"},
    {"3. Swap Wave", "3. Swap Dalgası"},
    {"4. Release & Verify", "4. İade & Sonuç"},
}};

} // namespace

TaviOffloadBanner TaviOffloadBanner::build(const Inputs &inputs)
{
    const PellucidOffloadLiveProgress &p = inputs.progress;
    const TaviLanguage lang = inputs.language;
    const bool compact = inputs.compact;
    // Chooses the regular size, or the compact one when the banner is compact.
    const auto pick = [compact](double regular, double small) { return compact ? small : regular; };

    TaviOffloadBanner b;
    // Pressure names are compared exactly: "Critical" is no critical pressure.
    if (p.isCompletedSummary)
        b.accentColor = color(Tone::success);
    else if (p.livePressure == QLatin1String("critical"))
        b.accentColor = color(Tone::danger);
    else if (p.livePressure == QLatin1String("warning"))
        b.accentColor = color(Tone::warning);
    else
        b.accentColor = color(Tone::violet);
    // Background and border are the accent at 12% and 40% opacity, so they follow the state colour
    // chosen above.
    b.backgroundColor = faded(b.accentColor, 0.12);
    b.borderColor = faded(b.accentColor, 0.4);

    b.showsSpinner = p.isRunning;
    // The seal is always set but is only drawn when showsSpinner is false, that is when the run is
    // not running.
    b.statusSymbol = QStringLiteral("checkmark.seal.fill");
    b.statusSymbolColor = color(Tone::success);

    // For stepIndex 2 and totalSteps 4 this gives "2/4", so the badge reads "STEP 2/4" or "ADIM
    // 2/4"; a completed summary shows "DONE" instead.
    const QString steps = QString::number(p.stepIndex) + u'/' + QString::number(p.totalSteps);
    b.stepBadge = {true,
                   p.isCompletedSummary ? taviText(QStringLiteral("DONE"), QStringLiteral("TAMAMLANDI"), lang)
                                        : taviText(QStringLiteral("STEP ") + steps, QStringLiteral("ADIM ") + steps, lang),
                   faded(b.accentColor, 0.24), b.accentColor};
    b.phaseTitle = taviText(p.phaseTitleEN, p.phaseTitleTR, lang);
    b.phaseTitleColor = color(Tone::textPrimary);
    b.secondaryColor = color(Tone::textSecondary);
    // Bytes show only while running with a positive target; otherwise the text stays empty and the
    // view hides it.
    if (p.isRunning && p.targetBytes > 0)
        b.bytesText = TaviByteFormatter::format(p.allocatedBytes) + QStringLiteral(" / ")
            + TaviByteFormatter::format(p.targetBytes);
    // A fraction of 0.456 becomes 45.6, rounds to 46 and reads "46%"; NaN or infinity reads "0%".
    b.percentText = QString::number(TaviSuiteFigures::roundedPercent(TaviSuiteFigures::finiteOrZero(p.fractionCompleted) * 100.0))
        + u'%';

    // Cancel needs a running run, and the close button needs a stopped one, so the two are never
    // offered together.
    b.showsCancel = p.isRunning && inputs.hasCancel;
    b.cancelText = taviText(QStringLiteral("Cancel"), QStringLiteral("İptal"), lang);
    b.showsDismiss = !p.isRunning && inputs.hasDismiss;
    b.dismissSymbol = QStringLiteral("xmark");
    b.dismissColor = color(Tone::textMuted);
    b.dismissText = taviText(QStringLiteral("Close"), QStringLiteral("Kapat"), lang);

    // The fill stays on its track; a started run always shows a stub.
    b.fraction = TaviSuiteFigures::clampedFraction(p.fractionCompleted);
    // Fraction 0.01 gives a 6-point stub, while 0 or NaN gives no stub and no fill.
    b.minimumFill = TaviSuiteFigures::finiteOrZero(p.fractionCompleted) > 0 ? 6.0 : 0.0;
    b.trackColor = faded(QColor(Qt::white), 0.1);
    b.fillStartColor = faded(b.accentColor, 0.75);

    b.detail = taviText(p.detailEN, p.detailTR, lang);
    // The compact banner hides the pills, so the detail may take a second line.
    b.detailLines = compact ? 2 : 1;

    b.showsSteps = !compact;
    // With a running record at stepIndex 3, pills 1 and 2 are green checks at 0.14, pill 3 is an
    // accent bolt at 0.22, and pill 4 is a muted circle at 0.06. A completed summary turns every
    // pill green.
    for (int i = 0; i < int(kSteps.size()); ++i) {
        const qint64 index = i + 1;
        TaviOffloadStepPill pill;
        pill.title = taviText(QString::fromUtf8(kSteps[i].en), QString::fromUtf8(kSteps[i].tr), lang);
        const bool current = p.isRunning && index == p.stepIndex;
        double opacity = 0.06;
        if (p.isCompletedSummary || index < p.stepIndex) {
            pill.color = color(Tone::success);
            pill.symbol = QStringLiteral("checkmark.circle.fill");
            pill.semibold = true;
            opacity = p.isCompletedSummary && current ? 0.22 : 0.14;
        } else if (current) {
            pill.color = b.accentColor;
            pill.symbol = QStringLiteral("bolt.circle.fill");
            pill.semibold = true;
            opacity = 0.22;
        } else {
            pill.color = color(Tone::textMuted);
            pill.symbol = QStringLiteral("circle");
        }
        pill.fillColor = faded(pill.color, opacity);
        b.steps.append(pill);
    }

    // Each pair is regular, then compact.
    b.rowSpacing = pick(8, 6);
    b.horizontalPadding = pick(14, 10);
    b.verticalPadding = pick(10, 8);
    b.cornerRadius = pick(11, 10);
    b.statusSymbolSize = pick(14, 12);
    b.badgeFontSize = pick(9.5, 9);
    b.titleFontSize = pick(12.5, 11);
    b.bytesFontSize = pick(10.5, 9.5);
    b.percentFontSize = pick(11.5, 10.5);
    b.cancelFontSize = pick(10.5, 9.5);
    b.barHeight = pick(7, 5);
    b.detailFontSize = pick(10.5, 9.5);
    return b;
}
