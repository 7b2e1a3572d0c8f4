/*
 * Turns one unified model row into its list row. Badges mark the auto router and installed models.
 * Chips follow for price tier, RAM or size, and capabilities, each coloured from the glass tokens
 * or the caller's accent.
 */
#include "TaviKit/Design/AI/TaviAIModelRowView.h"

#include "TaviKit/Design/Credits/TaviCreditsUIFormatter.h"
#include "TaviKit/Design/TaviGlassTokens.h"
#include "TaviKit/Localization/TaviText.h"

#include <cmath>

namespace {

QString text(const char *en, const char *tr, TaviLanguage language)
{
    return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
}

QColor ramTint(TaviAIRamFit fit)
{
    // Cloud falls through to the secondary text colour below the switch.
    switch (fit) {
    case TaviAIRamFit::comfortable:
        return TaviGlassTokens::success();
    case TaviAIRamFit::tight:
        return TaviGlassTokens::warning();
    case TaviAIRamFit::exceeds:
        return TaviGlassTokens::danger();
    case TaviAIRamFit::cloud:
        break;
    }
    return TaviGlassTokens::textSecondary();
}

} // namespace

QString TaviAIModelRowView::priceTier(const TaviUnifiedModelRowItem &row, TaviLanguage language)
{
    // Checked in order: local beats the auto router, and both beat pricing. A local row is "Free ·
    // Local" whatever its prices.
    if (row.isLocal)
        return text("Free · Local", "Ücretsiz · Yerel", language);
    if (row.isManagedAutoRouter)
        return text("Smart · Economical", "Akıllı · Ekonomik", language);
    if (!row.pricing)
        return text("Credits / API", "Kredi / Anahtar", language);
    const std::optional<double> input = row.pricing->inputPer1M;
    const std::optional<double> output = row.pricing->outputPer1M;
    // A missing price counts as zero here, so pricing with neither price set gives "Free".
    if ((!input || *input == 0) && (!output || *output == 0))
        return text("Free", "Ücretsiz", language);
    // Tiers go by the input price per 1M alone: 0.20 is Very Economical, 1.00 Economical, 3.00
    // Standard, 5.00 Premium. A missing input with a paid output lands in Very Economical.
    if (!input || *input <= 0.35)
        return text("Very Economical", "Çok Ekonomik", language);
    if (*input <= 1.25)
        return text("Economical", "Ekonomik", language);
    if (*input <= 4)
        return text("Standard", "Standart", language);
    return text("Premium", "Üst Düzey", language);
}

std::optional<QString> TaviAIModelRowView::ramText(std::optional<double> minRamGb)
{
    // The negated comparison also rejects NaN.
    if (!minRamGb || !(*minRamGb > 0))
        return std::nullopt;
    const double rounded = std::round(*minRamGb);
    // 2^63 is the first double past the 64-bit range.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0)
        return std::nullopt;
    // 3.6 rounds to "4+ GB RAM", and 2.5 rounds away from zero to "3+ GB RAM".
    return QString::number(static_cast<qint64>(rounded)) + QStringLiteral("+ GB RAM");
}

TaviAIModelRowView TaviAIModelRowView::present(const TaviUnifiedModelRowItem &row, bool selected,
                                               TaviLanguage language, const QColor &accent)
{
    TaviAIModelRowView view{
        .id = row.id,
        .name = row.displayName,
        .vendor = row.vendor,
        .summary = row.summaryText,
        .selected = selected,
    };
    if (row.isManagedAutoRouter)
        view.badges << TaviAIModelChip::make(text("Recommended", "Önerilen", language), accent);
    if (row.isInstalledLocally)
        view.badges << TaviAIModelChip::make(text("Ready on this PC", "Bu PC'de Hazır", language),
                                             TaviGlassTokens::success());

    view.chips << TaviAIModelChip::make(priceTier(row, language),
                                        row.isLocal ? TaviGlassTokens::success() : TaviGlassTokens::textSecondary());
    // A positive RAM need wins over the download size; when ramText still declines (an infinite
    // value), neither chip is shown.
    if (row.minRamGb && *row.minRamGb > 0) {
        if (const std::optional<QString> ram = ramText(row.minRamGb))
            view.chips << TaviAIModelChip::make(*ram, ramTint(row.ramFit));
    } else if (row.localSizeBytes && *row.localSizeBytes >= 1) {
        view.chips << TaviAIModelChip::make(TaviCreditsUIFormatter::formatBytes(*row.localSizeBytes),
                                            TaviGlassTokens::success());
    }
    // At most one capability chip: both use the accent, vision alone uses the secondary colour.
    if (row.supportsVision && row.supportsReasoning)
        view.chips << TaviAIModelChip::make(text("Vision & Deep Thinking", "Görsel & Derin Düşünme", language), accent);
    else if (row.supportsVision)
        view.chips << TaviAIModelChip::make(text("Vision", "Görsel", language), TaviGlassTokens::textSecondary());
    else if (row.supportsReasoning)
        view.chips << TaviAIModelChip::make(text("Deep Thinking", "Derin Düşünme", language), accent);
    return view;
}
