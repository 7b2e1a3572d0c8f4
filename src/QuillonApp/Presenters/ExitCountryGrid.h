#pragma once

#include "QuillonApp/Presenters/StudioExitSwitch.h"
#include "QuillonCore/Models/TorSettings.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One tile of the exit-country grid.
struct ExitCountryTile
{
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString flag MEMBER flag)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool pending MEMBER pending)
    Q_PROPERTY(QString checkSymbol MEMBER checkSymbol)

public:
    QString code; // what a click hands to the exit-country action
    QString flag;
    QString name; // in the language
    bool selected = false; // the exit tor applies (the saved one while no switch is on its way)
    bool pending = false;  // chosen, not yet confirmed by tor
    // "checkmark.circle.fill" when selected, "arrow.triangle.2.circlepath" when pending, else empty
    QString checkSymbol;

    bool operator==(const ExitCountryTile &) const = default;
};

// What the exit-country card shows: its header with the strict-exit switch, the note and one
// tile per catalogue country. A tile click always hands its code to the exit-country action,
// also for the tile already selected; the switch shows the saved setting, so a refused change
// springs back.
struct ExitCountryGrid
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString strictTitle MEMBER strictTitle)
    Q_PROPERTY(bool strictOn MEMBER strictOn)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(QString pendingText MEMBER pendingText)
    Q_PROPERTY(QList<ExitCountryTile> tiles MEMBER tiles)

public:
    using Tile = ExitCountryTile;

    static constexpr double minimumTileWidth = 155;
    static constexpr double tileSpacing = 8;

    QString title;
    QString symbol; // "globe.europe.africa.fill"
    QString strictTitle;
    bool strictOn = false;
    QString note;
    QString pendingText; // the exit switch on its way, empty while none is
    QList<Tile> tiles;   // the whole catalogue, in its order

    bool operator==(const ExitCountryGrid &) const = default;

    static ExitCountryGrid build(const TorSettings &settings, TaviLanguage language,
                                 const std::optional<StudioExitSwitch> &exitSwitch = std::nullopt);
    // Columns of the grid at `width`.
    static int columns(double width);
};
