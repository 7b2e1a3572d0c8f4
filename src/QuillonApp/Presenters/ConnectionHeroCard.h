#pragma once

#include "QuillonApp/Presenters/StudioExitSwitch.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonApp/Presenters/StudioTone.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorLeakCheckResult.h"
#include "QuillonCore/Models/TorSettings.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One metric badge of the hero card.
struct ConnectionHeroBadge
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(StudioTones::Tone valueTone MEMBER valueTone)

public:
    QString title;
    QString value;
    bool active = false;
    StudioTone valueTone = StudioTone::neutral; // success when active

    bool operator==(const ConnectionHeroBadge &) const = default;
};

// What the connection hero card of the circuit map shows: the status orb, title, exit-country
// pill and sub-line, the bootstrap progress, the three metric badges and the system-route row
// with its control.
struct ConnectionHeroCard
{
    Q_GADGET
    Q_PROPERTY(StudioTones::Tone orbTone MEMBER orbTone)
    Q_PROPERTY(QString orbSymbol MEMBER orbSymbol)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString pillText MEMBER pillText)
    Q_PROPERTY(bool pillPending MEMBER pillPending)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool showsProgress MEMBER showsProgress)
    Q_PROPERTY(double progressValue MEMBER progressValue)
    Q_PROPERTY(QString progressSummary MEMBER progressSummary)
    Q_PROPERTY(QString progressPercentText MEMBER progressPercentText)
    Q_PROPERTY(QList<ConnectionHeroBadge> badges MEMBER badges)
    Q_PROPERTY(QString routeSymbol MEMBER routeSymbol)
    Q_PROPERTY(StudioTones::Tone routeSymbolTone MEMBER routeSymbolTone)
    Q_PROPERTY(QString routeText MEMBER routeText)
    Q_PROPERTY(StudioTones::Tone routeTextTone MEMBER routeTextTone)
    Q_PROPERTY(bool routeTextEmphasized MEMBER routeTextEmphasized)
    Q_PROPERTY(bool showsRouteButton READ showsRouteButton)
    Q_PROPERTY(QString routeButtonTitle MEMBER routeButtonTitle)
    Q_PROPERTY(bool routeButtonHighlighted MEMBER routeButtonHighlighted)
    Q_PROPERTY(bool routeButtonEnabled MEMBER routeButtonEnabled)
    Q_PROPERTY(bool routeToggleOn MEMBER routeToggleOn)

public:
    struct Inputs
    {
        TorConnectionState state;
        TorSettings settings;
        std::optional<StudioPorts> appliedPorts; // the ports captured at connect
        double downloadBytesPerSec = 0;
        double uploadBytesPerSec = 0;
        bool isHTTPBridgeRunning = false;
        bool isSystemSOCKSActive = false;
        // A system proxy switch on its way: on while switching to Tor, off while restoring.
        std::optional<bool> systemProxyPending;
        std::optional<QString> activeNetworkServiceName;
        std::optional<TorLeakCheckResult> leakCheckResult;
        // Homebrew was found: the missing-tor sub-line points at the banner's install button.
        bool homebrewFound = false;
        // An exit country chosen that tor has not confirmed yet.
        std::optional<StudioExitSwitch> exitSwitch;
        // Tor ran for the latest connect: an error's sub-line points at its output in the console.
        bool torStarted = true;
        TaviLanguage language = TaviLanguage::en;
    };

    using Badge = ConnectionHeroBadge;

    // connected: a button that switches the system proxy now; otherwise a switch bound to the
    // saved "route on connect" setting.
    enum class RouteControl { button, toggle };

    StudioTone orbTone = StudioTone::neutral;
    QString orbSymbol;
    QString title;
    QString pillText; // flag, a blank, the chosen exit country's name; the switch while pending
    bool pillPending = false; // an exit switch is on its way

    QString subtitle;

    bool showsProgress = false; // bootstrapping only
    double progressValue = 0;   // 0...100
    QString progressSummary;
    QString progressPercentText; // "42%"

    QList<Badge> badges; // SOCKS5h, HTTP Bridge, Exit IP

    QString routeSymbol;
    StudioTone routeSymbolTone = StudioTone::muted;
    QString routeText;
    StudioTone routeTextTone = StudioTone::neutral;
    bool routeTextEmphasized = false; // medium weight; regular otherwise

    RouteControl routeControl = RouteControl::toggle;
    QString routeButtonTitle;
    bool routeButtonHighlighted = false;
    bool routeButtonEnabled = true; // false while a switch is on its way
    bool routeButtonEnables = false; // the value the button hands to the proxy switch
    bool routeToggleOn = false;

    // The route control is the button (else the switch).
    bool showsRouteButton() const { return routeControl == RouteControl::button; }

    bool operator==(const ConnectionHeroCard &) const = default;

    static ConnectionHeroCard build(const Inputs &inputs);

    // The network service the route text names: the detected one, else "GNOME Proxy" (GNOME
    // keeps one set of proxy settings for the session).
    static QString serviceName(const std::optional<QString> &activeNetworkServiceName);
};
