#pragma once

#include "QuillonCore/Models/TorSettings.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QString>

// What the exit-country card shows: its header with the strict-exit switch, the note and one
// tile per catalogue country. A tile click always hands its code to the exit-country action,
// also for the tile already selected; the switch shows the saved setting, so a refused change
// springs back.
struct ExitCountryGrid
{
    struct Tile
    {
        QString code; // what a click hands to the exit-country action
        QString flag;
        QString name; // in the language
        bool selected = false;
        QString checkSymbol; // "checkmark.circle.fill" when selected, else empty
    };

    static constexpr double minimumTileWidth = 155;
    static constexpr double tileSpacing = 8;

    QString title;
    QString symbol; // "globe.europe.africa.fill"
    QString strictTitle;
    bool strictOn = false;
    QString note;
    QList<Tile> tiles; // the whole catalogue, in its order

    static ExitCountryGrid build(const TorSettings &settings, TaviLanguage language);
    // Columns of the grid at `width`.
    static int columns(double width);
};
