/*
 * Checks the presenters of the circuit map tab: the missing-tor banner, the connection hero card,
 * the circuit topology card with its hop countries, the exit-country grid, and the adaptive column
 * math they share. Each presenter has a static build that takes an Inputs value, so a test fills
 * only the inputs it cares about, builds, and flattens the result into one short string with the
 * local helpers. That lets a single table row state a whole card. Tones become raw strings through
 * tone, and the fixtures turn short state and circuit descriptions into model values.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/CircuitTopologyCard.h"
#include "QuillonApp/Presenters/ConnectionHeroCard.h"
#include "QuillonApp/Presenters/ExitCountryGrid.h"
#include "QuillonApp/Presenters/MissingTorBanner.h"
#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"
#include "QuillonApp/Presenters/StudioHopCountry.h"
#include "QuillonCore/Models/TorExitCountry.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace StudioPresenterFixtures;

namespace {

QString tone(StudioTone t)
{
    // A tone's raw name, such as "success", lets tones appear inside the table strings.
    return StudioTones::toRaw(t);
}

// "Title=value on|..." for the hero's badges.
QString badgesText(const ConnectionHeroCard &card)
{
    QStringList parts;
    for (const ConnectionHeroCard::Badge &b : card.badges) {
        // Each badge becomes "title=value on" or "title=value off", e.g. "SOCKS5h=:9250 on".
        parts << b.title + QLatin1Char('=') + b.value + (b.active ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
    // Badges keep their card order, split by "|".
    return parts.join(QLatin1Char('|'));
}

// "<control> ..." for the hero's route control.
QString controlText(const ConnectionHeroCard &card)
{
    // The toggle reports only whether it is on. The button reports its title, " *" when
    // highlighted, and which way a press goes: " →on" enables routing and " →off" disables it.
    if (card.routeControl == ConnectionHeroCard::RouteControl::toggle)
        return card.routeToggleOn ? QStringLiteral("toggle on") : QStringLiteral("toggle off");
    return QStringLiteral("button ") + card.routeButtonTitle + (card.routeButtonHighlighted ? QStringLiteral(" *") : QString())
        + (card.routeButtonEnables ? QStringLiteral(" →on") : QStringLiteral(" →off"));
}

// "Role:name:fingerprint line:country" per relay card, unlit cards without country.
QString relayText(const CircuitTopologyCard::RelayCard &card)
{
    // fingerprintLine is the shortened fingerprint the card shows, not the full one.
    QString text = card.roleLabel + QLatin1Char(':') + card.name + QLatin1Char(':') + card.fingerprintLine;
    // Unlit "Awaiting circuit" cards carry no country, so their text ends after the fingerprint
    // line.
    if (card.showsHopCountry)
        text += QLatin1Char(':') + card.hopCountryFlag + card.hopCountryCode;
    return text;
}

QString chipsText(const CircuitTopologyCard &card)
{
    QStringList parts;
    for (const CircuitTopologyCard::Chip &chip : card.chips)
        parts << chip.idText + QLatin1Char(' ') + chip.label + (chip.selected ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char('|'));
}

QString buttonsText(const MissingTorBanner &banner)
{
    QStringList parts;
    for (const MissingTorBanner::Button &b : banner.buttons)
        parts << b.title + (b.primary ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The circuit map tab: missing-tor banner, hero card, topology card and exit-country grid.
class tst_CircuitMapPresenters : public QObject
{
    Q_OBJECT

private slots:
    void heroPerState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<bool>("bridge");   // the HTTP bridge runs
        QTest::addColumn<bool>("routed");   // the system proxy is switched to Tor (isSystemSOCKSActive)
        QTest::addColumn<QString>("service"); // empty: none detected
        QTest::addColumn<int>("leak");      // 0 no check, 1 Tor exit, 2 not Tor
        QTest::addColumn<bool>("applied");  // ports 9250/8228 applied at connect
        QTest::addColumn<QString>("orb");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("badges");
        QTest::addColumn<QString>("route"); // symbol, symbol tone, text tone, text
        QTest::addColumn<QString>("control");

        // Texts shared by the rows where nothing is routed and no ports are applied.
        const QString autoRouteEN = QStringLiteral("Auto-route Chrome, Firefox & system traffic through Tor on connect");
        // With no applied ports the default SOCKS port 9150 shows, and no badge is active.
        const QString idleBadges = QStringLiteral("SOCKS5h=:9150 off|HTTP Bridge=Off off|Exit IP=— off");
        // The idle route row is a muted warning symbol next to the auto-route offer.
        const QString idleRoute = QStringLiteral("exclamationmark.triangle.fill muted neutral ") + autoRouteEN;
        // The title says what went wrong; the sub-line says what to do, not the same words again.
        const QString kErrorNextStep =
            QStringLiteral("Press Connect to try again. Tor's own output is in the console on the Bridges & Logs tab.");

        // Stopped gives a neutral orb. The toggle shows auto-route on connect as on, which is its
        // default, since heroProgressAndPill gets "toggle off" only after turning it off.
        QTest::newRow("stopped") << "stopped" << false << false << false << "" << 0 << false
                                 << "neutral network.slash"
                                 << "Ready to start isolated loopback Tor daemon on 127.0.0.1:9150." << "" << idleBadges
                                 << idleRoute << "toggle on";
        // Applied ports show only while Tor is bootstrapping, connected or reconnecting. When
        // stopped, the settings' 9150 shows even though 9250 was applied.
        QTest::newRow("stopped tr, applied ports ignored")
            << "stopped" << true << false << false << "" << 0 << true << "neutral network.slash"
            << "127.0.0.1:9150 üzerinde izole Tor motorunu başlatmaya hazır." << ""
            << "SOCKS5h=:9150 off|HTTP Bridge=Kapalı off|Çıkış IP=— off"
            << "exclamationmark.triangle.fill muted neutral Bağlanınca Chrome, Firefox ve sistem trafiğini otomatik "
               "Tor'a yönlendir"
            << "toggle on";
        // A missing tor binary turns the orb to a warning, and the sub-line says how to install
        // tor.
        QTest::newRow("missing binary") << "missing" << false << false << false << "" << 0 << false
                                        << "warning network.slash"
                                        << "Install `tor` with `sudo apt-get install tor` to enable native onion routing." << ""
                                        << idleBadges << idleRoute << "toggle on";
        // Bootstrapping uses the text after the percent as the sub-line and shows 42 as "42%". The
        // badges already show the applied 9250 but stay off until Tor is connected.
        QTest::newRow("bootstrapping 42") << "boot:42:Loading relay descriptors" << false << false << false << "" << 0
                                          << true << "accent network.slash" << "Loading relay descriptors" << "42%"
                                          << "SOCKS5h=:9250 off|HTTP Bridge=Off off|Exit IP=— off" << idleRoute
                                          << "toggle on";
        // Connected with the bridge running and a Tor-exit leak check, so all three badges are on
        // and show the applied ports. Rates of 1500 and 320 read "1.5 KB/s" and "320 B/s". The
        // proxy is off, so the route row warns and the highlighted button offers to route.
        QTest::newRow("connected, proxy off, applied ports")
            << "connected" << false << true << false << "" << 1 << true << "success shield.lefthalf.filled"
            << "Encrypted 3-hop onion circuits live · ↓ 1.5 KB/s  ↑ 320 B/s · Global hotkey Ctrl+Alt+O" << ""
            << "SOCKS5h=:9250 on|HTTP Bridge=:8228 on|Exit IP=185.220.101.7 on"
            << "exclamationmark.triangle.fill warning warning System Proxy is OFF — Chrome will still show your real IP "
               "until enabled."
            << "button Route Chrome & System * →on";
        // GNOME keeps one set of proxy settings: without a detected service the row names them.
        QTest::newRow("connected, routed, service fallback")
            << "connected" << false << true << true << "" << 0 << false << "success shield.lefthalf.filled"
            << "Encrypted 3-hop onion circuits live · ↓ 1.5 KB/s  ↑ 320 B/s · Global hotkey Ctrl+Alt+O" << ""
            << "SOCKS5h=:9150 on|HTTP Bridge=:8118 on|Exit IP=— off"
            << "checkmark.shield.fill success success Chrome, Firefox & system traffic routed via Tor (GNOME Proxy · "
               "SOCKS5 :9150 + HTTP/HTTPS :8118)"
            << "button Disable System Proxy →off";
        // A leak check that is not a Tor exit still shows the exit IP, but that badge stays off.
        // Only SOCKS is named in the route text because the bridge is not running. The detected
        // service name replaces the GNOME fallback.
        QTest::newRow("connected tr, routed, named service, not a Tor exit")
            << "connected" << true << false << true << "enp3s0" << 2 << false << "success shield.lefthalf.filled"
            << "Şifreli 3 düğümlü onion devreleri aktif · ↓ 1.5 KB/s  ↑ 320 B/s · Genel kısayol Ctrl+Alt+O" << ""
            << "SOCKS5h=:9150 on|HTTP Bridge=Kapalı off|Çıkış IP=185.220.101.7 off"
            << "checkmark.shield.fill success success Chrome, Firefox ve sistem trafiği Tor'dan geçiyor (enp3s0 · "
               "SOCKS5 :9150)"
            << "button Sistem Proxy'yi Kapat →off";
        // Reconnecting reports the traffic as routed through the applied ports, yet the control
        // goes back to the toggle; only the connected rows use the button.
        QTest::newRow("reconnecting, routed: switch, not button")
            << "reconnecting" << false << true << true << "Wired" << 0 << true << "accent network.slash"
            << "Negotiating brand new Guard → Middle → Exit circuits..." << ""
            << "SOCKS5h=:9250 off|HTTP Bridge=:8228 on|Exit IP=— off"
            << "checkmark.shield.fill success success Chrome, Firefox & system traffic routed via Tor (Wired · SOCKS5 "
               ":9250 + HTTP/HTTPS :8228)"
            << "toggle on";
        // An error turns the orb danger and keeps the idle badges and route; the daemon's message
        // stays out of the sub-line.
        QTest::newRow("error") << "error:Failed to start Tor daemon: exit 1" << false << false << false << "" << 0
                               << false << "danger network.slash" << kErrorNextStep << ""
                               << idleBadges << idleRoute << "toggle on";
        // Tor is gone while the proxy still points at it (the kill switch's restore is on its
        // way, or the settings store refused it): nothing says the traffic is routed via Tor.
        QTest::newRow("error, proxy still switched")
            << "error:Tor stopped unexpectedly (signal 9)." << false << false << true << "GNOME Proxy" << 0 << false
            << "danger network.slash" << kErrorNextStep << "" << idleBadges
            << "exclamationmark.triangle.fill danger danger The GNOME proxy still points at Tor, which is not running: "
               "apps that follow it are offline until it is restored (GNOME Proxy · SOCKS5 :9150)"
            << "toggle on";
        // The same danger warning shows while stopped, in Turkish; auto-route on connect stays
        // behind the warning.
        QTest::newRow("stopped tr, proxy still switched")
            << "stopped" << true << false << true << "GNOME Proxy" << 0 << false << "neutral network.slash"
            << "127.0.0.1:9150 üzerinde izole Tor motorunu başlatmaya hazır." << ""
            << "SOCKS5h=:9150 off|HTTP Bridge=Kapalı off|Çıkış IP=— off"
            << "exclamationmark.triangle.fill danger danger GNOME vekili hâlâ çalışmayan Tor'u gösteriyor: geri yüklenene "
               "dek onu izleyen uygulamalar çevrimdışı (GNOME Proxy · SOCKS5 :9150)"
            << "toggle on";
    }

    void heroPerState()
    {
        QFETCH(QString, state);
        QFETCH(bool, turkish);
        QFETCH(bool, bridge);
        QFETCH(bool, routed);
        QFETCH(QString, service);
        QFETCH(int, leak);
        QFETCH(bool, applied);

        ConnectionHeroCard::Inputs in;
        // The fixture turns descriptions such as "boot:42:…" or "error:<message>" into a
        // TorConnectionState.
        in.state = StudioPresenterFixtures::state(state);
        in.language = language(turkish);
        in.isHTTPBridgeRunning = bridge;
        in.isSystemSOCKSActive = routed;
        // An empty cell leaves the name unset, so the route text falls back to "GNOME Proxy" where
        // it names a service.
        if (!service.isEmpty())
            in.activeNetworkServiceName = service;
        // leak 1 builds a result marked as a Tor exit and leak 2 one that is not. Both carry the
        // same exit IP.
        if (leak)
            in.leakCheckResult = TorLeakCheckResult(leak == 1, QStringLiteral("185.220.101.7"), std::nullopt, leak != 1,
                                                    QDateTime::fromSecsSinceEpoch(0), QString());
        // Only these two ports are given; every other StudioPorts field keeps its default.
        if (applied)
            in.appliedPorts = StudioPorts{.socksPort = 9250, .httpBridgePort = 8228};
        // Fixed rates let every connected sub-line quote the same numbers.
        in.downloadBytesPerSec = 1500;
        in.uploadBytesPerSec = 320;
        const ConnectionHeroCard card = ConnectionHeroCard::build(in);

        QTEST(tone(card.orbTone) + QLatin1Char(' ') + card.orbSymbol, "orb");
        // The title comes straight from the state, so it is checked against the state instead of
        // listed in the table.
        QCOMPARE(card.title, in.state.statusTitle(in.language));
        QTEST(card.subtitle, "subtitle");
        QTEST(card.showsProgress ? card.progressPercentText : QString(), "progress");
        // Progress shows only while bootstrapping.
        QCOMPARE(card.showsProgress, in.state.isBootstrapping());
        QTEST(badgesText(card), "badges");
        for (const ConnectionHeroCard::Badge &b : card.badges)
            QCOMPARE(b.valueTone, b.active ? StudioTone::success : StudioTone::neutral);
        QTEST(card.routeSymbol + QLatin1Char(' ') + tone(card.routeSymbolTone) + QLatin1Char(' ')
                  + tone(card.routeTextTone) + QLatin1Char(' ') + card.routeText,
              "route");
        QTEST(controlText(card), "control");
    }

    // While tor is missing the sub-line names the way this machine offers: the banner's
    // Homebrew button only when brew was found, else the package.
    void heroMissingTorNamesTheWayToInstall_data()
    {
        QTest::addColumn<bool>("homebrew");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("package") << false << false
                                 << "Install `tor` with `sudo apt-get install tor` to enable native onion routing.";
        QTest::newRow("package, tr") << false << true
                                     << "Yerel onion yönlendirmesi için `tor` motorunu `sudo apt-get install tor` ile kurun.";
        // homebrewFound is a plain flag here, unlike the banner, which takes a brew binary path.
        QTest::newRow("Homebrew") << true << false << "Install `tor` via Homebrew above to enable native onion routing.";
        QTest::newRow("Homebrew, tr") << true << true << "Yerel onion yönlendirmesi için yukarıdan Homebrew ile `tor` kurun.";
    }

    void heroMissingTorNamesTheWayToInstall()
    {
        QFETCH(bool, homebrew);
        QFETCH(bool, turkish);
        ConnectionHeroCard::Inputs in;
        in.state = TorConnectionState::makeMissingBinary();
        in.homebrewFound = homebrew;
        in.language = language(turkish);
        // Only the sub-line depends on homebrewFound.
        QTEST(ConnectionHeroCard::build(in).subtitle, "subtitle");
    }

    // A proxy switch on its way reads as on its way: not "OFF" while the automatic switch runs
    // after connect, not "routed" (nor "still points at Tor") while a restore runs; the button
    // waits for the answer.
    void heroRouteWhileASwitchIsOnItsWay_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("switched");
        // "switched" is the current proxy state and "target" the state the pending switch heads
        // for. The text follows the target.
        QTest::addColumn<bool>("target");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("text");
        QTest::newRow("switching on after connect")
            << "connected" << false << true << false << "Switching the system proxy to Tor… (GNOME Proxy · SOCKS5 :9150)";
        QTest::newRow("switching on, tr")
            << "connected" << false << true << true << "Sistem Proxy Tor'a geçiriliyor… (GNOME Proxy · SOCKS5 :9150)";
        QTest::newRow("restoring after disconnect")
            << "stopped" << true << false << false << "Restoring the system proxy… (GNOME Proxy)";
        QTest::newRow("restoring while connected, tr")
            << "connected" << true << false << true << "Sistem Proxy geri yükleniyor… (GNOME Proxy)";
    }

    void heroRouteWhileASwitchIsOnItsWay()
    {
        QFETCH(QString, state);
        QFETCH(bool, switched);
        QFETCH(bool, target);
        QFETCH(bool, turkish);
        ConnectionHeroCard::Inputs in;
        in.state = StudioPresenterFixtures::state(state);
        in.isSystemSOCKSActive = switched;
        in.systemProxyPending = target;
        in.language = language(turkish);
        const ConnectionHeroCard card = ConnectionHeroCard::build(in);
        QTEST(card.routeText, "text");
        // Every pending row shares the circling-arrows symbol and the accent tone.
        QCOMPARE(card.routeSymbol, QStringLiteral("arrow.triangle.2.circlepath"));
        QCOMPARE(card.routeTextTone, StudioTone::accent);
        // The button accepts no press while an answer is awaited.
        QVERIFY(!card.routeButtonEnabled);
        // Clearing the pending switch enables the button again.
        in.systemProxyPending.reset();
        QVERIFY(ConnectionHeroCard::build(in).routeButtonEnabled);
    }

    void heroProgressAndPill()
    {
        ConnectionHeroCard::Inputs in;
        // "boot:42:Handshaking" yields progress 42 and the summary "Handshaking".
        in.state = state(QStringLiteral("boot:42:Handshaking"));
        in.settings.exitCountryCode = QStringLiteral("DE");
        ConnectionHeroCard card = ConnectionHeroCard::build(in);
        QCOMPARE(card.progressValue, 42.0);
        QCOMPARE(card.progressSummary, QStringLiteral("Handshaking"));
        // The pill pairs the flag with the country's name in the card's language, which defaults
        // to English here.
        QCOMPARE(card.pillText, QStringLiteral("🇩🇪 Germany"));

        in.language = TaviLanguage::tr;
        in.state = state(QStringLiteral("stopped"));
        in.settings.autoEnableSystemSOCKSProxy = false;
        card = ConnectionHeroCard::build(in);
        QCOMPARE(card.pillText, QStringLiteral("🇩🇪 Almanya"));
        // Stopped with auto-enable turned off, so the toggle shows off.
        QCOMPARE(controlText(card), QStringLiteral("toggle off"));

        in.settings.exitCountryCode = QStringLiteral("ZZ");
        // A code outside the catalogue shows a white flag and the raw code.
        QCOMPARE(ConnectionHeroCard::build(in).pillText, QStringLiteral("🏳️ ZZ"));
        in.settings.exitCountryCode = QStringLiteral("AUTO");
        // AUTO shows a globe and the localised automatic label.
        QCOMPARE(ConnectionHeroCard::build(in).pillText, QStringLiteral("🌐 Otomatik (En Hızlı)"));
    }

    void topology_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QList<TorCircuit>>("circuits");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("chips");
        QTest::addColumn<QStringList>("relays"); // guard, middle, exit
        QTest::addColumn<QString>("arrows");
        QTest::addColumn<bool>("rotate");

        // Ten built circuits; circuit i has the hops Gi, Mi and Ei.
        QList<TorCircuit> ten;
        for (int i = 1; i <= 10; ++i)
            ten << circuit(QString::number(i), QStringLiteral("BUILT"),
                           QStringLiteral("gG%1 mM%1 eE%1").arg(i));
        // Only the first eight circuits get chips. With no selection the first chip is lit.
        const QString eightChips = QStringLiteral("#1 E1*|#2 E2|#3 E3|#4 E4|#5 E5|#6 E6|#7 E7|#8 E8");
        const QStringList firstRelays{QStringLiteral("Guard:G1:$G1X0000000…:🇩🇪DE"),
                                      QStringLiteral("Middle:M1:$M1X0000000…:🏳️??"),
                                      QStringLiteral("Exit:E1:$E1X0000000…:🇸🇪SE")};
        // With no circuit to draw, every card says it is awaiting one and shows a dash for its
        // fingerprint.
        const QStringList awaiting{QStringLiteral("Guard:Awaiting circuit:—"), QStringLiteral("Middle:Awaiting circuit:—"),
                                   QStringLiteral("Exit:Awaiting circuit:—")};

        // The arrows are one digit each, left to right. The first is lit only while connected. The
        // second is lit when a middle hop is drawn, the third when an exit is drawn. Rotate is on
        // only while connected.
        QTest::newRow("no circuits, stopped") << "stopped" << false << QList<TorCircuit>{} << "" << "" << "" << awaiting
                                              << "000" << false;
        QTest::newRow("no circuits, connected") << "connected" << false << QList<TorCircuit>{} << "" << "" << ""
                                                << awaiting << "100" << true;
        // The count covers every built circuit, while the chips stop at eight.
        QTest::newRow("ten built: count 10, eight chips")
            << "connected" << false << ten << "" << "10 built circuits" << eightChips << firstRelays << "111" << true;
        QTest::newRow("ten built tr") << "connected" << true << ten << "" << "10 aktif devre" << eightChips
                                      << QStringList{QStringLiteral("Giriş (Guard):G1:$G1X0000000…:🇩🇪DE"),
                                                     QStringLiteral("Orta (Relay):M1:$M1X0000000…:🏳️??"),
                                                     QStringLiteral("Çıkış (Exit):E1:$E1X0000000…:🇸🇪SE")}
                                      << "111" << true;
        // Selecting "5" lights chip 5 and draws that circuit. G5, M5 and E5 have no map entry, so
        // all three show the white flag.
        QTest::newRow("chip click selects the fifth")
            << "connected" << false << ten << "5" << "10 built circuits"
            << "#1 E1|#2 E2|#3 E3|#4 E4|#5 E5*|#6 E6|#7 E7|#8 E8"
            << QStringList{QStringLiteral("Guard:G5:$G5X0000000…:🏳️??"), QStringLiteral("Middle:M5:$M5X0000000…:🏳️??"),
                           QStringLiteral("Exit:E5:$E5X0000000…:🏳️??")}
            << "111" << true;
        // Circuit 10 has no chip but is still drawn when selected. Its two-digit nickname leaves
        // one zero fewer before the ellipsis.
        QTest::newRow("selection beyond the chips draws, no chip lit")
            << "connected" << false << ten << "10" << "10 built circuits" << "#1 E1|#2 E2|#3 E3|#4 E4|#5 E5|#6 E6|#7 E7|#8 E8"
            << QStringList{QStringLiteral("Guard:G10:$G10X000000…:🏳️??"), QStringLiteral("Middle:M10:$M10X000000…:🏳️??"),
                           QStringLiteral("Exit:E10:$E10X000000…:🏳️??")}
            << "111" << true;
        // An ID that matches no circuit falls back to the first circuit.
        QTest::newRow("gone selection falls back")
            << "connected" << false << ten << "77" << "10 built circuits" << eightChips << firstRelays << "111" << true;
        // Only BUILT circuits count, and a single built circuit gets no chips at all.
        QTest::newRow("one built: no chips")
            << "connected" << false << QList<TorCircuit>{circuit("1", "BUILT", "gG1 mM1 eE1"), circuit("2", "LAUNCHED", "gG2")}
            << "" << "1 built circuits" << "" << firstRelays << "111" << true;
        // With no middle hop, the middle card is unlit and the second arrow is off.
        QTest::newRow("guard and exit only")
            << "connected" << false << QList<TorCircuit>{circuit("1", "BUILT", "gG1 eE1")} << "" << "1 built circuits" << ""
            << QStringList{firstRelays[0], QStringLiteral("Middle:Awaiting circuit:—"), firstRelays[2]} << "101" << true;
        // With no guard-role hop, the first hop fills the guard slot. The middle slot shows the
        // first middle hop, which is the same X1 here. The lower-case "built" still counts.
        QTest::newRow("no guard role: first hop in the guard slot")
            << "connected" << false << QList<TorCircuit>{circuit("1", "built", "mX1 mM1 eE1")} << "" << "1 built circuits"
            << "" << QStringList{QStringLiteral("Guard:X1:$X1X0000000…:🏳️??"), QStringLiteral("Middle:X1:$X1X0000000…:🏳️??"),
                                 firstRelays[2]}
            << "111" << true;
        // Without an exit, the chip shows the circuit's purpose instead of an exit nickname, and
        // the exit card stays unlit. A circuit that has an exit shows the exit's nickname whatever
        // its purpose.
        QTest::newRow("no exit: purpose on the chip, exit unlit")
            << "connected" << false
            << QList<TorCircuit>{circuit("1", "BUILT", "gG1 mM1", QStringLiteral("HS_CLIENT_INTRO")),
                                 circuit("2", "BUILT", "gG2 mM2 eE2", QStringLiteral("CONFLUX_LINKED"))}
            << "1" << "2 built circuits" << "#1 HS_CLIENT_INTRO*|#2 E2"
            << QStringList{firstRelays[0], firstRelays[1], QStringLiteral("Exit:Awaiting circuit:—")} << "110" << true;
        // Reconnecting still draws the first circuit and its chips, but turns off the first arrow
        // and rotate.
        QTest::newRow("reconnecting keeps the drawn circuit")
            << "reconnecting" << false << ten.mid(0, 2) << "" << "2 built circuits" << "#1 E1*|#2 E2" << firstRelays
            << "011" << false;
    }

    void topology()
    {
        QFETCH(QString, state);
        QFETCH(bool, turkish);
        QFETCH(QList<TorCircuit>, circuits);
        QFETCH(QString, selected);
        QFETCH(QStringList, relays);

        CircuitTopologyCard::Inputs in;
        in.state = StudioPresenterFixtures::state(state);
        in.language = language(turkish);
        in.circuits = circuits;
        if (!selected.isEmpty())
            in.selectedCircuitID = selected;
        // Keys as the control port gave them: bare, upper case; codes as tor answers them.
        in.hopCountries = {{QStringLiteral("G1X").leftJustified(40, QLatin1Char('0')), QStringLiteral("de")},
                           {QStringLiteral("$E1X").leftJustified(41, QLatin1Char('0')), QStringLiteral("SE")},
                           {QStringLiteral("M1X").leftJustified(40, QLatin1Char('0')), QStringLiteral("??")}};
        const CircuitTopologyCard card = CircuitTopologyCard::build(in);

        QTEST(card.showsCount ? card.countText : QString(), "count");
        QTEST(chipsText(card), "chips");
        // Chips are shown exactly when there are any.
        QCOMPARE(card.showsChips, !card.chips.isEmpty());
        QCOMPARE((QStringList{relayText(card.guardCard), relayText(card.middleCard), relayText(card.exitCard)}), relays);
        QString arrows;
        for (bool lit : card.arrowActive)
            arrows += lit ? QLatin1Char('1') : QLatin1Char('0');
        QTEST(arrows, "arrows");
        QTEST(card.rotateEnabled, "rotate");
        for (const CircuitTopologyCard::Chip &chip : card.chips)
            QCOMPARE(chip.idText, QLatin1Char('#') + chip.circuitID);
    }

    void topologyNodesAndFlags()
    {
        CircuitTopologyCard::Inputs in;
        in.settings.socksPort = 9250;
        in.appliedPorts = StudioPorts{.socksPort = 9150, .httpBridgePort = 8118};
        // The default state is not connected, so the applied 9150 is passed but not used.
        CircuitTopologyCard card = CircuitTopologyCard::build(in);
        QCOMPARE(card.localNode.title, QStringLiteral("This Computer"));
        QCOMPARE(card.localNode.address, QStringLiteral("127.0.0.1:9250")); // not active: the settings
        QCOMPARE(card.localNode.cipherLine, QStringLiteral("3x AES-CTR Onion"));
        // Only the exit card carries the chosen exit's flag, and the default settings give the
        // globe.
        QCOMPARE(card.exitCard.chosenExitFlag, QStringLiteral("🌐"));
        QVERIFY(card.guardCard.chosenExitFlag.isEmpty());
        QCOMPARE(card.title, QStringLiteral("Live 3-Hop Onion Circuit Map"));
        QCOMPARE(card.rotateTitle, QStringLiteral("Rotate Circuit (NEWNYM)"));

        in.state = state(QStringLiteral("connected"));
        in.language = TaviLanguage::tr;
        in.settings.exitCountryCode = QStringLiteral("ZZ");
        // Connected now, so the local node switches to the applied port.
        in.circuits = {circuit("1", "BUILT", "gA mB eC"), circuit("2", "BUILT", "gD mE eF")};
        card = CircuitTopologyCard::build(in);
        QCOMPARE(card.localNode.address, QStringLiteral("127.0.0.1:9150")); // active: the applied port
        QCOMPARE(card.localNode.title, QStringLiteral("Bu Bilgisayar"));
        QCOMPARE(card.localNode.cipherLine, QStringLiteral("3 Katman Şifreli"));
        // The unknown code ZZ gives the white flag, as it does in the hero pill.
        QCOMPARE(card.exitCard.chosenExitFlag, QStringLiteral("🏳️"));
        QCOMPARE(card.chipsCaption, QStringLiteral("Aktif Devreler — incelemek için seçin"));
        QCOMPARE(card.rotateTitle, QStringLiteral("Devreyi Yenile (NEWNYM)"));
    }

    void hopCountry_data()
    {
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QString>("expected");
        // lookup drops a leading "$" and upper-cases the fingerprint before matching, so "$AAAA",
        // "AAAA" and "$aaaa" all find the "de" entry.
        QTest::newRow("as reported") << "$AAAA" << "🇩🇪DE";
        QTest::newRow("without the dollar") << "AAAA" << "🇩🇪DE";
        QTest::newRow("lower case") << "$aaaa" << "🇩🇪DE";
        // A key stored with its "$" still matches a bare fingerprint. The stored code " NL " is
        // trimmed and upper-cased.
        QTest::newRow("key with the dollar") << "BBBB" << "🇳🇱NL";
        QTest::newRow("tor could not place it") << "CCCC" << "🏳️??";
        QTest::newRow("not a country") << "DDDD" << "🏳️??";
        QTest::newRow("not in the map") << "EEEE" << "🏳️??";
    }

    void hopCountry()
    {
        QFETCH(QString, fingerprint);
        const StudioHopCountry::Map map{{QStringLiteral("AAAA"), QStringLiteral("de")},
                                        {QStringLiteral("$BBBB"), QStringLiteral(" NL ")},
                                        {QStringLiteral("CCCC"), QStringLiteral("??")},
                                        {QStringLiteral("DDDD"), QStringLiteral("a1")}};
        // The map holds codes as they arrive: mixed case and stray spaces.
        const StudioHopCountry country = StudioHopCountry::lookup(map, fingerprint);
        QTEST(country.flag + country.code, "expected");
    }

    void exitGrid_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<int>("selected"); // -1: none

        // The selected index is the code's position in TorExitCountry::catalog(): AUTO first, DE
        // second, RO at 15.
        QTest::newRow("AUTO") << "AUTO" << false << 0;
        QTest::newRow("DE tr") << "DE" << true << 1;
        QTest::newRow("last row") << "RO" << false << 15;
        // Codes are compared exactly, so ZZ and lower-case "de" select nothing.
        QTest::newRow("outside the catalogue") << "ZZ" << false << -1;
        QTest::newRow("exact comparison") << "de" << false << -1;
    }

    void exitGrid()
    {
        QFETCH(QString, code);
        QFETCH(bool, turkish);
        QFETCH(int, selected);
        TorSettings settings;
        settings.exitCountryCode = code; // as stored, not normalised here
        const ExitCountryGrid grid = ExitCountryGrid::build(settings, language(turkish));
        const QList<TorExitCountry> &catalog = TorExitCountry::catalog();
        // There is one tile per catalogue entry, in catalogue order.
        QCOMPARE(grid.tiles.size(), catalog.size());
        for (int i = 0; i < grid.tiles.size(); ++i) {
            const ExitCountryGrid::Tile &tile = grid.tiles.at(i);
            // Every tile hands its own code to the action, the selected one too (a re-tap calls again).
            QCOMPARE(tile.code, catalog.at(i).code);
            QCOMPARE(tile.flag, catalog.at(i).flag);
            QCOMPARE(tile.name, catalog.at(i).displayName(language(turkish)));
            QCOMPARE(tile.selected, i == selected);
            // Only the selected tile carries a check symbol.
            QCOMPARE(tile.checkSymbol, i == selected ? QStringLiteral("checkmark.circle.fill") : QString());
        }
        QCOMPARE(grid.title, turkish ? QStringLiteral("Çıkış Ülkesi Seçici") : QStringLiteral("Exit Country Selector"));
        QCOMPARE(grid.strictTitle, turkish ? QStringLiteral("Katı Çıkış Düğümü (`StrictNodes 1`)")
                                           : QStringLiteral("Strict Exit Nodes (`StrictNodes 1`)"));
        // The note always quotes the tor commands used to apply a chosen exit.
        QVERIFY(grid.note.contains(QStringLiteral("(`SETCONF ExitNodes={XX}` + `NEWNYM`)")));
    }

    void exitGridSwitchFollowsSettings()
    {
        // The switch shows the saved value only: a change the action refused leaves the settings
        // as they were, and the next build springs back to them.
        TorSettings settings;
        // Default settings leave strict exit nodes off.
        QVERIFY(!ExitCountryGrid::build(settings, TaviLanguage::en).strictOn);
        settings.strictExitNodes = true;
        QVERIFY(ExitCountryGrid::build(settings, TaviLanguage::en).strictOn);
    }

    void adaptiveColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("columns");
        const double inf = std::numeric_limits<double>::infinity();
        // columnCount is floor((width + spacing) / (minimum + spacing)), and never below 1. At 318
        // that is 326 / 163 = 2, while 317 falls just short. At 700 it is 708 / 163 = 4.34, so 4.
        // For 290 with 62 and 6 it is 296 / 68 = 4.35, so 4.
        QTest::newRow("narrower than a column") << 100.0 << 155.0 << 8.0 << 1;
        QTest::newRow("one column exactly") << 155.0 << 155.0 << 8.0 << 1;
        QTest::newRow("just short of two") << 317.0 << 155.0 << 8.0 << 1;
        QTest::newRow("two exactly") << 318.0 << 155.0 << 8.0 << 2;
        QTest::newRow("card width 700") << 700.0 << 155.0 << 8.0 << 4;
        QTest::newRow("popover content 290") << 290.0 << 62.0 << 6.0 << 4;
        // Zero, negative, NaN and infinite widths all give 1 column, and so does a column with no
        // size.
        QTest::newRow("zero width") << 0.0 << 155.0 << 8.0 << 1;
        QTest::newRow("negative width") << -40.0 << 155.0 << 8.0 << 1;
        QTest::newRow("not a number") << std::nan("") << 155.0 << 8.0 << 1;
        QTest::newRow("infinite width") << inf << 155.0 << 8.0 << 1;
        QTest::newRow("column without room") << 300.0 << 0.0 << 0.0 << 1;
        // A count too large for int is capped at its maximum.
        QTest::newRow("beyond int") << 1e300 << 1.0 << 0.0 << std::numeric_limits<int>::max();
    }

    void adaptiveColumns()
    {
        QFETCH(double, width);
        QFETCH(double, minimum);
        QFETCH(double, spacing);
        QTEST(StudioAdaptiveGrid::columnCount(width, minimum, spacing), "columns");
    }

    void adaptiveColumnWidth()
    {
        // The exit grid gives 4 columns at 700, like the card-width row.
        QCOMPARE(ExitCountryGrid::columns(700), 4);
        // The width left after the gaps is shared out: (700 − 3 × 8) / 4 = 169. A row too narrow
        // for its gaps gives 0, since (10 − 24) / 4 is negative.
        QCOMPARE(StudioAdaptiveGrid::columnWidth(700, 4, 8), 169.0);
        QCOMPARE(StudioAdaptiveGrid::columnWidth(100, 1, 8), 100.0);
        QCOMPARE(StudioAdaptiveGrid::columnWidth(10, 4, 8), 0.0);
    }

    void banner_data()
    {
        QTest::addColumn<bool>("tor");
        QTest::addColumn<bool>("brew");
        QTest::addColumn<bool>("installing");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QStringList>("hintNames"); // pieces the hint must hold
        QTest::addColumn<QString>("output");      // "" none; else "<first shown>..<last shown>" and "+spin"

        // When brew is found the hint says so. Otherwise it names both install commands and the
        // Re-check button.
        const QStringList brewHint{QStringLiteral("Homebrew was detected on this computer.")};
        const QStringList noBrewHint{QStringLiteral("`sudo apt-get install tor`"), QStringLiteral("`brew install tor`"),
                                     QStringLiteral("Re-check")};
        // With tor found the banner is hidden, yet its buttons and hint are still built as for a
        // found brew.
        QTest::newRow("tor found: no banner") << true << true << false << 0 << false << false
                                              << "Install Tor via Homebrew*|Re-check" << brewHint << "";
        QTest::newRow("no tor, no brew") << false << false << false << 0 << false << true << "Re-check" << noBrewHint
                                         << "";
        QTest::newRow("no tor, no brew tr")
            << false << false << false << 0 << true << true << "Kontrol Et"
            << QStringList{QStringLiteral("`sudo apt-get install tor`"), QStringLiteral("`brew install tor`"),
                           QStringLiteral("Kontrol Et")}
            << "";
        // A found brew adds the primary Install button ahead of Re-check.
        QTest::newRow("brew found") << false << true << false << 0 << false << true << "Install Tor via Homebrew*|Re-check"
                                    << brewHint << "";
        QTest::newRow("brew found tr") << false << true << false << 0 << true << true << "Homebrew ile Tor Kur*|Kontrol Et"
                                       << QStringList{QStringLiteral("Bu bilgisayarda Homebrew bulundu.")} << "";
        // While installing, only Cancel shows, with the installer output and a spinner. In Turkish
        // without brew, the hint still names the Re-check button.
        QTest::newRow("installing: cancel only") << false << true << true << 5 << false << true << "Cancel" << brewHint
                                                 << "0..4+spin";
        QTest::newRow("installing tr without brew") << false << false << true << 5 << true << true << "İptal"
                                                    << QStringList{QStringLiteral("Kontrol Et")} << "0..4+spin";
        // Installing with no output yet shows no output box.
        QTest::newRow("installing, no output yet") << false << true << true << 0 << false << true << "Cancel" << brewHint
                                                   << "";
        QTest::newRow("failed install: last 18 of 120") << false << true << false << 120 << false << true
                                                        << "Install Tor via Homebrew*|Re-check" << brewHint << "102..119";
        // Exactly 18 lines are all shown.
        QTest::newRow("exactly 18") << false << false << false << 18 << false << true << "Re-check" << noBrewHint
                                    << "0..17";
    }

    void banner()
    {
        QFETCH(bool, tor);
        QFETCH(bool, brew);
        QFETCH(bool, installing);
        QFETCH(int, lines);
        QFETCH(bool, turkish);
        QFETCH(QStringList, hintNames);

        MissingTorBanner::Inputs in;
        if (tor)
            in.torBinaryPath = QStringLiteral("/usr/bin/tor");
        if (brew)
            in.homebrewBinaryPath = QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew");
        in.isInstallingTor = installing;
        for (int i = 0; i < lines; ++i)
            in.installerLogLines << QStringLiteral("line %1").arg(i);
        in.language = language(turkish);
        const MissingTorBanner banner = MissingTorBanner::build(in);

        QTEST(banner.visible, "visible");
        QTEST(buttonsText(banner), "buttons");
        for (const QString &piece : hintNames)
            QVERIFY2(banner.hint.contains(piece), qPrintable(banner.hint));
        QString output;
        if (banner.showsOutput) {
            output = banner.outputLines.first().mid(5) + QStringLiteral("..") + banner.outputLines.last().mid(5)
                + (banner.showsSpinner ? QStringLiteral("+spin") : QString());
            // At most 18 lines are kept.
            QCOMPARE(banner.outputLines.size(), qMin(lines, 18));
        }
        QTEST(output, "output");
        QCOMPARE(banner.title, turkish ? QStringLiteral("Tor Motoru (`tor`) Henüz Kurulu Değil")
                                       : QStringLiteral("Tor Engine (`tor`) Not Installed Yet"));
    }

    void bannerButtonActions()
    {
        MissingTorBanner::Inputs in;
        in.homebrewBinaryPath = QStringLiteral("/usr/local/bin/brew");
        MissingTorBanner banner = MissingTorBanner::build(in);
        QCOMPARE(banner.buttons.size(), 2);
        // With brew found and no install running, Install comes first and Re-check second, each
        // with its own symbol.
        QCOMPARE(banner.buttons[0].action, MissingTorBanner::Action::install);
        QCOMPARE(banner.buttons[0].symbol, QStringLiteral("square.and.arrow.down.fill"));
        QCOMPARE(banner.buttons[1].action, MissingTorBanner::Action::recheck);
        QCOMPARE(banner.buttons[1].symbol, QStringLiteral("arrow.clockwise"));
        QCOMPARE(banner.outputTitle, QStringLiteral("Homebrew Install Progress"));
        in.isInstallingTor = true;
        banner = MissingTorBanner::build(in);
        QCOMPARE(banner.buttons.size(), 1);
        // While installing, Cancel is the only action.
        QCOMPARE(banner.buttons[0].action, MissingTorBanner::Action::cancel);
        QCOMPARE(banner.buttons[0].symbol, QStringLiteral("xmark"));
    }
};

QTEST_GUILESS_MAIN(tst_CircuitMapPresenters)
#include "tst_CircuitMapPresenters.moc"
