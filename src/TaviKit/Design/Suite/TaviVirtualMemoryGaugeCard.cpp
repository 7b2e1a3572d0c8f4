/*
 * Builds the virtual-memory gauge card from one summary snapshot, and answers which card buttons
 * go through the command bus and what they report. build() picks a status tone from pressure,
 * expansion and swap state. It then fills the badges, two gauges, four stat pills and up to three
 * buttons, with each label chosen for the input language by the local t() helper. The card's
 * backend uses sendsThroughBus() and feedbackText() when a button is tapped. feedbackText()
 * returns nothing for any kind that sendsThroughBus() rejects.
 */
#include "TaviKit/Design/Suite/TaviVirtualMemoryGaugeCard.h"

#include "TaviKit/Design/Suite/TaviSuiteFigures.h"
#include "TaviKit/Design/Suite/TaviSuiteTone.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviByteFormatter.h"

namespace {

using Tone = TaviSuiteTone;
using TaviSuiteTones::color;
using TaviSuiteTones::faded;

QString bytes(qint64 n)
{
    return TaviByteFormatter::format(n);
}

QString percentText(double percent)
{
    // Returns only the rounded number; callers append the percent sign.
    return QString::number(TaviSuiteFigures::roundedPercent(percent));
}

TaviGaugeBarRow gauge(const QString &title, const QString &value, double percent, const QColor &tint)
{
    // A non-finite percent becomes 0 before scaling. For example, 62.5 gives a fraction of 0.625,
    // and only the clamped copy fills the bar. The unclamped fraction decides the fourth field:
    // 4.0 when it is above zero, else 0.0. The track colour is the tint at 0.55.
    const double fraction = TaviSuiteFigures::finiteOrZero(percent) / 100.0;
    return TaviGaugeBarRow{title, value, TaviSuiteFigures::clampedFraction(fraction), fraction > 0 ? 4.0 : 0.0, tint,
                           faded(tint, 0.55)};
}

TaviSuiteActionChip button(TaviSuiteCommandKind kind, const QString &title, const QString &symbol, bool active)
{
    TaviSuiteActionChip chip;
    // The chip's action is the kind's raw value, which the backend's trigger() turns back into a
    // kind through fromRaw().
    chip.action = kind.rawValue();
    chip.title = title;
    chip.symbol = symbol;
    chip.isActive = active;
    chip.contentColor = color(Tone::textPrimary);
    return chip;
}

} // namespace

