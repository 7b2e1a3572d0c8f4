/*
 * Builds the two Leak Shield cards: the switch rows for the system proxy, the HTTP bridge,
 * auto-enable on connect and the kill-switch alert, and the exit-IP check with its verdict. build
 * reads one Inputs value; the helpers in the anonymous namespace turn it into the rows, the
 * explanation sentence and the verdict, and call the static members for the switch ids, the
 * service name and the clipboard request. The port numbers in the sentences come from
 * StudioPorts::shown, given the state, the settings and the ports captured at connect.
 */
#include "QuillonApp/Presenters/LeakShieldCards.h"

#include "TaviKit/Localization/TaviText.h"
#include "QuillonCore/Services/TorExitIPVerifier.h"

#include <QUrl>

#include <array>
#include <utility>

namespace {

QList<LeakShieldSwitchRow> buildSwitchRows(const LeakShieldCards::Inputs &in)
{
    const StudioPorts ports = StudioPorts::shown(in.state, in.settings, in.appliedPorts);
    const QString socks = QString::number(ports.socksPort);
    const QString bridge = QString::number(ports.httpBridgePort);
    const TaviLanguage language = in.language;
    // A missing or blank detected name becomes "GNOME Proxy", so the sentences never quote an
    // empty name.
    const QString service = LeakShieldCards::serviceName(in.activeNetworkServiceName);

    // Every row takes its id from switchId for its own kind, so a row's kind and id always agree.
    auto row = [](LeakShieldSwitch kind, QString title, QString subtitle, bool isOn) {
        return LeakShieldSwitchRow{kind, LeakShieldCards::switchId(kind), std::move(title), std::move(subtitle), isOn};
    };
    // The system proxy is GNOME's proxy settings here (switched through quillon-netconf).
    LeakShieldSwitchRow systemProxy = row(
        LeakShieldSwitch::systemProxy,
        taviText(QStringLiteral("System SOCKS5 Proxy (GNOME)"), QStringLiteral("Sistem SOCKS5 Vekili (GNOME)"), language),
        taviText(QStringLiteral("Routes apps that follow the GNOME proxy settings through 127.0.0.1:") + socks
                     + QStringLiteral(" on '") + service
                     + QStringLiteral("'. Protected by crash-recovery guard (`tor-proxy-guard.json`)."),
                 QStringLiteral("'") + service
                     + QStringLiteral("' için GNOME vekil ayarlarını izleyen uygulamaları 127.0.0.1:") + socks
                     + QStringLiteral(" üzerinden yönlendirir. Çökme kurtarma dosyası ile korunur."),
                 language),
        in.isSystemSOCKSActive);
    // A pending switch overrides the live state: while switching to Tor the row already shows on
    // even though isSystemSOCKSActive is still false.
    if (in.systemProxyPending) {
        // Where the switch goes, and that it is on its way: not yet on, no longer off.
        systemProxy.pending = true;
        systemProxy.isOn = *in.systemProxyPending;
        // The usual description gives way to a progress sentence naming the service, one wording
        // for each direction.
        systemProxy.subtitle = *in.systemProxyPending
            ? taviText(QStringLiteral("Switching the GNOME proxy settings of '") + service + QStringLiteral("' to Tor…"),
                       QStringLiteral("'") + service + QStringLiteral("' için GNOME vekil ayarları Tor'a geçiriliyor…"),
                       language)
            : taviText(QStringLiteral("Restoring the GNOME proxy settings of '") + service + QStringLiteral("'…"),
                       QStringLiteral("'") + service + QStringLiteral("' için GNOME vekil ayarları geri yükleniyor…"),
                       language);
    }
    // The rows come in the same order as the ids in switchId; only the system-proxy row reads live
    // state, the other three show the saved settings.
    return {
        systemProxy,
        row(LeakShieldSwitch::httpBridge,
            taviText(QStringLiteral("Local HTTP-to-SOCKS5 Bridge (Remote DNS 0x03)"),
                     QStringLiteral("Yerel HTTP → SOCKS5 Köprüsü (Uzak DNS 0x03)"), language),
            taviText(QStringLiteral("Listens on 127.0.0.1:") + bridge
                         + QStringLiteral(" and tunnels HTTP/CONNECT via Tor SOCKS5 DOMAINNAME (0x03) — zero local DNS leaks."),
                     QStringLiteral("127.0.0.1:") + bridge
                         + QStringLiteral(" üzerinde dinler ve HTTP/CONNECT isteklerini Tor SOCKS5 DOMAINNAME (0x03) ile aktarır — yerel DNS sızıntısı sıfır."),
                     language),
            in.settings.enableHTTPBridge),
        row(LeakShieldSwitch::autoEnableSystemSOCKS,
            taviText(QStringLiteral("Auto-Enable System SOCKS5 on Connect"),
                     QStringLiteral("Bağlanınca Sistem SOCKS5'i Otomatik Aç"), language),
            taviText(QStringLiteral("Automatically activates GNOME System SOCKS5 once Tor finishes bootstrapping and restores it on disconnect or quit."),
                     QStringLiteral("Tor bağlandığında GNOME Sistem SOCKS5'i otomatik açar, çıkışta orijinal ayarları geri yükler."),
                     language),
            in.settings.autoEnableSystemSOCKSProxy),
        row(LeakShieldSwitch::killSwitchAlert,
            taviText(QStringLiteral("Kill-Switch Watchdog Alert"), QStringLiteral("Kill-Switch Bekçi Uyarısı"), language),
            taviText(QStringLiteral("Instantly restores system proxy and sends a critical desktop notification if the Tor process terminates unexpectedly."),
                     QStringLiteral("Tor beklenmedik şekilde kapanırsa sistem vekilini anında geri yükler ve kritik masaüstü bildirimi gönderir."),
                     language),
            in.settings.killSwitchAlertEnabled),
    };
}

// The explanation is built from the verifier's own endpoint, so the sentence always names the
// address that is actually queried.
QString exitCheckExplanation(TaviLanguage language)
{
    // The address the verifier asks, without its scheme ("check.torproject.org/api/ip").
    const QUrl endpoint = TorExitIPVerifier::checkEndpoint();
    // Removing the scheme leaves a leading "//" in front of host and path; user info, query and
    // fragment are dropped as well.
    QString target = endpoint.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Removes leading slashes one at a time until none is left, so only host and path remain.
    while (target.startsWith(QLatin1Char('/')))
        target.remove(0, 1);
    return taviText(QStringLiteral("Queries ") + target
                        + QStringLiteral(" strictly through Tor with remote DNS resolution to confirm anonymity."),
                    QStringLiteral("Anonimliği doğrulamak için ") + target
                        + QStringLiteral(" adresini yalnızca uzak DNS çözümlemeli Tor tünelinden sorgular."),
                    language);
}

LeakShieldExitVerdict buildVerdict(const TorLeakCheckResult &result, TaviLanguage language)
{
    // One flag chooses the symbol, the tone and the headline together, so a verdict is shown
    // either wholly as success or wholly as danger.
    const bool tor = result.isUsingTor();
    // Positional initialization: the values must stay in the field order of LeakShieldExitVerdict.
    return {
        tor ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill"),
        tor ? StudioTone::success : StudioTone::danger,
        result.exitIP(),
        tor ? taviText(QStringLiteral("TOR EXIT VERIFIED"), QStringLiteral("TOR ÇIKIŞI DOĞRULANDI"), language)
            : taviText(QStringLiteral("NOT TOR"), QStringLiteral("TOR DEĞİL"), language),
        // Our own verdict sentence follows the language; only a note of another origin stays as received.
        TorExitIPVerifier::localizedNote(result, language),
        taviText(QStringLiteral("Copy IP"), QStringLiteral("IP Kopyala"), language),
        LeakShieldCards::copyExitIPRequest(result.exitIP()),
    };
}

} // namespace

