/*
 * Builds the virtual-memory header pill from a summary. One tone, chosen from pressure and
 * expansion, colours the text, the 0.2 fill and the 0.45 border, and the title carries the
 * summary's compact figures.
 */
#include "TaviKit/Design/Suite/TaviVirtualMemoryPill.h"

#include "TaviKit/Design/Suite/TaviSuiteTone.h"
#include "TaviKit/Localization/TaviText.h"

TaviVirtualMemoryPill TaviVirtualMemoryPill::build(const Inputs &inputs)
{
    const TaviVirtualMemorySummary &summary = inputs.summary;
    const bool expanded = summary.isPellucidVirtualExpansionActive();
    // Critical pressure outranks the sibling's expansion, which outranks warning pressure.
    TaviSuiteTone tone = TaviSuiteTone::cyan;
    // Example: with warning pressure and expansion active, the pill is violet; it is
    // warning-coloured only when no expansion is active.
    if (summary.pressureLevel == QLatin1String("critical"))
        tone = TaviSuiteTone::danger;
    else if (expanded)
        tone = TaviSuiteTone::violet;
    else if (summary.pressureLevel == QLatin1String("warning"))
        tone = TaviSuiteTone::warning;

    TaviVirtualMemoryPill pill;
    pill.color = TaviSuiteTones::color(tone);
    pill.fillColor = TaviSuiteTones::faded(tone, 0.2);
    pill.borderColor = TaviSuiteTones::faded(tone, 0.45);
    pill.symbol = expanded ? QStringLiteral("externaldrive.badge.timemachine") : QStringLiteral("memorychip");
    const QString base = taviText(QStringLiteral("VM"), QStringLiteral("Sanal Bellek"), inputs.language);
    const QString figures = summary.compactBadgeText();
    // An empty compactBadgeText() gives "VM ON" in English; otherwise the title is "VM: " followed
    // by the figures.
    pill.title = figures.isEmpty() ? base + QStringLiteral(" ON") : base + QStringLiteral(": ") + figures;
    pill.tooltip = taviText(QStringLiteral("Virtual Memory active — click to open Pellucid"),
                            QStringLiteral("Sanal Bellek aktif — Pellucid ile yönetmek için tıklayın"), inputs.language);
    return pill;
}
