/*
 * Builds the bridges card's content from the editor's mode, the three executable paths and the
 * language, and sizes the mode-tile grid for a width. build passes every visible text through
 * taviText, so one Inputs gives the card in one language. tileGrid hands the width to
 * StudioAdaptiveGrid with the card's 200-pt minimum and 8-pt spacing.
 */
#include "QuillonApp/Presenters/BridgesCard.h"

#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

#include "TaviKit/Localization/TaviText.h"

BridgesCard BridgesCard::build(const Inputs &in)
{
    const TaviLanguage lang = in.language;
    BridgesCard card;
    card.title = taviText(QStringLiteral("Censorship Circumvention & Tor Bridges"),
                          QStringLiteral("Sansür Aşma ve Tor Köprüleri"), lang);
    card.titleSymbol = QStringLiteral("network.badge.shield.half.filled");

    for (const TorBridgeMode mode : TorBridgeMode::allCases())
        card.modeTiles.append({mode, mode.rawValue(), mode.title(lang), mode.subtitle(lang), mode == in.selectedMode});
    card.selectedSymbol = QStringLiteral("checkmark.circle.fill");

    // A chip tests only whether a path is present, so even an empty path string counts as found;
    // the path's text never reaches the card.
    auto chip = [lang](const char *name, const std::optional<QString> &path) {
        const bool found = path.has_value();
        return BinaryChip{QString::fromLatin1(name), found,
                          found ? taviText(QStringLiteral("Ready"), QStringLiteral("Hazır"), lang)
                                : taviText(QStringLiteral("Not found"), QStringLiteral("Yok"), lang),
                          found ? StudioTone::success : StudioTone::warning};
    };
    card.chips = {chip("tor", in.torBinaryPath), chip("obfs4proxy/lyrebird", in.obfs4BinaryPath),
                  chip("snowflake-client", in.snowflakeBinaryPath)};

    card.linesCaption = taviText(
        QStringLiteral("Bridge Lines (one per line, sanitized against torrc directive injection)"),
        QStringLiteral("Köprü Satırları (her satırda bir köprü, torrc enjeksiyonuna karşı doğrulanır)"), lang);
    card.saveButton = taviText(QStringLiteral("Save Bridge Config"), QStringLiteral("Köprü Ayarını Kaydet"), lang);
    card.saveSymbol = QStringLiteral("checkmark");
    return card;
}

BridgesCard::TileGrid BridgesCard::tileGrid(double width)
{
    // columnWidth is given the same columns that columnCount chose, so the width is split among
    // exactly those columns.
    const int columns = StudioAdaptiveGrid::columnCount(width, tileMinimumWidth, tileSpacing);
    return {columns, StudioAdaptiveGrid::columnWidth(width, columns, tileSpacing)};
}
