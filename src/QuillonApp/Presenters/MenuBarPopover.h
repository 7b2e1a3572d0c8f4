#pragma once

#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonApp/Presenters/StudioTone.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorSettings.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QString>

#include <optional>

// What the tray popover shows: title and status, the exit badge, the bootstrap block, the
// connect and new-identity buttons, three metric tiles, the quick exit-country tiles and the
// footer.
struct MenuBarPopover
{
    struct Inputs
    {
        TorConnectionState state;
        TorSettings settings;
        std::optional<StudioPorts> appliedPorts;
        double downloadBytesPerSec = 0;
        double uploadBytesPerSec = 0;
        bool isHTTPBridgeRunning = false;
        TaviLanguage language = TaviLanguage::en;
    };

    enum class MainAction { connect, disconnect };

    struct Metric
    {
        QString label; // fixed: "↓ / ↑", "SOCKS5", "HTTP"
        QString value;
    };

    struct QuickTile
    {
        QString code; // what a click hands to the exit-country action
        QString text; // flag, a blank, code
        bool selected = false;
    };

    static constexpr int quickTileCount = 8;
    static constexpr double popoverWidth = 318;
    static constexpr double contentPadding = 14;
    static constexpr double minimumQuickTileWidth = 62;
    static constexpr double quickTileSpacing = 6;

    QString title; // "Quillon"
    QString statusLine;
    StudioTone statusTone = StudioTone::neutral; // success when connected
    QString exitBadge;                           // flag, a blank, code

    bool showsBootstrap = false;
    double bootstrapValue = 0; // 0...100
    QString bootstrapSummary;

    MainAction mainAction = MainAction::connect; // decided again at the click
    QString mainTitle;
    QString mainSymbol;
    QString newIdentityTitle;
    QString newIdentitySymbol;
    bool newIdentityEnabled = false;

    QList<Metric> metrics;

    QString quickExitHeading;
    QList<QuickTile> quickTiles;

    QString openStudioTitle;
    QString openStudioSymbol; // "macwindow"
    QString quitTitle;

    static MenuBarPopover build(const Inputs &inputs);
    static MainAction mainActionFor(const TorConnectionState &state);
    // Columns of the quick-tile grid at `width` (4 in the popover's 290-point content width).
    static int quickTileColumns(double width = popoverWidth - 2 * contentPadding);
    // Both rates in one line for the "↓ / ↑" tile, in the rate format of every other place:
    // download, " / ", upload ("1.5 KB/s / 320 B/s"). The tile shows "—" while no connection is
    // active.
    static QString bothRatesText(double downloadBytesPerSec, double uploadBytesPerSec);
};
