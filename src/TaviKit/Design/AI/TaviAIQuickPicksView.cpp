/*
 * Builds the quick-picks section from the current rows and the configured model. Each fixed tile
 * description is resolved to a row through TaviAIModelSelection::quickPickRow. Tiles with no row
 * are dropped. Tiles whose row is the configured model get the selected badge and tint. The
 * free-local tile's wording depends on whether its row is installed.
 */
#include "TaviKit/Design/AI/TaviAIQuickPicksView.h"

#include "TaviKit/Design/AI/TaviAIModelSelection.h"
#include "TaviKit/Design/TaviGlassTokens.h"
#include "TaviKit/Localization/TaviText.h"

namespace {

QColor withOpacity(QColor color, double opacity)
{
    // The existing alpha is scaled rather than replaced: an opaque tint at 0.15 ends at alpha
    // 0.15, and a half-transparent one at 0.075.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

} // namespace

TaviAIQuickPicksView TaviAIQuickPicksView::present(const QList<TaviUnifiedModelRowItem> &rows,
                                                   const QString &configuredModel, TaviLanguage language,
                                                   const QColor &accent)
{
    using TaviAIModelSelection::QuickPick;
    const auto t = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    // The capsule reads "Active: " followed by activeLabel, so it falls back to the raw model or
    // the default name when no row matches.
    TaviAIQuickPicksView view{
        .title = t("2. Quick Model Selection", "2. Hızlı Model Seçimi"),
        .subtitle = t("Not sure which to pick? Auto selects the best model for each task.",
                      "Emin değilseniz Otomatik seçeneği sizin için en uygun modeli seçer."),
        .activeText = t("Active", "Aktif") + QStringLiteral(": ")
                      + TaviAIModelSelection::activeLabel(rows, configuredModel),
    };

    // Holds a tile's fixed texts and tint before its row is known.
    struct Tile {
        QuickPick pick;
        QString title;
        QString badge;
        QColor tint;
        QString description;
    };
    // Resolved up front to choose the free tile's badge and description. A row reached through the
    // fallback candidates may not be installed, and then it counts as not ready.
    const std::optional<TaviUnifiedModelRowItem> local = TaviAIModelSelection::quickPickRow(rows, QuickPick::freeLocal);
    const bool localReady = local && local->isInstalledLocally;
    // The Most Capable tint follows the caller's accent; the others use fixed tokens.
    const Tile tiles[] = {
        {QuickPick::automatic, t("Auto", "Otomatik"), t("Recommended", "Önerilen"), TaviGlassTokens::success(),
         t("Picks fast models for simple tasks and strong models for complex ones.",
           "Basit işlerde hızlı, zor işlerde güçlü modeli sizin yerinize kendi seçer.")},
        {QuickPick::fastEconomical, t("Fast & Economical", "Hızlı & Ekonomik"), t("Everyday", "Günlük"),
         TaviGlassTokens::accentCyan(),
         t("Great for summaries, quick answers, and everyday tasks.",
           "Özetleme, hızlı yanıtlar ve günlük kullanım için ideal.")},
        {QuickPick::mostCapable, t("Most Capable", "En Güçlü"), t("Detailed", "Detaylı"), accent,
         t("Best for deep analysis, coding, and complex multi-step work.",
           "Detaylı analiz, kodlama ve karmaşık görevler için.")},
        {QuickPick::freeLocal, t("Free (Local)", "Ücretsiz (Yerel)"),
         localReady ? t("Ready on this PC", "Bu PC'de Hazır") : t("Offline", "Çevrimdışı"), TaviGlassTokens::success(),
         localReady ? t("Runs right on your computer with zero credits.",
                        "Kredi harcamadan doğrudan bilgisayarınızda çalışır.")
                    : t("Runs free on your computer when Ollama is open.",
                        "Ollama kuruluysa kredi harcamadan bilgisayarınızda ücretsiz çalışır.")},
    };
    // The free-local pick is resolved a second time here. Skipped tiles leave no gap, so the list
    // can hold fewer than four.
    for (const Tile &tile : tiles) {
        const std::optional<TaviUnifiedModelRowItem> row = TaviAIModelSelection::quickPickRow(rows, tile.pick);
        if (!row)
            continue;
        const bool selected = TaviAIModelSelection::isRowSelected(*row, configuredModel);
        // Selection overrides both badge and tint. Two picks that resolve to the same row both
        // show as selected.
        const QColor tint = selected ? TaviGlassTokens::success() : tile.tint;
        view.tiles << TaviAIQuickPickTileView{
            .rowId = row->id,
            .title = tile.title,
            .badge = selected ? QStringLiteral("✓ ") + t("Selected", "Seçili") : tile.badge,
            .badgeTint = tint,
            .badgeFill = withOpacity(tint, 0.15),
            .description = tile.description,
            .modelName = row->displayName,
            .selected = selected,
        };
    }
    return view;
}