TaviVirtualMemoryGaugeCard TaviVirtualMemoryGaugeCard::build(const Inputs &inputs)
{
    const TaviVirtualMemorySummary &s = inputs.summary;
    const TaviLanguage lang = inputs.language;
    // t() picks the first literal or the second one for lang, and reads both as UTF-8.
    const auto t = [lang](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), lang);
    };
    // Any active disk pool, mounted sparse disk or mounted RAM disk counts as expansion.
    const bool expanded = s.activeDiskPoolCount > 0 || s.mountedSparseDiskCount > 0 || s.mountedRAMDiskCount > 0;

    // A warning pressure leaves the card's colour alone.
    Tone status = Tone::success;
    // The tests run in order: critical pressure first, then expansion, then any used swap;
    // otherwise the tone stays success. Example: no pools and 1 byte of swap used gives cyan.
    if (s.pressureLevel == QLatin1String("critical"))
        status = Tone::danger;
    else if (expanded)
        status = Tone::violet;
    else if (s.swapUsedBytes >= 1)
        status = Tone::cyan;

    TaviVirtualMemoryGaugeCard card;
    card.statusColor = color(status);
    card.title = t("Virtual Memory & Pellucid Pools", "Sanal Bellek & Pellucid Havuzları");
    card.titleSymbol = QStringLiteral("externaldrive.badge.timemachine");
    // The badge fill is the status colour at 0.22, with text in the full status colour.
    card.stateBadge = {true, s.isAnyVirtualMemoryActive() ? t("ACTIVE", "AÇIK") : t("STANDBY", "HAZIR"),
                       faded(status, 0.22), color(status)};
    if (s.isPellucidRunning)
        card.liveBadge = {true, inputs.liveText, faded(Tone::success, 0.18), color(Tone::success)};
    // The effective badge is set only when some virtual space is allocated; otherwise it keeps its
    // default value.
    if (s.totalVirtualAllocatedBytes() >= 1) {
        const QString figure = bytes(s.totalEffectiveMemoryCapacityBytes());
        card.effectiveBadge = {true, taviText(QStringLiteral("Effective: ") + figure, QStringLiteral("Efektif: ") + figure, lang),
                               color(Tone::surface2), color(Tone::textSecondary)};
    }

    const QString physicalValue = bytes(s.physicalUsedBytes) + QStringLiteral(" / ") + bytes(s.physicalTotalBytes)
        + QStringLiteral(" (") + percentText(s.physicalUsedPercent()) + QStringLiteral("%)");
    // With nothing allocated, the value shows a fixed standby text instead of "0 / 0", while the
    // gauge still receives virtualUsedPercent().
    const QString virtualValue = s.totalVirtualAllocatedBytes() >= 1
        ? bytes(s.totalVirtualUsedBytes()) + QStringLiteral(" / ") + bytes(s.totalVirtualAllocatedBytes())
            + QStringLiteral(" (") + percentText(s.virtualUsedPercent()) + QStringLiteral("%)")
        : t("0 B (Standby)", "0 B (Boşta)");
    card.gauges = {
        gauge(t("Physical RAM", "Fiziksel RAM"), physicalValue, s.physicalUsedPercent(), inputs.accentColor),
        gauge(t("Virtual RAM Area (Swap + Pellucid)", "Sanal RAM Alanı (Swap + Pellucid)"), virtualValue,
              s.virtualUsedPercent(), card.statusColor),
    };

    const QString off = t("Off", "Kapalı");
    const QString separator = QStringLiteral(", ");
    TaviStatPillRow swap;
    // The file count appears only from one file up: 2 files gives "Linux Swap (2)".
    swap.label = s.swapFileCount < 1 ? QStringLiteral("Linux Swap")
                                     : QStringLiteral("Linux Swap (") + QString::number(s.swapFileCount) + u')';
    swap.value = bytes(s.swapUsedBytes) + QStringLiteral(" / ") + bytes(s.swapTotalBytes);
    // The detail is set only when total swap is at least one byte; otherwise it keeps its default.
    if (s.swapTotalBytes >= 1)
        swap.detail = percentText(s.swapUsedPercent()) + QStringLiteral("% • ")
            + (s.swapEncrypted ? QStringLiteral("AES-XTS") : QStringLiteral("Plain"));
    swap.tint = color(s.swapUsedBytes >= 1 ? Tone::cyan : Tone::textSecondary);

    TaviStatPillRow pools;
    pools.label = t("mmap Disk Pools", "Disk Bellek Havuzu");
    // From one active pool up, the value shows the actual bytes over the virtual bytes; otherwise
    // it shows "Off". The detail joins the pool names with ", ".
    pools.value = s.activeDiskPoolCount >= 1
        ? bytes(s.diskPoolActualDiskBytes) + QStringLiteral(" / ") + bytes(s.diskPoolVirtualBytes)
        : off;
    pools.detail = s.diskPoolNames.join(separator);
    pools.tint = color(s.activeDiskPoolCount >= 1 ? Tone::violet : Tone::textMuted);

    TaviStatPillRow sparse;
    sparse.label = t("Virtual APFS Disk", "Sanal APFS Disk");
    sparse.value = s.mountedSparseDiskCount >= 1
        ? bytes(s.sparseDiskActualBytes) + QStringLiteral(" / ") + bytes(s.sparseDiskVirtualBytes)
        : off;
    sparse.detail = s.sparseDiskNames.join(separator);
    sparse.tint = color(s.mountedSparseDiskCount >= 1 ? Tone::teal : Tone::textMuted);

    TaviStatPillRow ram;
    ram.label = t("RAM-Disk / Frozen", "RAM-Disk / Donuk");
    // Mounted RAM disks show their total size; otherwise the value counts frozen apps, for example
    // "3 frozen".
    ram.value = s.mountedRAMDiskCount >= 1
        ? bytes(s.ramDiskTotalBytes)
        : QString::number(s.frozenAppCount) + u' ' + t("frozen", "donuk");
    // Bytes reclaimed from frozen apps take the detail slot ahead of the RAM disk names.
    ram.detail = s.reclaimedFromFrozenBytes >= 1 ? QStringLiteral("↓ ") + bytes(s.reclaimedFromFrozenBytes)
                                                 : s.ramDiskNames.join(separator);
    // The warning tone is used when there is any mounted RAM disk or any frozen app.
    ram.tint = color(s.mountedRAMDiskCount >= 1 || s.frozenAppCount >= 1 ? Tone::warning : Tone::textMuted);
    card.pills = {swap, pools, sparse, ram};

    // There are no buttons unless the sibling's CLI is found or the sibling is installed. In that
    // case Smart Offload is always added, Thaw only when apps are frozen, and Disk Lab only when
    // the sibling is installed.
    if (inputs.pellucidCLIAvailable || inputs.pellucidInstalled) {
        card.actions.append(button(TaviSuiteCommandKind::pellucidSmartOffload, t("Smart Offload", "Akıllı RAM Aç"),
                                   QStringLiteral("bolt.fill"), true));
        if (s.frozenAppCount >= 1) {
            const QString n = QString::number(s.frozenAppCount);
            card.actions.append(button(TaviSuiteCommandKind::pellucidThawAll,
                                       taviText(QStringLiteral("Thaw (") + n + u')',
                                                QStringLiteral("Uyandır (") + n + u')', lang),
                                       QStringLiteral("sun.max.fill"), false));
        }
        if (inputs.pellucidInstalled)
            card.actions.append(button(TaviSuiteCommandKind::pellucidOpenDiskLab, t("Disk Lab", "Disk Lab"),
                                       QStringLiteral("externaldrive.badge.timemachine"), false));
    }
    return card;
}

bool TaviVirtualMemoryGaugeCard::sendsThroughBus(TaviSuiteCommandKind kind)
{
    // Only these two kinds take the bus path; Disk Lab and every other kind return false.
    return kind == TaviSuiteCommandKind::pellucidSmartOffload || kind == TaviSuiteCommandKind::pellucidThawAll;
}

std::optional<QString> TaviVirtualMemoryGaugeCard::feedbackText(TaviSuiteCommandKind kind, bool succeeded,
                                                                const QString &summary, TaviLanguage language)
{
    if (!sendsThroughBus(kind))
        return std::nullopt;
    // A failure returns its summary even when it is empty. A success with a non-empty summary uses
    // that summary too, so the fixed completion texts appear only for a success with an empty
    // summary.
    if (!succeeded || !summary.isEmpty())
        return summary;
    if (kind == TaviSuiteCommandKind::pellucidSmartOffload)
        return taviText(QStringLiteral("Completed Pellucid Smart RAM Offload"),
                        QStringLiteral("Pellucid Akıllı RAM Açma tamamlandı"), language);
    // Reached only for Thaw, the other bus kind.
    return taviText(QStringLiteral("Thawed all frozen apps via Pellucid CLI"),
                    QStringLiteral("Pellucid CLI ile donuk uygulamalar uyandırıldı"), language);
}
