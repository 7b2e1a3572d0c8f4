/*
 * Builds the display data of the Leak Shield tab's two cards from view-model state and a language.
 * Each user-facing text is given in English and Turkish to taviText with the language, so one call
 * yields the text shown. switchRows takes its ports from StudioPorts::shown and its service name
 * from serviceName, then lets a pending system-proxy switch override that row.
 * exitCheckExplanation derives its target from the verifier's own endpoint, and verdictRow turns a
 * finished check result into symbol, tone, badge and copy request. The functions keep no state and
 * can be called in any order.
 */
#include "QuillonApp/Presenters/LeakShieldPresenter.h"

#include "TaviKit/Localization/TaviText.h"
#include "QuillonCore/Services/TorExitIPVerifier.h"

#include <QUrl>

#include <utility>

namespace LeakShieldPresenter {

// The switch names every enumerator; the trailing empty string is reached only by a value outside
// them, such as an integer cast to the enum.
QString switchId(ShieldSwitch shieldSwitch)
{
    switch (shieldSwitch) {
    case ShieldSwitch::systemProxy:
        return QStringLiteral("systemProxy");
    case ShieldSwitch::httpBridge:
        return QStringLiteral("httpBridge");
    case ShieldSwitch::autoEnableSystemSOCKS:
        return QStringLiteral("autoEnableSystemSOCKS");
    case ShieldSwitch::killSwitchAlert:
        return QStringLiteral("killSwitchAlert");
    }
    return {};
}

// A blank or whitespace-only name counts as none, so "  " gives "GNOME Proxy". A non-blank name is
// returned untrimmed: " Wi-Fi " keeps its blanks.
QString serviceName(const std::optional<QString> &activeNetworkServiceName)
{
    if (activeNetworkServiceName && !activeNetworkServiceName->trimmed().isEmpty())
        return *activeNetworkServiceName;
    return QStringLiteral("GNOME Proxy");
}

QList<ShieldSwitchRow> switchRows(const ShieldState &state, TaviLanguage language)
{
    // The ports are turned into decimal text once and reused in both language variants of the
    // subtitles.
    const StudioPorts ports = StudioPorts::shown(state.connectionState, state.settings, state.appliedPorts);
    const QString socks = QString::number(ports.socksPort);
    const QString bridge = QString::number(ports.httpBridgePort);
    const QString service = serviceName(state.activeNetworkServiceName);

    // The row leaves pending at its default false; only the system-proxy row below may set it.
    auto row = [](ShieldSwitch kind, QString title, QString subtitle, bool isOn) {
        return ShieldSwitchRow{kind, switchId(kind), std::move(title), std::move(subtitle), isOn};
    };
    // The system proxy is GNOME's proxy settings here (switched through quillon-netconf).
    ShieldSwitchRow systemProxy = row(
        ShieldSwitch::systemProxy,
        taviText(QStringLiteral("System SOCKS5 Proxy (GNOME)"), QStringLiteral("Sistem SOCKS5 Vekili (GNOME)"), language),
        taviText(QStringLiteral("Routes apps that follow the GNOME proxy settings through 127.0.0.1:") + socks
                     + QStringLiteral(" on '") + service
                     + QStringLiteral("'. Protected by crash-recovery guard (`tor-proxy-guard.json`)."),
                 QStringLiteral("'") + service
                     + QStringLiteral("' için GNOME vekil ayarlarını izleyen uygulamaları 127.0.0.1:") + socks
                     + QStringLiteral(" üzerinden yönlendirir. Çökme kurtarma dosyası ile korunur."),
                 language),
        state.isSystemSOCKSActive);
    // A pending switch overrides the live state. With systemProxyPending = false while
    // isSystemSOCKSActive is still true, the row shows off with the restoring text. Its subtitle
    // then names only the service, not the SOCKS port.
    if (state.systemProxyPending) {
        // Where the switch goes, and that it is on its way: not yet on, no longer off.
        systemProxy.pending = true;
        systemProxy.isOn = *state.systemProxyPending;
        systemProxy.subtitle = *state.systemProxyPending
            ? taviText(QStringLiteral("Switching the GNOME proxy settings of '") + service + QStringLiteral("' to Tor…"),
                       QStringLiteral("'") + service + QStringLiteral("' için GNOME vekil ayarları Tor'a geçiriliyor…"),
                       language)
            : taviText(QStringLiteral("Restoring the GNOME proxy settings of '") + service + QStringLiteral("'…"),
                       QStringLiteral("'") + service + QStringLiteral("' için GNOME vekil ayarları geri yükleniyor…"),
                       language);
    }
    // The three other rows read the saved settings directly, not any runtime state, so they flip
    // as soon as a setting is saved.
    return {
        systemProxy,
        row(ShieldSwitch::httpBridge,
            taviText(QStringLiteral("Local HTTP-to-SOCKS5 Bridge (Remote DNS 0x03)"),
                     QStringLiteral("Yerel HTTP → SOCKS5 Köprüsü (Uzak DNS 0x03)"), language),
            taviText(QStringLiteral("Listens on 127.0.0.1:") + bridge
                         + QStringLiteral(" and tunnels HTTP/CONNECT via Tor SOCKS5 DOMAINNAME (0x03) — zero local DNS leaks."),
                     QStringLiteral("127.0.0.1:") + bridge
                         + QStringLiteral(" üzerinde dinler ve HTTP/CONNECT isteklerini Tor SOCKS5 DOMAINNAME (0x03) ile aktarır — yerel DNS sızıntısı sıfır."),
                     language),
            state.settings.enableHTTPBridge),
        row(ShieldSwitch::autoEnableSystemSOCKS,
            taviText(QStringLiteral("Auto-Enable System SOCKS5 on Connect"),
                     QStringLiteral("Bağlanınca Sistem SOCKS5'i Otomatik Aç"), language),
            taviText(QStringLiteral("Automatically activates GNOME System SOCKS5 once Tor finishes bootstrapping and restores it on disconnect or quit."),
                     QStringLiteral("Tor bağlandığında GNOME Sistem SOCKS5'i otomatik açar, çıkışta orijinal ayarları geri yükler."),
                     language),
            state.settings.autoEnableSystemSOCKSProxy),
        row(ShieldSwitch::killSwitchAlert,
            taviText(QStringLiteral("Kill-Switch Watchdog Alert"), QStringLiteral("Kill-Switch Bekçi Uyarısı"), language),
            taviText(QStringLiteral("Instantly restores system proxy and sends a critical desktop notification if the Tor process terminates unexpectedly."),
                     QStringLiteral("Tor beklenmedik şekilde kapanırsa sistem vekilini anında geri yükler ve kritik masaüstü bildirimi gönderir."),
                     language),
            state.settings.killSwitchAlertEnabled),
    };
}

bool verifyEnabled(const TorConnectionState &state, bool isCheckingLeak)
{
    return state.isConnected() && !isCheckingLeak;
}

QString verifySymbolName()
{
    return QStringLiteral("magnifyingglass");
}

QString exitCheckExplanation(TaviLanguage language)
{
    // The address the verifier asks, without its scheme ("check.torproject.org/api/ip").
    const QUrl endpoint = TorExitIPVerifier::checkEndpoint();
    QString target = endpoint.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // A loop rather than one removal strips any number of leading slashes. On an empty string it
    // does nothing.
    while (target.startsWith(QLatin1Char('/')))
        target.remove(0, 1);
    return taviText(QStringLiteral("Queries ") + target
                        + QStringLiteral(" strictly through Tor with remote DNS resolution to confirm anonymity."),
                    QStringLiteral("Anonimliği doğrulamak için ") + target
                        + QStringLiteral(" adresini yalnızca uzak DNS çözümlemeli Tor tünelinden sorgular."),
                    language);
}

StudioClipboardRequest copyExitIPRequest(const QString &exitIP)
{
    return {exitIP, QStringLiteral("Exit IP"), QStringLiteral("Çıkış IP")};
}

// The single isUsingTor answer drives symbol, tone and badge, so the three never disagree. The
// braces fill fields in declaration order, from symbolName to copy. shown is not listed and keeps
// its default true, since a verdict is built only from an actual result.
ExitVerdictRow verdictRow(const TorLeakCheckResult &result, TaviLanguage language)
{
    const bool tor = result.isUsingTor();
    return {
        tor ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill"),
        tor ? StudioTone::success : StudioTone::danger,
        result.exitIP(),
        tor ? taviText(QStringLiteral("TOR EXIT VERIFIED"), QStringLiteral("TOR ÇIKIŞI DOĞRULANDI"), language)
            : taviText(QStringLiteral("NOT TOR"), QStringLiteral("TOR DEĞİL"), language),
        // Our own verdict sentence follows the language; only a note of another origin stays as received.
        TorExitIPVerifier::localizedNote(result, language),
        taviText(QStringLiteral("Copy IP"), QStringLiteral("IP Kopyala"), language),
        copyExitIPRequest(result.exitIP()),
    };
}

// The values follow the Texts field order: controlsTitle, controlsSymbol, exitCheckTitle,
// exitCheckSymbol, verifyButton. The two symbol names are not translated.
Texts texts(TaviLanguage language)
{
    return {
        taviText(QStringLiteral("System SOCKS5, HTTP Bridge & Kill-Switch"),
                 QStringLiteral("Sistem SOCKS5, HTTP Köprüsü ve Kill-Switch"), language),
        QStringLiteral("shield.lefthalf.filled"),
        taviText(QStringLiteral("Exit IP & DNS Leak Check"), QStringLiteral("Çıkış IP ve DNS Sızıntı Kontrolü"), language),
        QStringLiteral("checkmark.shield.fill"),
        taviText(QStringLiteral("Verify Exit IP"), QStringLiteral("Çıkış IP Doğrula"), language),
    };
}

} // namespace LeakShieldPresenter
