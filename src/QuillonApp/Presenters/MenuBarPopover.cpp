/*
 * Builds the tray popover's display state from Inputs in one pass: build fills each field top to
 * bottom from the connection state, settings, pending exit switch and rates. The static helpers
 * decide the main action, the quick-tile column count and the combined rate text.
 */
#include "QuillonApp/Presenters/MenuBarPopover.h"

#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviByteFormatter.h"

#include <algorithm>

MenuBarPopover::MainAction MenuBarPopover::mainActionFor(const TorConnectionState &state)
{
    return state.isActive() ? MainAction::disconnect : MainAction::connect;
}

int MenuBarPopover::quickTileColumns(double width)
{
    return StudioAdaptiveGrid::columnCount(width, minimumQuickTileWidth, quickTileSpacing);
}

QString MenuBarPopover::bothRatesText(double downloadBytesPerSec, double uploadBytesPerSec)
{
    return TaviByteFormatter::formatRate(downloadBytesPerSec) + QStringLiteral(" / ")
        + TaviByteFormatter::formatRate(uploadBytesPerSec);
}

MenuBarPopover MenuBarPopover::build(const Inputs &in)
{
    const TaviLanguage lang = in.language;
    const bool connected = in.state.isConnected();
    // Ports come from the same StudioPorts::shown choice as the Leak Shield card, so both show the
    // same numbers.
    const StudioPorts ports = StudioPorts::shown(in.state, in.settings, in.appliedPorts);

    MenuBarPopover popover;
    popover.title = QStringLiteral("Quillon");
    popover.statusLine = in.state.statusTitle(lang);
    popover.statusTone = connected ? StudioTone::success : StudioTone::neutral;
    // A choice counts as made only once tor has it: until then the badge names it as pending.
    const QString badgeCode = in.exitSwitch ? in.exitSwitch->pendingCode : in.settings.exitCountryCode;
    const TorExitCountry exit = TorExitCountry::find(badgeCode);
    popover.exitBadge = exit.flag + QLatin1Char(' ') + exit.code;
    if (in.exitSwitch) {
        // A pending switch appends U+2026 (an ellipsis), so "flag DE" becomes "flag DE…".
        popover.exitBadge += QChar(0x2026);
        popover.exitBadgePending = true;
        popover.exitPendingText = in.exitSwitch->pendingText(lang);
    }
    // An empty string stands for no failure, so the view needs no optional.
    popover.exitFailure = in.exitSwitchFailure.value_or(QString());
    popover.exitFailureCloseTitle = taviText(QStringLiteral("Dismiss"), QStringLiteral("Kapat"), lang);

    if (in.state.isBootstrapping()) {
        popover.showsBootstrap = true;
        // The progress is clamped before it becomes a double: 120 shows 100 and -5 shows 0.
        popover.bootstrapValue = double(std::clamp(in.state.progress(), 0, 100));
        popover.bootstrapSummary = in.state.summary();
    }

    popover.mainAction = mainActionFor(in.state);
    // Branching on the chosen action, not on the state again, keeps title and symbol matched to
    // mainAction.
    if (popover.mainAction == MainAction::disconnect) {
        popover.mainTitle = taviText(QStringLiteral("Disconnect"), QStringLiteral("Kes"), lang);
        popover.mainSymbol = QStringLiteral("stop.fill");
    } else {
        popover.mainTitle = taviText(QStringLiteral("Connect"), QStringLiteral("Bağlan"), lang);
        popover.mainSymbol = QStringLiteral("shield.lefthalf.filled");
    }
    popover.newIdentityTitle = taviText(QStringLiteral("New ID"), QStringLiteral("Yeni ID"), lang);
    popover.newIdentitySymbol = QStringLiteral("arrow.triangle.2.circlepath");
    // New identity follows isConnected, not isActive, unlike the main action.
    popover.newIdentityEnabled = connected;

    popover.metrics = {
        // Rates belong to a running connection: the last ones of a connection that ended say nothing.
        Metric{QStringLiteral("↓ / ↑"), in.state.isActive() ? bothRatesText(in.downloadBytesPerSec, in.uploadBytesPerSec)
                                                             : QStringLiteral("—")},
        Metric{QStringLiteral("SOCKS5"), StudioPorts::colonPort(ports.socksPort)},
        Metric{QStringLiteral("HTTP"),
               in.isHTTPBridgeRunning ? StudioPorts::colonPort(ports.httpBridgePort) : QStringLiteral("—")},
    };

    popover.quickExitHeading = taviText(QStringLiteral("Quick Exit Country"), QStringLiteral("Hızlı Çıkış Ülkesi"), lang);
    const std::optional<QString> chosen = StudioExitSwitch::chosenCode(in.settings, in.exitSwitch);
    // mid takes the first quickTileCount catalog entries, or fewer if the catalog is shorter.
    // chosen is compared as an optional, so an empty chosen matches no tile.
    for (const TorExitCountry &country : TorExitCountry::catalog().mid(0, quickTileCount)) {
        const bool pending = in.exitSwitch && in.exitSwitch->pendingCode == country.code;
        const QString text = country.flag + QLatin1Char(' ') + country.code + (pending ? QString(QChar(0x2026)) : QString());
        // The values follow the field order: code, text, selected, pending.
        popover.quickTiles.append(QuickTile{country.code, text, chosen == country.code, pending});
    }

    popover.openStudioTitle = taviText(QStringLiteral("Open Studio"), QStringLiteral("Stüdyoyu Aç"), lang);
    popover.openStudioSymbol = QStringLiteral("macwindow");
    popover.quitTitle = taviText(QStringLiteral("Quit"), QStringLiteral("Çıkış"), lang);
    return popover;
}
