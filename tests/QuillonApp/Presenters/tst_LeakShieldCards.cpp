/*
 * Checks LeakShieldCards::build, which turns one Inputs value into three things: the leak shield's
 * four switch rows, the verify button's enabled and checking flags, and the exit check card, which
 * shows either a verdict row or an explanation. The Inputs value carries settings, connection
 * state, applied ports, a pending proxy switch, leak check state and language. Each test fills
 * only the Inputs fields it cares about, leaves the rest at their defaults and reads the built
 * value, so tests share nothing but the environment cleared at start. Each data-driven slot
 * fetches the columns of its *_data table. Expected texts are compared whole, in English and
 * Turkish.
 */
#include "StudioPresenterFixtures.h"

#include "QuillonApp/Presenters/LeakShieldCards.h"

#include <QTest>

using namespace StudioPresenterFixtures;

namespace {

// Builds a check result whose verdict is `tor`. It has a fixed exit IP and country, a fourth
// argument set to the opposite of `tor`, a zero epoch time, and a note that differs by verdict, so
// a row that mixed up the two cases would show the wrong note.
TorLeakCheckResult leakResult(bool tor)
{
    return TorLeakCheckResult(tor, QStringLiteral("185.220.101.7"), QStringLiteral("DE"), !tor,
                              QDateTime::fromSecsSinceEpoch(0), tor ? QStringLiteral("verified") : QStringLiteral("warning"));
}

// The shield cards for `inputs` in `language`.
LeakShieldCards shieldCards(LeakShieldCards::Inputs inputs, TaviLanguage language)
{
    // `inputs` arrives by value, so setting the language here never changes the caller's copy. A
    // test can therefore build the same Inputs again in another language or after further edits.
    inputs.language = language;
    return LeakShieldCards::build(inputs);
}

} // namespace

