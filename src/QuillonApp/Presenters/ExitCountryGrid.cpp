/*
 * Builds the exit-country card from the saved settings, the language and any exit switch on its
 * way. StudioExitSwitch::chosenCode settles which code counts as chosen; every catalogue country
 * then becomes one tile, marked selected, pending or neither, and given the symbol that goes with
 * that mark. columns turns an available width into a column count using the tile width and spacing
 * constants.
 */
#include "QuillonApp/Presenters/ExitCountryGrid.h"

#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviText.h"

ExitCountryGrid ExitCountryGrid::build(const TorSettings &settings, TaviLanguage lang,
                                       const std::optional<StudioExitSwitch> &exitSwitch)
{
    ExitCountryGrid grid;
    grid.title = taviText(QStringLiteral("Exit Country Selector"), QStringLiteral("Çıkış Ülkesi Seçici"), lang);
    grid.symbol = QStringLiteral("globe.europe.africa.fill");
    grid.strictTitle = taviText(QStringLiteral("Strict Exit Nodes (`StrictNodes 1`)"),
                                QStringLiteral("Katı Çıkış Düğümü (`StrictNodes 1`)"), lang);
    grid.strictOn = settings.strictExitNodes;
    grid.note = taviText(QStringLiteral("Selecting a country applies live via ControlPort (`SETCONF ExitNodes={XX}` + "
                                        "`NEWNYM`) without restarting Tor."),
                         QStringLiteral("Bir ülke seçtiğinizde Tor yeniden başlatılmadan ControlPort üzerinden anlık "
                                        "uygulanır (`SETCONF ExitNodes={XX}` + `NEWNYM`)."),
                         lang);
    // Without a switch on its way pendingText keeps its empty default.
    if (exitSwitch)
        grid.pendingText = exitSwitch->pendingText(lang);
    const std::optional<QString> chosen = StudioExitSwitch::chosenCode(settings, exitSwitch);
    for (const TorExitCountry &country : TorExitCountry::catalog()) {
        // Exact comparison: a stored code outside the catalogue selects no tile.
        const bool selected = chosen == country.code;
        // With no exit switch no tile can be pending; with one, only the tile whose code equals
        // pendingCode is.
        const bool pending = exitSwitch && exitSwitch->pendingCode == country.code;
        // Selected is tested first, so a tile that is both selected and pending shows the
        // checkmark; a tile that is neither gets an empty symbol.
        const QString symbol = selected ? QStringLiteral("checkmark.circle.fill")
            : pending                   ? QStringLiteral("arrow.triangle.2.circlepath")
                                        : QString();
        grid.tiles.append(Tile{country.code, country.flag, country.displayName(lang), selected, pending, symbol});
    }
    return grid;
}

int ExitCountryGrid::columns(double width)
{
    // Passes minimumTileWidth 155 and tileSpacing 8 on to StudioAdaptiveGrid, which does the
    // counting.
    return StudioAdaptiveGrid::columnCount(width, minimumTileWidth, tileSpacing);
}
