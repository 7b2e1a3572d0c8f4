/*
 * Checks that ConnectionHeroCard::build turns one Inputs value into the hero card's orb, title,
 * subtitle, progress, badges, route line, route control and exit pill, in English and Turkish.
 * Each test fills an Inputs, builds a card and flattens the fields it checks into one-line strings
 * with the helpers below, so data rows can state a whole card in a few columns. heroPerState walks
 * the connection states with every input it varies. The later tests each vary a single input and
 * often rebuild after changing it, showing that the card follows only the Inputs it is given.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/ConnectionHeroCard.h"

#include <QTest>

using namespace StudioPresenterFixtures;

namespace {

// Turns a tone into its raw string so tones can be joined into the compared texts, e.g. "success
// shield.lefthalf.filled".
QString tone(StudioTone t)
{
    return StudioTones::toRaw(t);
}

// "Title=value on|..." for the hero's badges.
QString badgesText(const ConnectionHeroCard &card)
{
    // Badges keep the card's order, so each expected row also pins that order: SOCKS5h, then HTTP
    // Bridge, then Exit IP.
    QStringList parts;
    for (const ConnectionHeroCard::Badge &b : card.badges) {
        parts << b.title + QLatin1Char('=') + b.value + (b.active ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
    return parts.join(QLatin1Char('|'));
}

// "<control> ..." for the hero's route control.
QString controlText(const ConnectionHeroCard &card)
{
    // A toggle reports only its on state. A button reports its title, " *" when highlighted and
    // the state a press asks for. The button's enabled flag is left out here and is checked in
    // heroRouteWhileASwitchIsOnItsWay.
    if (card.routeControl == ConnectionHeroCard::RouteControl::toggle)
        return card.routeToggleOn ? QStringLiteral("toggle on") : QStringLiteral("toggle off");
    return QStringLiteral("button ") + card.routeButtonTitle + (card.routeButtonHighlighted ? QStringLiteral(" *") : QString())
        + (card.routeButtonEnables ? QStringLiteral(" →on") : QStringLiteral(" →off"));
}

} // namespace

// The circuit map's hero card: per connection state, its orb, badges, route line and control.
class tst_ConnectionHeroCard : public QObject
{
    Q_OBJECT

private slots:
    // The first seven columns are inputs and the last six are the expected card. The title has no
    // column because heroPerState compares it with the state's own statusTitle.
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

        const QString autoRouteEN = QStringLiteral("Auto-route Chrome, Firefox & system traffic through Tor on connect");
        // Idle rows share these texts: default port 9150, bridge off, no exit IP, and a muted
        // route line that only offers auto-routing.
        const QString idleBadges = QStringLiteral("SOCKS5h=:9150 off|HTTP Bridge=Off off|Exit IP=— off");
        const QString idleRoute = QStringLiteral("exclamationmark.triangle.fill muted neutral ") + autoRouteEN;
        // The title says what went wrong; the sub-line says what to do, not the same words again.
        const QString kErrorNextStep =
            QStringLiteral("Press Connect to try again. Tor's own output is in the console on the Bridges & Logs tab.");

        QTest::newRow("stopped") << "stopped" << false << false << false << "" << 0 << false
                                 << "neutral network.slash"
                                 << "Ready to start isolated loopback Tor daemon on 127.0.0.1:9150." << "" << idleBadges
                                 << idleRoute << "toggle on";
        // Applied ports are set here, yet the SOCKS badge still reads :9150. In the bootstrapping
        // row below, the same ports show as :9250, so a stopped card ignores them.
        QTest::newRow("stopped tr, applied ports ignored")
            << "stopped" << true << false << false << "" << 0 << true << "neutral network.slash"
            << "127.0.0.1:9150 üzerinde izole Tor motorunu başlatmaya hazır." << ""
            << "SOCKS5h=:9150 off|HTTP Köprüsü=Kapalı off|Çıkış IP=— off"
            << "exclamationmark.triangle.fill muted neutral Bağlanınca Chrome, Firefox ve sistem trafiğini otomatik "
               "Tor'a yönlendir"
            << "toggle on";
        QTest::newRow("missing binary") << "missing" << false << false << false << "" << 0 << false
                                        << "warning network.slash"
                                        << "Install `tor` with `sudo apt-get install tor` to enable native onion routing." << ""
                                        << idleBadges << idleRoute << "toggle on";
        // "boot:42:…" yields the 42% progress text and the descriptor text as subtitle, and the
        // orb turns accent while the badges stay off.
        QTest::newRow("bootstrapping 42") << "boot:42:Loading relay descriptors" << false << false << false << "" << 0
                                          << true << "accent network.slash" << "Loading relay descriptors" << "42%"
                                          << "SOCKS5h=:9250 off|HTTP Bridge=Off off|Exit IP=— off" << idleRoute
                                          << "toggle on";
        // Leak value 1 makes the Exit IP badge active with the fixed address set in heroPerState.
        // With the proxy not switched, the route warns and the highlighted button asks to switch
        // it on.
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
        // Leak value 2 still shows the address, but the badge stays off. With the bridge off, the
        // route detail names only the SOCKS port.
        QTest::newRow("connected tr, routed, named service, not a Tor exit")
            << "connected" << true << false << true << "enp3s0" << 2 << false << "success shield.lefthalf.filled"
            << "Şifreli 3 düğümlü onion devreleri aktif · ↓ 1.5 KB/s  ↑ 320 B/s · Genel kısayol Ctrl+Alt+O" << ""
            << "SOCKS5h=:9150 on|HTTP Köprüsü=Kapalı off|Çıkış IP=185.220.101.7 off"
            << "checkmark.shield.fill success success Chrome, Firefox ve sistem trafiği Tor'dan geçiyor (enp3s0 · "
               "SOCKS5 :9150)"
            << "button Sistem Proxy'yi Kapat →off";
        // Even while routed, a reconnecting card keeps the toggle rather than the disable button.
        // The SOCKS badge is off, but the route detail uses the applied ports 9250 and 8228.
        QTest::newRow("reconnecting, routed: switch, not button")
            << "reconnecting" << false << true << true << "Wired" << 0 << true << "accent network.slash"
            << "Negotiating brand new Guard → Middle → Exit circuits..." << ""
            << "SOCKS5h=:9250 off|HTTP Bridge=:8228 on|Exit IP=— off"
            << "checkmark.shield.fill success success Chrome, Firefox & system traffic routed via Tor (Wired · SOCKS5 "
               ":9250 + HTTP/HTTPS :8228)"
            << "toggle on";
        // The error's own message stays out of the subtitle, which gives the next step instead.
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
        // The same danger route as in the error row appears while stopped, so it depends on the
        // proxy still being switched, not on the error state.
        QTest::newRow("stopped tr, proxy still switched")
            << "stopped" << true << false << true << "GNOME Proxy" << 0 << false << "neutral network.slash"
            << "127.0.0.1:9150 üzerinde izole Tor motorunu başlatmaya hazır." << ""
            << "SOCKS5h=:9150 off|HTTP Köprüsü=Kapalı off|Çıkış IP=— off"
            << "exclamationmark.triangle.fill danger danger GNOME vekili hâlâ çalışmayan Tor'u gösteriyor: geri yüklenene "
               "dek onu izleyen uygulamalar çevrimdışı (GNOME Proxy · SOCKS5 :9150)"
            << "toggle on";
    }

    // A blank service leaves activeNetworkServiceName unset, and the route then names "GNOME
    // Proxy", as the fallback row shows.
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
        in.state = StudioPresenterFixtures::state(state);
        in.language = language(turkish);
        in.isHTTPBridgeRunning = bridge;
        in.isSystemSOCKSActive = routed;
        if (!service.isEmpty())
            in.activeNetworkServiceName = service;
        // The first flag is set only for value 1 and the fourth only for value 2. The address and
        // the epoch timestamp are fixed, so rows differ only in those flags.
        if (leak)
            in.leakCheckResult = TorLeakCheckResult(leak == 1, QStringLiteral("185.220.101.7"), std::nullopt, leak != 1,
                                                    QDateTime::fromSecsSinceEpoch(0), QString());
        if (applied)
            in.appliedPorts = StudioPorts{.socksPort = 9250, .httpBridgePort = 8228};
        // 1500 bytes per second shows as "↓ 1.5 KB/s" and 320 stays "320 B/s" in the connected
        // subtitle.
        in.downloadBytesPerSec = 1500;
        in.uploadBytesPerSec = 320;
        const ConnectionHeroCard card = ConnectionHeroCard::build(in);

        QTEST(tone(card.orbTone) + QLatin1Char(' ') + card.orbSymbol, "orb");
        QCOMPARE(card.title, in.state.statusTitle(in.language));
        QTEST(card.subtitle, "subtitle");
        // The progress text is compared only when progress shows, so rows outside bootstrapping
        // expect an empty string. The next check ties showsProgress to isBootstrapping.
        QTEST(card.showsProgress ? card.progressPercentText : QString(), "progress");
        QCOMPARE(card.showsProgress, in.state.isBootstrapping());
        QTEST(badgesText(card), "badges");
        // Every badge's value tone follows its active flag: success when on, neutral when off.
        for (const ConnectionHeroCard::Badge &b : card.badges)
            QCOMPARE(b.valueTone, b.active ? StudioTone::success : StudioTone::neutral);
        // Route expectations read "symbol, symbol tone, text tone, text", separated by single
        // spaces.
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
        QTest::newRow("Homebrew") << true << false << "Install `tor` via Homebrew above to enable native onion routing.";
        QTest::newRow("Homebrew, tr") << true << true << "Yerel onion yönlendirmesi için yukarıdan Homebrew ile `tor` kurun.";
    }

    // Only the state, the Homebrew flag and the language are set, so the subtitle depends on
    // nothing else.
    void heroMissingTorNamesTheWayToInstall()
    {
        QFETCH(bool, homebrew);
        QFETCH(bool, turkish);
        ConnectionHeroCard::Inputs in;
        in.state = TorConnectionState::makeMissingBinary();
        in.homebrewFound = homebrew;
        in.language = language(turkish);
        QTEST(ConnectionHeroCard::build(in).subtitle, "subtitle");
    }

    // A proxy switch on its way reads as on its way: not "OFF" while the automatic switch runs
    // after connect, not "routed" (nor "still points at Tor") while a restore runs; the button
    // waits for the answer.
    void heroRouteWhileASwitchIsOnItsWay_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("switched");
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
        // The current switch state is the opposite of the target held in systemProxyPending, so
        // each row is a switch in progress: on while connected, off after a stop.
        in.isSystemSOCKSActive = switched;
        in.systemProxyPending = target;
        in.language = language(turkish);
        const ConnectionHeroCard card = ConnectionHeroCard::build(in);
        QTEST(card.routeText, "text");
        QCOMPARE(card.routeSymbol, QStringLiteral("arrow.triangle.2.circlepath"));
        QCOMPARE(card.routeTextTone, StudioTone::accent);
        QVERIFY(!card.routeButtonEnabled);
        // Once the pending target is cleared with the same other inputs, the button is enabled
        // again, so only the pending switch disables it.
        in.systemProxyPending.reset();
        QVERIFY(ConnectionHeroCard::build(in).routeButtonEnabled);
    }

    // The error's sub-line says what to do next: tor's own output is named only when tor ran
    // (a folder that cannot be written stops the connect before tor starts).
    void heroErrorNextStep_data()
    {
        QTest::addColumn<bool>("torStarted");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("tor ran") << true << false
                                 << "Press Connect to try again. Tor's own output is in the console on the Bridges & "
                                    "Logs tab.";
        QTest::newRow("tor ran, tr") << true << true
                                     << "Yeniden denemek için Bağlan'a basın. Tor'un kendi çıktısı Köprüler & Loglar "
                                        "sekmesindeki konsolda.";
        QTest::newRow("tor never started")
            << false << false << "Tor was not started. Press Connect to try again once the problem above is solved.";
        QTest::newRow("tor never started, tr")
            << false << true << "Tor başlatılmadı. Yukarıdaki sorun giderildiğinde yeniden denemek için Bağlan'a basın.";
    }

    void heroErrorNextStep()
    {
        QFETCH(bool, torStarted);
        QFETCH(bool, turkish);
        ConnectionHeroCard::Inputs in;
        // The error text does not reach the subtitle; only torStarted picks which of the two
        // next-step texts is shown.
        in.state = TorConnectionState::makeError(QStringLiteral("The folder /data/Quillon cannot be written"));
        in.torStarted = torStarted;
        in.language = language(turkish);
        QTEST(ConnectionHeroCard::build(in).subtitle, "subtitle");
    }

    // A choice counts as made only once tor has it: until then the pill names the switch.
    void heroPillWhileAnExitSwitchIsOnItsWay_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("pill");
        QTest::newRow("en") << false << "Switching the exit to 🇳🇱 Netherlands…";
        QTest::newRow("tr") << true << "Çıkış ülkesi değiştiriliyor: 🇳🇱 Hollanda…";
    }

    void heroPillWhileAnExitSwitchIsOnItsWay()
    {
        QFETCH(bool, turkish);
        ConnectionHeroCard::Inputs in;
        in.state = TorConnectionState::makeConnected();
        // The settings already hold NL while the switch from AUTO is unconfirmed, so the pill must
        // take its text from exitSwitch, not from the settings.
        in.settings.exitCountryCode = QStringLiteral("NL");
        in.exitSwitch = StudioExitSwitch{QStringLiteral("NL"), QStringLiteral("AUTO")};
        in.language = language(turkish);
        ConnectionHeroCard card = ConnectionHeroCard::build(in);
        QTEST(card.pillText, "pill");
        QVERIFY(card.pillPending);
        // Without the pending switch the same settings give the plain flag-and-name pill and
        // pillPending turns false.
        in.exitSwitch.reset();
        card = ConnectionHeroCard::build(in);
        QCOMPARE(card.pillText, turkish ? QStringLiteral("🇳🇱 Hollanda") : QStringLiteral("🇳🇱 Netherlands"));
        QVERIFY(!card.pillPending);
    }

    void heroProgressAndPill()
    {
        ConnectionHeroCard::Inputs in;
        in.state = state(QStringLiteral("boot:42:Handshaking"));
        in.settings.exitCountryCode = QStringLiteral("DE");
        ConnectionHeroCard card = ConnectionHeroCard::build(in);
        // The number between the colons becomes progressValue, and the text after the second colon
        // becomes progressSummary.
        QCOMPARE(card.progressValue, 42.0);
        QCOMPARE(card.progressSummary, QStringLiteral("Handshaking"));
        QCOMPARE(card.pillText, QStringLiteral("🇩🇪 Germany"));

        in.language = TaviLanguage::tr;
        in.state = state(QStringLiteral("stopped"));
        // With auto-enable off the stopped card's toggle reads off, whereas rows using the default
        // settings read "toggle on".
        in.settings.autoEnableSystemSOCKSProxy = false;
        card = ConnectionHeroCard::build(in);
        QCOMPARE(card.pillText, QStringLiteral("🇩🇪 Almanya"));
        QCOMPARE(controlText(card), QStringLiteral("toggle off"));

        // A code outside the known countries gets a white flag and the raw code; AUTO gets a globe
        // and the language's automatic label.
        in.settings.exitCountryCode = QStringLiteral("ZZ");
        QCOMPARE(ConnectionHeroCard::build(in).pillText, QStringLiteral("🏳️ ZZ"));
        in.settings.exitCountryCode = QStringLiteral("AUTO");
        QCOMPARE(ConnectionHeroCard::build(in).pillText, QStringLiteral("🌐 Otomatik (En Hızlı)"));
    }
};

// The card is built from plain values, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_ConnectionHeroCard)
#include "tst_ConnectionHeroCard.moc"
