/*
 * Builds the connection hero card: the status orb, title, exit-country pill, sub-line, bootstrap
 * progress, the three port badges and the system-proxy route row. build resolves the shown ports
 * once and shares them with badgesFor and fillRouteRow. It derives the orb and title from the
 * state, and the pill from a pending exit switch or else the saved country. Progress is filled
 * only while bootstrapping. Every helper reads only the Inputs and those ports and writes its own
 * fields, with texts chosen through taviText for the one language.
 */
#include "QuillonApp/Presenters/ConnectionHeroCard.h"

#include "QuillonApp/Presenters/MissingTorBanner.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviByteFormatter.h"

#include <algorithm>

namespace {

StudioTone orbToneFor(TorConnectionState::Kind kind)
{
    // Bootstrapping and reconnecting share the accent tone. Only connected, missing binary and
    // error get tones of their own.
    switch (kind) {
    case TorConnectionState::bootstrapping:
    case TorConnectionState::reconnecting:
        return StudioTone::accent;
    case TorConnectionState::connected:
        return StudioTone::success;
    case TorConnectionState::missingBinary:
        return StudioTone::warning;
    case TorConnectionState::error:
        return StudioTone::danger;
    case TorConnectionState::stopped:
        // stopped leaves the switch and falls to the neutral return below, which any unlisted kind
        // also reaches.
        break;
    }
    return StudioTone::neutral;
}

// Gives one sub-line per state kind; a kind the switch does not return for gets an empty string.
QString subtitleFor(const ConnectionHeroCard::Inputs &in)
{
    const TaviLanguage lang = in.language;
    switch (in.state.kind()) {
    case TorConnectionState::stopped: {
        const QString port = QString::number(in.settings.socksPort);
        return taviText(QStringLiteral("Ready to start isolated loopback Tor daemon on 127.0.0.1:") + port
                            + QLatin1Char('.'),
                        QStringLiteral("127.0.0.1:") + port
                            + QStringLiteral(" üzerinde izole Tor motorunu başlatmaya hazır."),
                        lang);
    }
    case TorConnectionState::missingBinary:
        // Both languages' texts come from MissingTorBanner, varied by whether Homebrew was found.
        return MissingTorBanner::heroSubtitle(in.homebrewFound, lang);
    case TorConnectionState::bootstrapping:
        // The state's summary is shown as is, the same in both languages.
        return in.state.summary();
    case TorConnectionState::connected: {
        // The global hotkey is Ctrl+Alt+O here; the keyboard has no ⌃ and ⌥ keys.
        const QString down = TaviByteFormatter::formatRate(in.downloadBytesPerSec);
        // Both rates go through TaviByteFormatter::formatRate, so both languages show the same
        // figures.
        const QString up = TaviByteFormatter::formatRate(in.uploadBytesPerSec);
        return taviText(QStringLiteral("Encrypted 3-hop onion circuits live · ↓ ") + down + QStringLiteral("  ↑ ") + up
                            + QStringLiteral(" · Global hotkey Ctrl+Alt+O"),
                        QStringLiteral("Şifreli 3 düğümlü onion devreleri aktif · ↓ ") + down + QStringLiteral("  ↑ ")
                            + up + QStringLiteral(" · Genel kısayol Ctrl+Alt+O"),
                        lang);
    }
    case TorConnectionState::reconnecting:
        return taviText(QStringLiteral("Negotiating brand new Guard → Middle → Exit circuits..."),
                        QStringLiteral("Yeni Giriş → Orta → Çıkış devreleri kuruluyor..."), lang);
    case TorConnectionState::error:
        // The title already says what went wrong ("Error: …"): the sub-line says what to do, and
        // points at tor's output only when tor ran.
        if (!in.torStarted)
            return taviText(QStringLiteral("Tor was not started. Press Connect to try again once the problem above is "
                                           "solved."),
                            QStringLiteral("Tor başlatılmadı. Yukarıdaki sorun giderildiğinde yeniden denemek için "
                                           "Bağlan'a basın."),
                            lang);
        // Reached only when tor was started, so the text can point at its console output.
        return taviText(QStringLiteral("Press Connect to try again. Tor's own output is in the console on the "
                                       "Bridges & Logs tab."),
                        QStringLiteral("Yeniden denemek için Bağlan'a basın. Tor'un kendi çıktısı Köprüler & Loglar "
                                       "sekmesindeki konsolda."),
                        lang);
    }
    return QString();
}

QList<ConnectionHeroCard::Badge> badgesFor(const ConnectionHeroCard::Inputs &in, const StudioPorts &ports)
{
    // Each badge is success-toned when active and neutral otherwise; title and value are shown
    // unchanged.
    const auto badge = [](const QString &title, const QString &value, bool active) {
        return ConnectionHeroCard::Badge{title, value, active, active ? StudioTone::success : StudioTone::neutral};
    };
    // With the bridge off, its badge shows the word Off instead of a port.
    const QString bridgeValue = in.isHTTPBridgeRunning
        ? StudioPorts::colonPort(ports.httpBridgePort)
        : taviText(QStringLiteral("Off"), QStringLiteral("Kapalı"), in.language);
    // The exit IP is shown whenever a leak check result exists, but the badge turns active only
    // when that result says Tor is in use. With no result it shows a dash.
    const bool exitVerified = in.leakCheckResult && in.leakCheckResult->isUsingTor();
    return {
        badge(QStringLiteral("SOCKS5h"), StudioPorts::colonPort(ports.socksPort), in.state.isConnected()),
        badge(taviText(QStringLiteral("HTTP Bridge"), QStringLiteral("HTTP Köprüsü"), in.language), bridgeValue,
              in.isHTTPBridgeRunning),
        badge(taviText(QStringLiteral("Exit IP"), QStringLiteral("Çıkış IP"), in.language),
              in.leakCheckResult ? in.leakCheckResult->exitIP() : QStringLiteral("—"), exitVerified),
    };
}

// Picks the route row from three facts: whether the system proxy points at Tor, whether tor is
// active or connected, and whether a proxy change is pending.
void fillRouteRow(ConnectionHeroCard &card, const ConnectionHeroCard::Inputs &in, const StudioPorts &ports)
{
    const TaviLanguage lang = in.language;
    const bool connected = in.state.isConnected();
    // The traffic goes through Tor only while tor runs: from the moment it is seen dead the
    // switched proxy leads nowhere, however long its restore takes.
    const bool switched = in.isSystemSOCKSActive;
    const bool routed = switched && in.state.isActive();

    card.routeSymbol = routed ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("exclamationmark.triangle.fill");
    // Tone precedence is routed, then switched with tor inactive, then connected but not switched,
    // then muted. The pending branch below may still replace both the symbol and the tone.
    card.routeSymbolTone = routed ? StudioTone::success
        : switched                ? StudioTone::danger
        : connected               ? StudioTone::warning
                                  : StudioTone::muted;

    // The system proxy here is the desktop's (GNOME) proxy setting, which Chrome and Firefox
    // follow; the texts name what it reaches on this system.
    QString portsText = QStringLiteral("SOCKS5 ") + StudioPorts::colonPort(ports.socksPort);
    if (in.isHTTPBridgeRunning)
        portsText += QStringLiteral(" + HTTP/HTTPS ") + StudioPorts::colonPort(ports.httpBridgePort);
    // The closing parenthesis pairs with the "(" that ends each text it is appended to.
    const QString detail = ConnectionHeroCard::serviceName(in.activeNetworkServiceName) + QStringLiteral(" · ")
        + portsText + QLatin1Char(')');
    // A switch on its way is shown as such: never as off (or on) before the guard has answered.
    const bool turningOn = in.systemProxyPending == std::optional<bool>(true) && in.state.isActive()
        && !in.state.isBootstrapping();
    // turningOn ignores a pending true while tor is inactive or still bootstrapping, so the
    // settled branches show instead. A pending false means restoring in any state.
    const bool restoring = in.systemProxyPending == std::optional<bool>(false);
    // A pending change takes precedence over every settled branch; both pending cases use the
    // rotating symbol and accent tone.
    if (turningOn || restoring) {
        card.routeSymbol = QStringLiteral("arrow.triangle.2.circlepath");
        card.routeSymbolTone = StudioTone::accent;
        // The restoring text names only the service, without the ports.
        card.routeText = turningOn
            ? taviText(QStringLiteral("Switching the system proxy to Tor… (") + detail,
                       QStringLiteral("Sistem Proxy Tor'a geçiriliyor… (") + detail, lang)
            : taviText(QStringLiteral("Restoring the system proxy… (") + ConnectionHeroCard::serviceName(in.activeNetworkServiceName)
                           + QLatin1Char(')'),
                       QStringLiteral("Sistem Proxy geri yükleniyor… (")
                           + ConnectionHeroCard::serviceName(in.activeNetworkServiceName) + QLatin1Char(')'),
                       lang);
        card.routeTextTone = StudioTone::accent;
        card.routeTextEmphasized = true;
    } else if (routed) {
        card.routeText = taviText(QStringLiteral("Chrome, Firefox & system traffic routed via Tor (") + detail,
                                  QStringLiteral("Chrome, Firefox ve sistem trafiği Tor'dan geçiyor (") + detail, lang);
        card.routeTextTone = StudioTone::success;
        card.routeTextEmphasized = true;
    } else if (switched) {
        // Reached when the proxy still points at Tor while tor is not active.
        card.routeText = taviText(
            QStringLiteral("The GNOME proxy still points at Tor, which is not running: apps that follow it are offline "
                           "until it is restored (")
                + detail,
            QStringLiteral("GNOME vekili hâlâ çalışmayan Tor'u gösteriyor: geri yüklenene dek onu izleyen uygulamalar "
                           "çevrimdışı (")
                + detail,
            lang);
        card.routeTextTone = StudioTone::danger;
        card.routeTextEmphasized = true;
    } else if (connected) {
        // Connected but not switched: apps that follow the system proxy still bypass Tor.
        card.routeText =
            taviText(QStringLiteral("System Proxy is OFF — Chrome will still show your real IP until enabled."),
                     QStringLiteral("Sistem Proxy KAPALI — Etkinleştirilmeden Chrome kendi gerçek IP'nizi gösterir."),
                     lang);
        card.routeTextTone = StudioTone::warning;
        card.routeTextEmphasized = true;
    } else {
        // Neither switched nor connected: the row describes the auto-route setting and is the only
        // branch that is not emphasized.
        card.routeText = taviText(QStringLiteral("Auto-route Chrome, Firefox & system traffic through Tor on connect"),
                                  QStringLiteral("Bağlanınca Chrome, Firefox ve sistem trafiğini otomatik Tor'a yönlendir"),
                                  lang);
        card.routeTextTone = StudioTone::neutral;
        card.routeTextEmphasized = false;
    }

    // While connected, a button enables routing, or disables it once routed. Otherwise the row
    // shows the auto-enable toggle, and the button title and flags keep their defaults.
    if (connected) {
        card.routeControl = ConnectionHeroCard::RouteControl::button;
        card.routeButtonTitle = routed
            ? taviText(QStringLiteral("Disable System Proxy"), QStringLiteral("Sistem Proxy'yi Kapat"), lang)
            : taviText(QStringLiteral("Route Chrome & System"), QStringLiteral("Chrome & Sistemi Yönlendir"), lang);
        card.routeButtonHighlighted = !routed;
        card.routeButtonEnables = !routed;
    } else {
        card.routeControl = ConnectionHeroCard::RouteControl::toggle;
    }
    // Set for either control, so any pending change disables it until the change settles.
    card.routeButtonEnabled = !turningOn && !restoring;
    // The toggle mirrors the saved setting even while the button is the control shown.
    card.routeToggleOn = in.settings.autoEnableSystemSOCKSProxy;
}

} // namespace

