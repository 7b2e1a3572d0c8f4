/*
 * Builds the quick-actions strip from one table of nine chip rows. The same table also answers, by
 * command kind, how a chip's command travels and what the chip reports afterwards. build walks the
 * table in order and keeps a chip only when its target is another reachable app, it fits the
 * layout and, for the thaw chip, at least one app is frozen. Counts from the live records are
 * added to two titles. route and successText look a kind up in the same table, so a kind not in it
 * gets no route and an empty success text.
 */
#include "TaviKit/Design/Suite/TaviSuiteQuickActions.h"

#include "TaviKit/Design/Suite/TaviSuiteTone.h"
#include "TaviKit/Localization/TaviText.h"

#include <array>

namespace {

using Kind = TaviSuiteCommandKind;
using Tone = TaviSuiteTone;

// One chip's fixed data: the command kind, the target app, whether its command goes through the
// bus, its tint and symbol, and English and Turkish title, tooltip and success texts.
struct ChipRow
{
    Kind::Value kind;
    TaviSuiteApp::Value target;
    bool throughBus;
    // Three rows set this (Disk Lab, 24h Usage, Thermals & Fan), so the compact strip has at most
    // six chips.
    bool opensScreen; // also: left out of the compact strip
    Tone tint;
    const char *symbol;
    const char *titleEN;
    const char *titleTR;
    const char *helpEN;
    const char *helpTR;
    const char *successEN;
    const char *successTR;
};

// The nine chips in display order.
constexpr std::array<ChipRow, 9> kChips{{
    {Kind::pellucidSmartOffload, TaviSuiteApp::pellucid, true, false, Tone::violet, "bolt.fill",
     "Smart RAM Offload", "Akıllı RAM Aç",
     "Trigger Pellucid smart memory offload in the background",
     "Arka planda Pellucid akıllı bellek rahatlatmayı çalıştır",
     "Sent Smart RAM Offload to Pellucid", "Pellucid Akıllı RAM Açma tetiklendi"},
    {Kind::pellucidThawAll, TaviSuiteApp::pellucid, true, false, Tone::warning, "sun.max.fill",
     "Thaw Apps (", "Donukları Uyandır (",
     "Resume all apps frozen by Pellucid", "Pellucid tarafından dondurulan tüm uygulamaları uyandır",
     "Sent Thaw All command to Pellucid", "Pellucid tüm donukları uyandırma komutu gönderildi"},
    {Kind::pellucidOpenDiskLab, TaviSuiteApp::pellucid, false, true, Tone::violet, "externaldrive.badge.timemachine",
     "Virtual Disk Lab", "Sanal Disk Lab",
     "Open Pellucid Virtual Disk & mmap Pool Lab", "Pellucid Sanal Disk ve Bellek Havuzu Laboratuvarını aç",
     "Opening Pellucid Virtual Disk Lab", "Pellucid Sanal Disk Laboratuvarı açılıyor"},
    {Kind::strakenAllFrozen, TaviSuiteApp::straken, true, false, Tone::danger, "xmark.octagon.fill",
     "Kill Frozen", "Donmuşları Öldür",
     "Terminate unresponsive or frozen apps via Straken", "Yanıt vermeyen/donmuş uygulamaları Straken ile sonlandır",
     "Sent Kill All Frozen command to Straken", "Straken'e donmuş uygulamaları öldürme komutu gönderildi"},
    {Kind::strakenOpenCrosshair, TaviSuiteApp::straken, false, false, Tone::rose, "scope",
     "Target Window", "Pencere Hedefle",
     "Activate Straken crosshair to click-kill any frozen window",
     "Herhangi bir donmuş pencereyi tıklayıp öldürmek için Straken nişangahını aç",
     "Straken window targeter activated", "Straken pencere hedefleme nişangahı açıldı"},
    {Kind::strakenToggleQuickHUD, TaviSuiteApp::straken, false, false, Tone::rose, "bolt.circle.fill",
     "Quick Kill HUD", "Hızlı Öldür HUD",
     "Toggle Straken floating Quick Kill HUD", "Straken yüzen Hızlı Öldürme panelini aç/kapat",
     "Toggled Straken Quick HUD", "Straken Hızlı Öldür HUD açıldı/kapatıldı"},
    {Kind::strakenOpenAnalytics24h, TaviSuiteApp::straken, false, true, Tone::rose, "chart.bar.xaxis",
     "24h Usage", "24s Analiz",
     "Open Straken 24h CPU / RAM / Disk analytics", "Straken 24 saatlik CPU / RAM / Disk analizini aç",
     "Opening Straken 24h Analytics", "Straken 24 Saatlik Analiz açılıyor"},
    {Kind::verrineToggleHUD, TaviSuiteApp::verrine, false, false, Tone::cyan, "rectangle.inset.topright.filled",
     "Verrine HUD", "Verrine HUD",
     "Show or hide the Verrine floating desktop telemetry HUD", "Verrine masaüstü yüzen sensör HUD'unu aç/kapat",
     "Toggled Verrine Floating HUD", "Verrine Masaüstü HUD açıldı/kapatıldı"},
    {Kind::verrineOpenThermalsPower, TaviSuiteApp::verrine, false, true, Tone::cyan, "thermometer.medium",
     "Thermals & Fan", "Sıcaklık & Fan",
     "Open Verrine live thermal sensors, fan RPM & power view",
     "Verrine canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç",
     "Opening Verrine Thermals & Power", "Verrine Sıcaklık ve Fan ekranı açılıyor"},
}};

// Linear search returning the first row with the kind, or null for a kind the strip never sends.
const ChipRow *rowOf(TaviSuiteCommandKind kind)
{
    for (const ChipRow &row : kChips)
        if (row.kind == kind.value())
            return &row;
    return nullptr;
}

// Converts both table literals from UTF-8 so the Turkish letters survive, then picks by language.
QString text(const char *en, const char *tr, TaviLanguage language)
{
    return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
}

} // namespace

