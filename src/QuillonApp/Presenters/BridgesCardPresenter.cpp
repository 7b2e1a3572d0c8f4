#include "QuillonApp/Presenters/BridgesCardPresenter.h"

#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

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
    return {chip("tor", torBinaryPath), chip("obfs4proxy/lyrebird", obfs4BinaryPath),
            chip("snowflake-client", snowflakeBinaryPath)};
}

TileGrid tileGrid(double width)
{
    const int columns = StudioAdaptiveGrid::columnCount(width, tileMinimumWidth, tileSpacing);
    return {columns, StudioAdaptiveGrid::columnWidth(width, columns, tileSpacing)};
}

Texts texts(TaviLanguage language)
{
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
