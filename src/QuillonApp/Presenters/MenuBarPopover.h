#pragma once

#include "QuillonApp/Presenters/StudioExitSwitch.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonApp/Presenters/StudioTone.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorSettings.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One metric tile of the tray popover.
struct PopoverMetric
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)

public:
    QString label; // fixed: "↓ / ↑", "SOCKS5", "HTTP"
    QString value;

    bool operator==(const PopoverMetric &) const = default;
};

// One quick exit-country tile of the tray popover.
struct PopoverQuickTile
{
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool pending MEMBER pending)

public:
    QString code; // what a click hands to the exit-country action
    QString text; // flag, a blank, code ("…" after it while pending)
    bool selected = false; // the exit tor applies (the saved one while no switch is on its way)
    bool pending = false;  // chosen, not yet confirmed by tor

    bool operator==(const PopoverQuickTile &) const = default;
};

// What the tray popover shows: title and status, the exit badge, the bootstrap block, the
// connect and new-identity buttons, three metric tiles, the quick exit-country tiles and the
// footer.
struct MenuBarPopover
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString statusLine MEMBER statusLine)
    Q_PROPERTY(StudioTones::Tone statusTone MEMBER statusTone)
    Q_PROPERTY(QString exitBadge MEMBER exitBadge)
    Q_PROPERTY(bool exitBadgePending MEMBER exitBadgePending)
    Q_PROPERTY(QString exitPendingText MEMBER exitPendingText)
    Q_PROPERTY(QString exitFailure MEMBER exitFailure)
    Q_PROPERTY(QString exitFailureCloseTitle MEMBER exitFailureCloseTitle)
    Q_PROPERTY(bool showsBootstrap MEMBER showsBootstrap)
    Q_PROPERTY(double bootstrapValue MEMBER bootstrapValue)
    Q_PROPERTY(QString bootstrapSummary MEMBER bootstrapSummary)
    Q_PROPERTY(QString mainTitle MEMBER mainTitle)
    Q_PROPERTY(QString mainSymbol MEMBER mainSymbol)
    Q_PROPERTY(QString newIdentityTitle MEMBER newIdentityTitle)
    Q_PROPERTY(QString newIdentitySymbol MEMBER newIdentitySymbol)
    Q_PROPERTY(bool newIdentityEnabled MEMBER newIdentityEnabled)
    Q_PROPERTY(QList<PopoverMetric> metrics MEMBER metrics)
    Q_PROPERTY(QString quickExitHeading MEMBER quickExitHeading)
    Q_PROPERTY(QList<PopoverQuickTile> quickTiles MEMBER quickTiles)
    Q_PROPERTY(QString openStudioTitle MEMBER openStudioTitle)
    Q_PROPERTY(QString openStudioSymbol MEMBER openStudioSymbol)
    Q_PROPERTY(QString quitTitle MEMBER quitTitle)

public:
    struct Inputs
    {
        TorConnectionState state;
        TorSettings settings;
        std::optional<StudioPorts> appliedPorts;
        double downloadBytesPerSec = 0;
        double uploadBytesPerSec = 0;
        bool isHTTPBridgeRunning = false;
        // An exit country chosen that tor has not confirmed yet, and the message of a switch tor
        // did not take.
        std::optional<StudioExitSwitch> exitSwitch;
        std::optional<QString> exitSwitchFailure;
        TaviLanguage language = TaviLanguage::en;
    };

    enum class MainAction { connect, disconnect };

    using Metric = PopoverMetric;
    using QuickTile = PopoverQuickTile;

    static constexpr int quickTileCount = 8;
    static constexpr double popoverWidth = 318;
    static constexpr double contentPadding = 14;
    static constexpr double minimumQuickTileWidth = 62;
    static constexpr double quickTileSpacing = 6;

    QString title; // "Quillon"
    QString statusLine;
    StudioTone statusTone = StudioTone::neutral; // success when connected
    QString exitBadge;                           // flag, a blank, code ("…" after it while pending)
    bool exitBadgePending = false;               // an exit switch is on its way
    QString exitPendingText;                     // that switch, empty while none is
    QString exitFailure;                         // a switch tor did not take, empty while none
    QString exitFailureCloseTitle;               // what its close button is named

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

    bool operator==(const MenuBarPopover &) const = default;

    static MenuBarPopover build(const Inputs &inputs);
    static MainAction mainActionFor(const TorConnectionState &state);
    // Columns of the quick-tile grid at `width` (4 in the popover's 290-point content width).
    static int quickTileColumns(double width = popoverWidth - 2 * contentPadding);
    // Both rates in one line for the "↓ / ↑" tile, in the rate format of every other place:
    // download, " / ", upload ("1.5 KB/s / 320 B/s"). The tile shows "—" while no connection is
    // active.
    static QString bothRatesText(double downloadBytesPerSec, double uploadBytesPerSec);
};