// A missing or empty name both fall back to "GNOME Proxy"; any other name is shown as given.
QString ConnectionHeroCard::serviceName(const std::optional<QString> &activeNetworkServiceName)
{
    // On Linux the one service is GNOME's proxy settings, whatever the network.
    if (!activeNetworkServiceName || activeNetworkServiceName->isEmpty())
        return QStringLiteral("GNOME Proxy");
    return *activeNetworkServiceName;
}

ConnectionHeroCard ConnectionHeroCard::build(const Inputs &in)
{
    // The ports are resolved once here and passed to both badgesFor and fillRouteRow, so the two
    // show the same port numbers.
    const StudioPorts ports = StudioPorts::shown(in.state, in.settings, in.appliedPorts);
    ConnectionHeroCard card;
    card.orbTone = orbToneFor(in.state.kind());
    card.orbSymbol = in.state.isConnected() ? QStringLiteral("shield.lefthalf.filled") : QStringLiteral("network.slash");
    card.title = in.state.statusTitle(in.language);
    // A choice counts as made only once tor has it: until then the pill names the switch.
    if (in.exitSwitch) {
        // While a switch is pending, the pill shows the switch's text instead of the saved
        // country.
        card.pillText = in.exitSwitch->pendingText(in.language);
        card.pillPending = true;
    } else {
        // The saved country reads as flag, a space, then its name in the language; pillPending
        // keeps its default here.
        const TorExitCountry country = TorExitCountry::find(in.settings.exitCountryCode);
        card.pillText = country.flag + QLatin1Char(' ') + country.displayName(in.language);
    }
    card.subtitle = subtitleFor(in);

    // Outside bootstrapping, showsProgress and the progress fields keep their defaults.
    if (in.state.isBootstrapping()) {
        card.showsProgress = true;
        // The bar value is clamped to 0–100 while the percent text uses the raw progress; 40 gives
        // 40.0 and "40%".
        card.progressValue = double(std::clamp(in.state.progress(), 0, 100));
        card.progressSummary = in.state.summary();
        card.progressPercentText = QString::number(in.state.progress()) + QLatin1Char('%');
    }

    card.badges = badgesFor(in, ports);
    fillRouteRow(card, in, ports);
    return card;
}