// The leak shield's switch rows and the exit check's card.
class tst_LeakShieldCards : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once before the first test function, so every test here runs with this
    // variable absent from the environment.
    void initTestCase() { qunsetenv("BRIMSTEAD_TOR_CHECK_URL"); }

    // Every saved and applied port differs, so each row shows which set its state reads. Connected
    // and bootstrapping expect the applied 9250 and 8218; stopped expects the saved 9350 and 8318.
    void subtitles_data()
    {
        QTest::addColumn<TorConnectionState>("state");
        QTest::addColumn<QString>("service"); // empty: none detected
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("proxySubtitle");
        QTest::addColumn<QString>("bridgeSubtitle");
        // Saved ports 9350 / 8318; the connection was started with 9250 / 8218.
        QTest::newRow("connected shows the applied ports")
            << TorConnectionState::makeConnected() << "GNOME Proxy" << TaviLanguage(TaviLanguage::en)
            << "Routes apps that follow the GNOME proxy settings through 127.0.0.1:9250 on 'GNOME Proxy'. Protected by "
               "crash-recovery guard (`tor-proxy-guard.json`)."
            << QStringLiteral("Listens on 127.0.0.1:8218 and tunnels HTTP/CONNECT via Tor SOCKS5 DOMAINNAME (0x03) — zero local DNS leaks.");
        // No service detected: GNOME's one set of proxy settings, never a macOS service name.
        QTest::newRow("stopped shows the saved ports, service fallback")
            << TorConnectionState::makeStopped() << "" << TaviLanguage(TaviLanguage::en)
            << "Routes apps that follow the GNOME proxy settings through 127.0.0.1:9350 on 'GNOME Proxy'. Protected by "
               "crash-recovery guard (`tor-proxy-guard.json`)."
            << QStringLiteral("Listens on 127.0.0.1:8318 and tunnels HTTP/CONNECT via Tor SOCKS5 DOMAINNAME (0x03) — zero local DNS leaks.");
        // Bootstrapping with no service still expects the applied ports and the 'GNOME Proxy'
        // name, here in the Turkish wording, which carries no guard file name.
        QTest::newRow("Turkish, service fallback")
            << TorConnectionState::makeBootstrapping(10, "x") << "" << TaviLanguage(TaviLanguage::tr)
            << QStringLiteral("'GNOME Proxy' için GNOME vekil ayarlarını izleyen uygulamaları 127.0.0.1:9250 üzerinden yönlendirir. "
                              "Çökme kurtarma dosyası ile korunur.")
            << QStringLiteral("127.0.0.1:8218 üzerinde dinler ve HTTP/CONNECT isteklerini Tor SOCKS5 DOMAINNAME (0x03) ile "
                              "aktarır — yerel DNS sızıntısı sıfır.");
    }

    void subtitles()
    {
        QFETCH(TorConnectionState, state);
        QFETCH(QString, service);
        QFETCH(TaviLanguage, language);
        QFETCH(QString, proxySubtitle);
        QFETCH(QString, bridgeSubtitle);
        LeakShieldCards::Inputs shield;
        shield.settings = withPorts(9350, 9351, 8318, 9353);
        shield.state = state;
        shield.appliedPorts = StudioPorts{9250, 9251, 8218, 9253};
        // An empty table entry leaves activeNetworkServiceName at its default, the case where the
        // subtitle must fall back to 'GNOME Proxy'.
        if (!service.isEmpty())
            shield.activeNetworkServiceName = service;
        const auto rows = shieldCards(shield, language).switchRows;
        // Only the first two rows carry the port subtitles checked here; the size check guards the
        // indexing that follows.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].subtitle, proxySubtitle);
        QCOMPARE(rows[1].subtitle, bridgeSubtitle);
    }

    // Each switch reads its own input: the system proxy row reads isSystemSOCKSActive, and the
    // other three read TorSettings fields.
    void switchesShowTheirValues()
    {
        LeakShieldCards::Inputs shield;
        shield.isSystemSOCKSActive = true;
        shield.settings.enableHTTPBridge = false;
        shield.settings.autoEnableSystemSOCKSProxy = true;
        shield.settings.killSwitchAlertEnabled = false;
        const auto rows = shieldCards(shield, TaviLanguage::en).switchRows;
        QStringList ids;
        QList<bool> on;
        for (const auto &row : rows) {
            ids << row.id;
            on << row.isOn;
        }
        QCOMPARE(ids, QStringList({"systemProxy", "httpBridge", "autoEnableSystemSOCKS", "killSwitchAlert"}));
        // The on values alternate, so a switch that read a neighbour's input would break this
        // comparison.
        QCOMPARE(on, QList<bool>({true, false, true, false}));
        QCOMPARE(rows[1].title, QStringLiteral("Local HTTP-to-SOCKS5 Bridge (Remote DNS 0x03)"));
        // Titles follow the language too; the fourth row's Turkish title is checked on the same
        // inputs.
        QCOMPARE(shieldCards(shield, TaviLanguage::tr).switchRows[3].title, QStringLiteral("Kill-Switch Bekçi Uyarısı"));
    }

    // The system proxy switch on its way shows where it goes, says so, and takes no flip; the
    // other rows are untouched.
    void systemProxySwitchOnItsWay_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("target");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("subtitle");
        // In each row the target is the opposite of the active state, so the pending row's isOn
        // shows the target and not the current state.
        QTest::newRow("switching on") << false << true << TaviLanguage(TaviLanguage::en)
                                      << "Switching the GNOME proxy settings of 'GNOME Proxy' to Tor…";
        QTest::newRow("restoring, tr") << true << false << TaviLanguage(TaviLanguage::tr)
                                       << QStringLiteral("'GNOME Proxy' için GNOME vekil ayarları geri yükleniyor…");
    }

    void systemProxySwitchOnItsWay()
    {
        QFETCH(bool, active);
        QFETCH(bool, target);
        QFETCH(TaviLanguage, language);
        LeakShieldCards::Inputs shield;
        shield.isSystemSOCKSActive = active;
        // Assigning a bool fills the optional pending target. Its presence, not its value, marks
        // row 0 as pending, since a false target still expects pending.
        shield.systemProxyPending = target;
        const auto rows = shieldCards(shield, language).switchRows;
        QVERIFY(rows[0].pending);
        QCOMPARE(rows[0].isOn, target);
        QTEST(rows[0].subtitle, "subtitle");
        QVERIFY(!rows[1].pending && !rows[2].pending && !rows[3].pending);
        // With the pending target cleared, row 0 goes back to showing isSystemSOCKSActive;
        // shieldCards sets the language again on its own copy.
        shield.systemProxyPending.reset();
        QVERIFY(!shieldCards(shield, language).switchRows[0].pending);
        QCOMPARE(shieldCards(shield, language).switchRows[0].isOn, active);
    }

    // Verify is enabled only for a connected state with no check running; every other state, and a
    // check in progress, disables it.
    void verifyEnabled_data()
    {
        QTest::addColumn<TorConnectionState>("state");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("connected, idle") << TorConnectionState::makeConnected() << false << true;
        QTest::newRow("connected, checking") << TorConnectionState::makeConnected() << true << false;
        QTest::newRow("stopped") << TorConnectionState::makeStopped() << false << false;
        QTest::newRow("missing tor") << TorConnectionState::makeMissingBinary() << false << false;
        QTest::newRow("bootstrapping") << TorConnectionState::makeBootstrapping(99, "x") << false << false;
        QTest::newRow("reconnecting") << TorConnectionState::makeReconnecting() << false << false;
        QTest::newRow("error") << TorConnectionState::makeError("x") << false << false;
    }

    void verifyEnabled()
    {
        QFETCH(TorConnectionState, state);
        QFETCH(bool, checking);
        QFETCH(bool, enabled);
        LeakShieldCards::Inputs shield;
        shield.state = state;
        shield.isCheckingLeak = checking;
        // build is called directly, so the language stays at the Inputs default, which is the
        // language these two flags are checked under.
        const LeakShieldCards cards = LeakShieldCards::build(shield);
        QCOMPARE(cards.verifyEnabled, enabled);
        // isChecking carries isCheckingLeak through unchanged in every row.
        QCOMPARE(cards.isChecking, checking);
    }

    // Symbol, tone and badge follow the verdict, while the copy button and toast text follow only
    // the language and match across both verdicts.
    void verdictRow_data()
    {
        QTest::addColumn<bool>("tor");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("copyButton");
        QTest::addColumn<QString>("toast");
        QTest::newRow("Tor exit") << true << TaviLanguage(TaviLanguage::en) << "checkmark.seal.fill" << "success"
                                  << "TOR EXIT VERIFIED" << "Copy IP" << "Copied Exit IP to clipboard.";
        QTest::newRow("not Tor") << false << TaviLanguage(TaviLanguage::en) << "exclamationmark.triangle.fill" << "danger"
                                 << "NOT TOR" << "Copy IP" << "Copied Exit IP to clipboard.";
        QTest::newRow("Tor exit, Turkish") << true << TaviLanguage(TaviLanguage::tr) << "checkmark.seal.fill" << "success"
                                           << QStringLiteral("TOR ÇIKIŞI DOĞRULANDI") << "IP Kopyala"
                                           << QStringLiteral("Çıkış IP panoya kopyalandı.");
        QTest::newRow("not Tor, Turkish") << false << TaviLanguage(TaviLanguage::tr) << "exclamationmark.triangle.fill"
                                          << "danger" << QStringLiteral("TOR DEĞİL") << "IP Kopyala"
                                          << QStringLiteral("Çıkış IP panoya kopyalandı.");
    }

    void verdictRow()
    {
        QFETCH(bool, tor);
        QFETCH(TaviLanguage, language);
        QFETCH(QString, symbol);
        QFETCH(QString, tone);
        QFETCH(QString, badge);
        QFETCH(QString, copyButton);
        QFETCH(QString, toast);
        const TorLeakCheckResult result = leakResult(tor);
        LeakShieldCards::Inputs shield;
        // Setting a result is what makes the verdict row shown; with no result the card shows the
        // explanation instead.
        shield.leakCheckResult = result;
        const auto row = shieldCards(shield, language).verdict;
        QVERIFY(row.shown);
        QCOMPARE(row.symbolName, symbol);
        // toRaw gives the tone's text form, 'success' or 'danger' in this table.
        QCOMPARE(StudioTones::toRaw(row.tone), tone);
        QCOMPARE(row.badge, badge);
        QCOMPARE(row.exitIP, QStringLiteral("185.220.101.7"));
        // The note comes from the result itself, unchanged in either language.
        QCOMPARE(row.note, result.note());
        QCOMPARE(row.copyButtonText, copyButton);
        // Copy IP puts the address alone on the clipboard, whatever the verdict.
        QCOMPARE(row.copy.text, QStringLiteral("185.220.101.7"));
        // The toast text takes a language when it is asked for, apart from the language the row
        // was built with.
        QCOMPARE(row.copy.toastText(language), toast);
    }

    void explanationNamesTheCheckService()
    {
        // Empty Inputs leave leakCheckResult unset, so the verdict row stays hidden.
        const LeakShieldCards en = shieldCards({}, TaviLanguage::en);
        QVERIFY(!en.verdict.shown); // no result yet: the card shows the explanation
        QCOMPARE(en.explanation,
                 QStringLiteral("Queries check.torproject.org/api/ip strictly through Tor with remote DNS resolution to confirm anonymity."));
        // Both languages name the same check endpoint.
        QCOMPARE(shieldCards({}, TaviLanguage::tr).explanation,
                 QStringLiteral("Anonimliği doğrulamak için check.torproject.org/api/ip adresini yalnızca uzak DNS çözümlemeli Tor tünelinden sorgular."));
    }
};

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication, so no GUI is created.
QTEST_GUILESS_MAIN(tst_LeakShieldCards)
#include "tst_LeakShieldCards.moc"