TaviSuiteQuickActions TaviSuiteQuickActions::build(const Inputs &inputs)
{
    TaviSuiteQuickActions strip;
    strip.compact = inputs.compact;
    strip.label = text("Suite Actions", "Suite Hızlı İşlemler", inputs.language);
    strip.labelSymbol = QStringLiteral("square.grid.2x2.fill");
    // A missing record counts as zero, which hides the thaw chip and leaves Kill Frozen without a
    // count.
    const qint64 frozen = inputs.vmSummary ? inputs.vmSummary->frozenAppCount : 0;
    const qint64 problems = inputs.killStatus ? inputs.killStatus->problematicCount : 0;

    for (const ChipRow &row : kChips) {
        const TaviSuiteApp target(row.target);
        // Skips chips aimed at the running app itself and at siblings absent from
        // reachableSiblings.
        if (target == inputs.currentApp || !inputs.reachableSiblings.contains(target))
            continue;
        if (row.opensScreen && inputs.compact)
            continue;
        // A frozen count of 0 or less drops the thaw chip entirely.
        if (row.kind == Kind::pellucidThawAll && frozen < 1)
            continue;
        TaviSuiteActionChip chip;
        chip.action = TaviSuiteCommandKind(row.kind).rawValue();
        chip.symbol = QString::fromLatin1(row.symbol);
        chip.tooltip = text(row.helpEN, row.helpTR, inputs.language);
        chip.title = text(row.titleEN, row.titleTR, inputs.language);
        // The thaw title ends in "(", so 3 frozen apps give "Thaw Apps (3)".
        if (row.kind == Kind::pellucidThawAll) {
            chip.title += QString::number(frozen) + u')';
        } else if (row.kind == Kind::strakenAllFrozen && problems >= 1) {
            chip.title += QStringLiteral(" (") + QString::number(problems) + u')';
            chip.emphasized = true;
        }
        const QColor tint = TaviSuiteTones::color(row.tint);
        // Emphasized chips get white content on a stronger fill (30% against 14%) and border (65%
        // against 32%).
        chip.contentColor = chip.emphasized ? QColor(Qt::white) : tint;
        chip.fillColor = TaviSuiteTones::faded(tint, chip.emphasized ? 0.30 : 0.14);
        chip.borderColor = TaviSuiteTones::faded(tint, chip.emphasized ? 0.65 : 0.32);
        strip.chips.append(chip);
    }
    // The strip is shown only when at least one chip survived the filters.
    strip.visible = !strip.chips.isEmpty();
    return strip;
}

// Reads the target, the bus flag and the screen flag from the kind's table row.
std::optional<TaviSuiteQuickActions::Route> TaviSuiteQuickActions::route(TaviSuiteCommandKind kind)
{
    const ChipRow *row = rowOf(kind);
    if (!row)
        return std::nullopt;
    return Route{TaviSuiteApp(row->target), row->throughBus, row->opensScreen};
}

// Returns an empty string for a kind with no row.
QString TaviSuiteQuickActions::successText(TaviSuiteCommandKind kind, TaviLanguage language)
{
    const ChipRow *row = rowOf(kind);
    return row ? text(row->successEN, row->successTR, language) : QString();
}

// A non-empty summary always wins. Without one, a success uses the chip's success text and a
// failure names the kind's group app, not the row's target. An empty summary on a failure reads
// "<group app raw value> CLI is unavailable".
QString TaviSuiteQuickActions::busFeedbackText(TaviSuiteCommandKind kind, bool succeeded, const QString &summary,
                                               TaviLanguage language)
{
    if (!summary.isEmpty())
        return summary;
    if (succeeded)
        return successText(kind, language);
    const QString app = kind.groupApp().rawValue();
    return taviText(app + QStringLiteral(" CLI is unavailable"), app + QStringLiteral(" CLI bulunamadı"), language);
}

// Built from the target's raw value, so any app gets a text even without a table row.
QString TaviSuiteQuickActions::notInstalledText(TaviSuiteApp target, TaviLanguage language)
{
    const QString app = target.rawValue();
    return taviText(app + QStringLiteral(" is not installed"), app + QStringLiteral(" kurulu değil"), language);
}

// The English text puts the app name last with a full stop; the Turkish text puts it first.
QString TaviSuiteQuickActions::sendFailedText(TaviSuiteApp target, TaviLanguage language)
{
    const QString app = target.rawValue();
    return taviText(QStringLiteral("Failed to send command to ") + app + u'.',
                    app + QStringLiteral(" uygulamasına komut gönderilemedi."), language);
}
