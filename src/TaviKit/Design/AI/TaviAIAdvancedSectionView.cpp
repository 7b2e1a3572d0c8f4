/*
 * Turns the advanced section's input into display text, with each label in English or Turkish. The
 * endpoint and model fields show the configured values, with the provider's defaults as
 * placeholders.
 */
#include "TaviKit/Design/AI/TaviAIAdvancedSectionView.h"

#include "TaviKit/Localization/TaviText.h"

TaviAIAdvancedSectionView TaviAIAdvancedSectionView::present(const Input &input)
{
    const TaviLanguage language = input.language;
    // Each label passes both wordings to taviText, which picks one by the captured language.
    const auto t = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    const QString dot = QStringLiteral(" · ");
    return TaviAIAdvancedSectionView{
        .title = t("Advanced settings (Catalog sync & manual endpoint)",
                   "Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)"),
        .expanded = input.expanded,
        .catalogLine = input.catalogVersion + dot + QString::number(input.rowCount) + QLatin1Char(' ')
                       + t("models", "model") + dot + QString::number(input.localModelCount) + QLatin1Char(' ')
                       + t("local installed", "yerel yüklü"),
        .refreshText = t("Update Model List", "Model Listesini Güncelle"),
        .syncing = input.syncing,
        .heading = t("Manual Endpoint & Model Override", "Manuel Uç Nokta & Model Ayarı"),
        .endpointLabel = t("Endpoint", "Uç Nokta"),
        .endpointText = input.config.endpointURL,
        .endpointPlaceholder = input.config.provider.defaultEndpoint(),
        .modelLabel = t("Model ID", "Model Kimliği"),
        .modelText = input.config.model,
        .modelPlaceholder = input.config.provider.defaultModel(),
    };
}
