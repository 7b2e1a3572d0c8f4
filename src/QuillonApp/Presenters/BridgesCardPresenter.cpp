/*
 * Builds the bridges card in separate pieces, each from its own inputs: the mode tiles, the
 * executable chips, the tile grid and the fixed texts. modeTiles and binaryChips run the same
 * steps as BridgesCard::build. tileGrid does its column arithmetic here rather than through
 * StudioAdaptiveGrid. texts gathers the title, symbols, caption and button label for one language.
 */
#include "QuillonApp/Presenters/BridgesCardPresenter.h"

#include "TaviKit/Localization/TaviText.h"

#include <algorithm>
#include <cmath>

namespace BridgesCardPresenter {

QList<ModeTile> modeTiles(TorBridgeMode selectedMode, TaviLanguage language)
{
    QList<ModeTile> tiles;
    for (const TorBridgeMode mode : TorBridgeMode::allCases())
        tiles.append({mode, mode.rawValue(), mode.title(language), mode.subtitle(language), mode == selectedMode});
    return tiles;
}

QList<BinaryChip> binaryChips(const std::optional<QString> &torBinaryPath, const std::optional<QString> &obfs4BinaryPath,
                              const std::optional<QString> &snowflakeBinaryPath, TaviLanguage language)
{
    auto chip = [language](const char *name, const std::optional<QString> &path) {
        const bool found = path.has_value();
        return BinaryChip{QString::fromLatin1(name), found,
                          found ? taviText(QStringLiteral("Ready"), QStringLiteral("Hazır"), language)
                                : taviText(QStringLiteral("Not found"), QStringLiteral("Yok"), language),
                          found ? StudioTone::success : StudioTone::warning};
    };
    // The chips come in a fixed order, tor, obfs4proxy/lyrebird, then snowflake-client, whatever
    // paths are present.
    return {chip("tor", torBinaryPath), chip("obfs4proxy/lyrebird", obfs4BinaryPath),
            chip("snowflake-client", snowflakeBinaryPath)};
}

// A width that is non-finite, zero or negative yields one column of width 0.
TileGrid tileGrid(double width)
{
    // An adaptive grid column rule: n columns need n × minimum + (n − 1) × spacing.
    if (!std::isfinite(width) || width <= 0)
        return {1, 0};
    // Adding one spacing to the width turns n × 200 + (n − 1) × 8 ≤ width into n ≤ (width + 8) /
    // 208; a width of 640 gives floor(648 / 208) = 3.
    const double fit = std::floor((width + tileSpacing) / (tileMinimumWidth + tileSpacing));
    // Clamping before the cast keeps a huge width from overflowing int. A width under 200 still
    // gets one column, narrower than the minimum: 100 gives floor(108 / 208) = 0, raised to 1.
    const int columns = fit < 1 ? 1 : fit > 1'000'000 ? 1'000'000 : static_cast<int>(fit);
    // Each column gets the width minus the gaps, so 640 with 3 columns gives (640 − 16) / 3 = 208
    // pt.
    return {columns, (width - (columns - 1) * tileSpacing) / columns};
}

Texts texts(TaviLanguage language)
{
    // The values follow Texts' declaration order: title, title symbol, save label, save symbol,
    // lines caption, selected symbol. The three symbols are the same in every language.
    return {
        taviText(QStringLiteral("Censorship Circumvention & Tor Bridges"), QStringLiteral("Sansür Aşma ve Tor Köprüleri"),
                 language),
        QStringLiteral("network.badge.shield.half.filled"),
        taviText(QStringLiteral("Save Bridge Config"), QStringLiteral("Köprü Ayarını Kaydet"), language),
        QStringLiteral("checkmark"),
        taviText(QStringLiteral("Bridge Lines (one per line, sanitized against torrc directive injection)"),
                 QStringLiteral("Köprü Satırları (her satırda bir köprü, torrc enjeksiyonuna karşı doğrulanır)"), language),
        QStringLiteral("checkmark.circle.fill"),
    };
}

} // namespace BridgesCardPresenter