LeakShieldCards LeakShieldCards::build(const Inputs &in)
{
    const TaviLanguage lang = in.language;
    LeakShieldCards cards;
    cards.controlsTitle = taviText(QStringLiteral("System SOCKS5, HTTP Bridge & Kill-Switch"),
                                   QStringLiteral("Sistem SOCKS5, HTTP Köprüsü ve Kill-Switch"), lang);
    cards.controlsSymbol = QStringLiteral("shield.lefthalf.filled");
    cards.switchRows = buildSwitchRows(in);

    cards.exitCheckTitle = taviText(QStringLiteral("Exit IP & DNS Leak Check"),
                                    QStringLiteral("Çıkış IP ve DNS Sızıntı Kontrolü"), lang);
    cards.exitCheckSymbol = QStringLiteral("checkmark.shield.fill");
    cards.verifyButton = taviText(QStringLiteral("Verify Exit IP"), QStringLiteral("Çıkış IP Doğrula"), lang);
    cards.verifySymbol = QStringLiteral("magnifyingglass");
    // Verify needs a connection and no check already running; isChecking lets the view show that a
    // check is under way.
    cards.verifyEnabled = in.state.isConnected() && !in.isCheckingLeak;
    cards.isChecking = in.isCheckingLeak;
    cards.explanation = exitCheckExplanation(lang);
    // Without a result only shown is set, to false; the other verdict fields keep their defaults.
    if (in.leakCheckResult)
        cards.verdict = buildVerdict(*in.leakCheckResult, lang);
    else
        cards.verdict.shown = false;
    return cards;
}

QString LeakShieldCards::switchId(Switch shieldSwitch)
{
    // Indexed by the Switch value's underlying number, so the order of these ids must match the
    // order of the enum's members.
    static constexpr std::array<const char *, 4> ids{"systemProxy", "httpBridge", "autoEnableSystemSOCKS",
                                                     "killSwitchAlert"};
    return QString::fromLatin1(ids[size_t(shieldSwitch)]);
}

QString LeakShieldCards::serviceName(const std::optional<QString> &activeNetworkServiceName)
{
    // A name made only of spaces counts as absent; a real name is returned as given, untrimmed.
    if (activeNetworkServiceName && !activeNetworkServiceName->trimmed().isEmpty())
        return *activeNetworkServiceName;
    return QStringLiteral("GNOME Proxy");
}

StudioClipboardRequest LeakShieldCards::copyExitIPRequest(const QString &exitIP)
{
    // The exit IP goes to the clipboard exactly as given, labelled in English and Turkish.
    return {exitIP, QStringLiteral("Exit IP"), QStringLiteral("Çıkış IP")};
}
