/*
 * Builds a list of seven copy-ready setup snippets, one per client tool, with the current SOCKS
 * and HTTP bridge ports spliced into each command. Each entry is brace-initialized by position: an
 * id, a title, a symbol such as terminal.fill, English and Turkish categories, English and Turkish
 * descriptions, the snippet, a flag, and a Turkish snippet. Settings are read once and nothing is
 * kept between calls.
 */
#include "QuillonCore/Services/TorProfileGenerator.h"

#include "QuillonCore/Services/TorExitIPVerifier.h"

namespace TorProfileGenerator {

// Only the two ports come from the settings; every other text is constant, so settings with equal
// ports give equal lists.
QList<TorAppProfile> generateProfiles(const TorSettings &settings)
{
    const QString s = QString::number(settings.socksPort);
    // Used only by the shell-env and felspar entries, the two whose flag is true.
    const QString h = QString::number(settings.httpBridgePort);
    // The fixed default endpoint, not checkEndpoint(), so a BRIMSTEAD_TOR_CHECK_URL override never
    // shows up in a command the user copies.
    const QString checkURL = TorExitIPVerifier::defaultEndpoint().toString();
    // Category texts shared by the two companion entries, brannock and felspar.
    const QString companion = QStringLiteral("Brimstead Companion");
    const QString companionTR = QStringLiteral("Brimstead Kardeş Uygulama");

    // The last field is empty for the first five entries and holds a Turkish form of the snippet
    // for brannock and felspar, whose snippets carry English labels. The shell-env snippet joins
    // three export lines with \n: http_proxy and https_proxy on the bridge port, and ALL_PROXY as
    // socks5h on the SOCKS port.
    return {
        {QStringLiteral("curl"), QStringLiteral("curl"), QStringLiteral("terminal.fill"),
         QStringLiteral("CLI / Verification"), QStringLiteral("Komut Satırı / Doğrulama"),
         QStringLiteral("Resolves DNS remotely via Tor (--socks5-hostname) and checks your Tor exit IP."),
         QStringLiteral("DNS çözümlemesini Tor içinden yapar (--socks5-hostname) ve çıkış IP'sini doğrular."),
         QStringLiteral("curl --socks5-hostname 127.0.0.1:") + s + QStringLiteral(" ") + checkURL, false, QString()},
        {QStringLiteral("git"), QStringLiteral("git"), QStringLiteral("arrow.triangle.branch"),
         QStringLiteral("Developer CLI"), QStringLiteral("Geliştirici CLI"),
         QStringLiteral("Routes HTTPS git clone/fetch through Tor with remote DNS (socks5h)."),
         QStringLiteral("HTTPS git clone/fetch trafiğini uzak DNS (socks5h) ile Tor üzerinden geçirir."),
         QStringLiteral("git -c http.proxy=socks5h://127.0.0.1:") + s + QStringLiteral(" -c https.proxy=socks5h://127.0.0.1:")
             + s + QStringLiteral(" clone https://example.com/repo.git"),
         false, QString()},
        {QStringLiteral("ssh"), QStringLiteral("SSH"), QStringLiteral("lock.shield.fill"), QStringLiteral("Remote Shell"),
         QStringLiteral("Uzak Terminal"),
         QStringLiteral("Tunnels SSH sessions (including .onion hosts) over Tor SOCKS5 via OpenBSD nc."),
         QStringLiteral("SSH oturumlarını (.onion dahil) OpenBSD nc üzerinden Tor SOCKS5 tüneline bağlar."),
         QStringLiteral("ssh -o ProxyCommand=\"nc -X 5 -x 127.0.0.1:") + s + QStringLiteral(" %h %p\" user@host"), false, QString()},
        // A fresh profile folder: a browser that is already running would
        // otherwise take the window over and ignore the proxy flags.
        {QStringLiteral("chromium"), QStringLiteral("Chrome / Brave"), QStringLiteral("globe"),
         QStringLiteral("Browser Isolation"), QStringLiteral("Tarayıcı İzolasyonu"),
         QStringLiteral("Launches an isolated Chromium window forcing SOCKS5 and blocking local DNS resolution."),
         QStringLiteral("Yerel DNS'i engelleyerek izole bir Chrome/Brave penceresini Tor SOCKS5 ile açar."),
         QStringLiteral("google-chrome --user-data-dir=\"$(mktemp -d)\" --proxy-server=\"socks5://127.0.0.1:") + s
             + QStringLiteral("\" --host-resolver-rules=\"MAP * ~NOTFOUND , EXCLUDE 127.0.0.1\""),
         false, QString()},
        {QStringLiteral("shell-env"), QStringLiteral("Shell Env (HTTP Bridge)"),
         QStringLiteral("arrow.left.arrow.right.circle.fill"), QStringLiteral("HTTP-to-SOCKS5 Bridge"),
         QStringLiteral("HTTP → SOCKS5 Köprüsü"),
         QStringLiteral("Exports standard HTTP/HTTPS proxy vars for tools that do not support SOCKS5 natively."),
         QStringLiteral("SOCKS5 desteklemeyen araçlar için standart HTTP/HTTPS vekil değişkenlerini tanımlar."),
         QStringLiteral("export http_proxy=\"http://127.0.0.1:") + h + QStringLiteral("\"\nexport https_proxy=\"http://127.0.0.1:")
             + h + QStringLiteral("\"\nexport ALL_PROXY=\"socks5h://127.0.0.1:") + s + QStringLiteral("\""),
         true, QString()},
        {QStringLiteral("brannock"), QStringLiteral("Brannock"), QStringLiteral("arrow.down.circle.fill"), companion,
         companionTR,
         QStringLiteral("Configure Brannock Proxy Settings with SOCKS5 + Remote Hostname Lookup enabled."),
         QStringLiteral("Brannock Vekil Ayarlarında SOCKS5 + Uzak Hostname Çözümleme seçeneğini aktif edin."),
         QStringLiteral("Type: SOCKS5\nHost: 127.0.0.1\nPort: ") + s + QStringLiteral("\nRemote DNS (Hostname Proxy): Enabled"),
         false,
         QStringLiteral("Tür: SOCKS5\nSunucu: 127.0.0.1\nPort: ") + s
             + QStringLiteral("\nUzak DNS (Hostname Vekili): Etkin")},
        {QStringLiteral("felspar"), QStringLiteral("Felspar"), QStringLiteral("paperplane.fill"), companion, companionTR,
         QStringLiteral("Route API requests in Felspar through Quillon's local HTTP-to-SOCKS5 Bridge."),
         QStringLiteral("Felspar API isteklerini Quillon'un yerel HTTP → SOCKS5 köprüsü üzerinden yönlendirin."),
         QStringLiteral("HTTP/HTTPS Proxy: http://127.0.0.1:") + h + QStringLiteral("\nSOCKS5h Alternative: socks5h://127.0.0.1:") + s,
         true,
         QStringLiteral("HTTP/HTTPS Vekili: http://127.0.0.1:") + h
             + QStringLiteral("\nSOCKS5h Alternatifi: socks5h://127.0.0.1:") + s},
    };
}

} // namespace TorProfileGenerator
