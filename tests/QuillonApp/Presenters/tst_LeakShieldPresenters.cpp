/*
 * Checks the presenters behind the port editor, the leak shield and the client profiles:
 * PortsCard's text parser and reconnect note, PortEditorState's sync and submission,
 * LeakShieldCards::build and ProfilesCard::build. A typed port first goes through parsePortText.
 * PortEditorState::submission then applies a range check and a uniqueness check, and yields either
 * the current settings with the new ports laid over them or a localized error naming the first bad
 * field. The form is synced from settings once, after which later syncs leave its texts alone.
 * Each test builds its inputs afresh, so tests share nothing but the environment cleared at start.
 */
#include "QuillonApp/Presenters/LeakShieldCards.h"
#include "QuillonApp/Presenters/PortEditorState.h"
#include "QuillonApp/Presenters/PortsCard.h"
#include "QuillonApp/Presenters/ProfilesCard.h"

#include <QTest>

#include <algorithm>
#include <limits>

using PortField = PortsCard::PortField;

namespace {

// Lays the four ports, in SOCKS, control, HTTP bridge and DNS order, over default TorSettings,
// leaving every other setting at its default.
TorSettings withPorts(qint64 socks, qint64 control, qint64 http, qint64 dns)
{
    return StudioPorts{socks, control, http, dns}.appliedTo(TorSettings());
}

// Gives a check result with the verdict `tor`, a fixed exit IP and country, the fourth argument
// negated and a note that depends on the verdict.
TorLeakCheckResult leakResult(bool tor)
{
    return TorLeakCheckResult(tor, QStringLiteral("185.220.101.7"), QStringLiteral("DE"), !tor,
                              QDateTime::fromSecsSinceEpoch(0), tor ? QStringLiteral("verified") : QStringLiteral("warning"));
}

// The shield cards for `inputs` in `language`.
LeakShieldCards shieldCards(LeakShieldCards::Inputs inputs, TaviLanguage language)
{
    // The copy taken by value gets the language, so callers can reuse their Inputs for another
    // build.
    inputs.language = language;
    return LeakShieldCards::build(inputs);
}

} // namespace


class TestLeakShieldPresenters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test function, so no test sees this variable in the environment.
    void initTestCase() { qunsetenv("BRIMSTEAD_TOR_CHECK_URL"); }

    // The parser accepts one optional sign and ASCII digits over the whole qint64 range. It
    // applies no port range, so -5 and int64 min both parse.
    void parsePortText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "9150" << true << qint64(9150);
        QTest::newRow("plus sign") << "+9300" << true << qint64(9300);
        QTest::newRow("minus sign") << "-5" << true << qint64(-5);
        QTest::newRow("int64 max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("int64 min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        // Whitespace on either side is rejected rather than trimmed.
        QTest::newRow("leading space") << " 9300" << false << qint64(0);
        QTest::newRow("trailing space") << "9300 " << false << qint64(0);
        QTest::newRow("trailing letter") << "9300a" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign alone") << "+" << false << qint64(0);
        QTest::newRow("two signs") << "+-5" << false << qint64(0);
        // One past int64 max fails instead of wrapping.
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        // Digits outside ASCII, as in this row and the next, are rejected.
        QTest::newRow("non-ASCII digits") << QStringLiteral("٩٣٠٠") << false << qint64(0);
        QTest::newRow("full-width digits") << QStringLiteral("９３００") << false << qint64(0);
    }

    void parsePortText()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(qint64, value);
        // parsePortText returns an empty optional on failure, so value is compared only when the
        // row parses.
        const auto parsed = PortsCard::parsePortText(text);
        QCOMPARE(parsed.has_value(), parses);
        if (parses)
            QCOMPARE(*parsed, value);
    }

    // texts lists SOCKS, control, HTTP bridge and DNS in field order, the order the errors follow.
    // Text that doesn't parse gets the 'Enter a whole number' wording, while parsed text outside
    // 1024 to 65535 gets 'Choose a port'.
    void submission_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QList<qint64>>("saved"); // empty: rejected
        QTest::addColumn<QString>("error");
        const TaviLanguage en = TaviLanguage::en;
        QTest::newRow("plus sign saves") << QStringList{"+9300", "9151", "8118", "9153"} << en
                                         << QList<qint64>{9300, 9151, 8118, 9153} << QString();
        // The error quotes the text exactly as typed, leading space included.
        QTest::newRow("leading space") << QStringList{" 9300", "9151", "8118", "9153"} << en << QList<qint64>{}
                                       << "Invalid SOCKS port ' 9300'. Enter a whole number between 1024 and 65535.";
        QTest::newRow("letter") << QStringList{"9150", "9300a", "8118", "9153"} << en << QList<qint64>{}
                                << "Invalid Control port '9300a'. Enter a whole number between 1024 and 65535.";
        QTest::newRow("empty") << QStringList{"9150", "9151", "8118", ""} << en << QList<qint64>{}
                               << "Invalid DNS port ''. Enter a whole number between 1024 and 65535.";
        // Twenty digits overflow qint64, so the HTTP bridge field fails parsing rather than the
        // range check and gets the whole-number wording.
        QTest::newRow("overflow, Turkish")
            << QStringList{"9150", "9151", "99999999999999999999", "9153"} << TaviLanguage(TaviLanguage::tr)
            << QList<qint64>{}
            << QStringLiteral("Geçersiz HTTP Bridge portu '99999999999999999999'. 1024 ile 65535 arasında bir tam sayı girin.");
        // Control and HTTP bridge are both bad; only control, the first in field order, is named.
        QTest::newRow("first bad field named") << QStringList{"9150", "x", "", "9153"} << en << QList<qint64>{}
                                               << "Invalid Control port 'x'. Enter a whole number between 1024 and 65535.";
        // -5 parses, so it fails the range check instead and gets the range wording.
        QTest::newRow("minus five is a bad control port")
            << QStringList{"9150", "-5", "8118", "9153"} << en << QList<qint64>{}
            << "Invalid Control port '-5'. Choose a port between 1024 and 65535.";
        QTest::newRow("DNS 80") << QStringList{"9150", "9151", "8118", "80"} << en << QList<qint64>{}
                                << "Invalid DNS port '80'. Choose a port between 1024 and 65535.";
        // A port repeated in two fields appears once in the conflict list, and three equal fields
        // still list it once.
        QTest::newRow("duplicate listed once")
            << QStringList{"9150", "9150", "8118", "9153"} << en << QList<qint64>{}
            << "Conflicting ports detected (9150). SOCKS, Control, HTTP Bridge, and DNS ports must be unique.";
        QTest::newRow("three equal, Turkish")
            << QStringList{"9150", "9150", "9150", "9153"} << TaviLanguage(TaviLanguage::tr) << QList<qint64>{}
            << QStringLiteral("Çakışan portlar tespit edildi (9150). SOCKS, Control, HTTP Köprüsü ve DNS portları benzersiz olmalıdır.");
    }

    void submission()
    {
        QFETCH(QStringList, texts);
        QFETCH(TaviLanguage, language);
        QFETCH(QList<qint64>, saved);
        QFETCH(QString, error);

        // Non-port settings get non-default values so that a valid submission can be seen to keep
        // them.
        TorSettings current;
        current.exitCountryCode = QStringLiteral("DE");
        current.bridgeMode = TorBridgeMode::snowflake;
        PortEditorState form;
        form.sync(current);
        // PortField values double as indices into texts, so the loop sets each field from its own
        // column.
        for (const PortField field : PortsCard::portFields)
            form.setText(field, texts.at(qsizetype(field)));

        // submission takes the settings to lay the ports over and the language for the error text.
        const PortsCard::PortSubmission result = form.submission(current, language);
        QCOMPARE(result.errorText, error);
        // isValid must match the table, where an empty saved list means the row expects rejection.
        QCOMPARE(result.isValid(), !saved.isEmpty());
        if (result.isValid()) {
            // A valid submission equals the parsed ports applied to current; the exit country
            // check confirms the rest of current carries over.
            QCOMPARE(*result.settings, (StudioPorts{saved[0], saved[1], saved[2], saved[3]}.appliedTo(current)));
            QCOMPARE(result.settings->exitCountryCode, QStringLiteral("DE"));
        }
        // The texts stay as typed either way.
        QCOMPARE(form.socksPortText, texts[0]);
        QCOMPARE(form.dnsPortText, texts[3]);
    }

    // Before any sync the form holds its own default texts, 9150 for SOCKS, and synced is false.
    void formSyncsOnce()
    {
        PortEditorState form;
        QCOMPARE(form.socksPortText, QStringLiteral("9150"));
        QVERIFY(!form.synced);

        // The first syncIfNeeded copies all four ports into the texts, marks the form synced and
        // returns true.
        QVERIFY(form.syncIfNeeded(withPorts(9250, 9251, 8218, 9253)));
        QCOMPARE(QStringList({form.socksPortText, form.controlPortText, form.httpBridgePortText, form.dnsPortText}),
                 QStringList({"9250", "9251", "8218", "9253"}));
        QVERIFY(form.synced);

        // An unsaved edit survives a later change of the settings.
        form.setText(PortField::socks, QStringLiteral("93"));
        // Once synced, syncIfNeeded returns false and copies nothing. The untouched control text
        // also keeps 9251 rather than taking 9351.
        QVERIFY(!form.syncIfNeeded(withPorts(9350, 9351, 8318, 9353)));
        QCOMPARE(form.socksPortText, QStringLiteral("93"));
        QCOMPARE(form.controlPortText, QStringLiteral("9251"));
    }

    // A note appears only while Tor is connected, bootstrapping or reconnecting and the captured
    // applied ports differ from the saved ones. Stopped and error states, no captured ports, or
    // equal ports give an empty note.
    void reconnectNote_data()
    {
        QTest::addColumn<TorConnectionState>("state");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<qint64>("appliedSocks");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("note"); // empty: none
        const TaviLanguage en = TaviLanguage::en;
        const QString reconnect = QStringLiteral("Reconnect Tor to apply");
        QTest::newRow("connected, ports differ") << TorConnectionState::makeConnected() << true << qint64(9250) << en << reconnect;
        QTest::newRow("bootstrapping, Turkish") << TorConnectionState::makeBootstrapping(40, "x") << true << qint64(9250)
                                                << TaviLanguage(TaviLanguage::tr)
                                                << QStringLiteral("Uygulamak için Tor'u yeniden bağlayın");
        QTest::newRow("reconnecting") << TorConnectionState::makeReconnecting() << true << qint64(9250) << en << reconnect;
        // Default TorSettings are the saved side, so this row expects them to hold 9150, 9151,
        // 8118 and 9153, equal to the applied ports built below.
        QTest::newRow("connected, same ports") << TorConnectionState::makeConnected() << true << qint64(9150) << en << QString();
        QTest::newRow("connected, none captured") << TorConnectionState::makeConnected() << false << qint64(0) << en << QString();
        QTest::newRow("stopped") << TorConnectionState::makeStopped() << true << qint64(9250) << en << QString();
        QTest::newRow("error") << TorConnectionState::makeError("x") << true << qint64(9250) << en << QString();
    }

    void reconnectNote()
    {
        QFETCH(TorConnectionState, state);
        QFETCH(bool, applied);
        QFETCH(qint64, appliedSocks);
        QFETCH(TaviLanguage, language);
        QFETCH(QString, note);
        // Only the SOCKS port varies between rows; the other three applied ports are fixed.
        const std::optional<StudioPorts> appliedPorts =
            applied ? std::optional(StudioPorts{appliedSocks, 9151, 8118, 9153}) : std::nullopt;
        // PortsCard::build takes state, saved settings, the optional applied ports and language,
        // in that order.
        const PortsCard card = PortsCard::build({state, TorSettings(), appliedPorts, language});
        QCOMPARE(card.reconnectNote, note);
    }

    // Saved and applied ports differ in every field, so each row reveals which set its state
    // reads: applied for connected and bootstrapping, saved for stopped.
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
        // Even in Turkish with no service detected, the subtitle names 'GNOME Proxy' and the
        // applied ports.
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
        // Leaving activeNetworkServiceName untouched for an empty entry is what exercises the
        // fallback name.
        if (!service.isEmpty())
            shield.activeNetworkServiceName = service;
        const auto rows = shieldCards(shield, language).switchRows;
        // The size check guards the two indexed subtitles; only those two carry ports.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].subtitle, proxySubtitle);
        QCOMPARE(rows[1].subtitle, bridgeSubtitle);
    }

    // The system proxy row follows isSystemSOCKSActive, and the bridge, auto-enable and
    // kill-switch rows follow their TorSettings fields.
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
        // Alternating values make any row reading the wrong input fail.
        QCOMPARE(on, QList<bool>({true, false, true, false}));
        QCOMPARE(rows[1].title, QStringLiteral("Local HTTP-to-SOCKS5 Bridge (Remote DNS 0x03)"));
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
        // Target and active differ in both rows, so isOn shows which one the pending row follows.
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
        // A filled pending target marks row 0 pending whether it is true or false.
        shield.systemProxyPending = target;
        const auto rows = shieldCards(shield, language).switchRows;
        QVERIFY(rows[0].pending);
        QCOMPARE(rows[0].isOn, target);
        QTEST(rows[0].subtitle, "subtitle");
        QVERIFY(!rows[1].pending && !rows[2].pending && !rows[3].pending);
        // Clearing the pending target returns row 0 to the live isSystemSOCKSActive value.
        shield.systemProxyPending.reset();
        QVERIFY(!shieldCards(shield, language).switchRows[0].pending);
        QCOMPARE(shieldCards(shield, language).switchRows[0].isOn, active);
    }

    // Only connected with no check running enables verify; a running check or any other state
    // disables it.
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
        // Built without shieldCards, so the Inputs default language applies.
        const LeakShieldCards cards = LeakShieldCards::build(shield);
        QCOMPARE(cards.verifyEnabled, enabled);
        QCOMPARE(cards.isChecking, checking);
    }

    // The verdict decides symbol, tone and badge, and the language alone decides the copy button
    // and toast.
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
        // A stored result makes the verdict row shown in place of the explanation.
        shield.leakCheckResult = result;
        const auto row = shieldCards(shield, language).verdict;
        QVERIFY(row.shown);
        QCOMPARE(row.symbolName, symbol);
        QCOMPARE(StudioTones::toRaw(row.tone), tone);
        QCOMPARE(row.badge, badge);
        QCOMPARE(row.exitIP, QStringLiteral("185.220.101.7"));
        // The row's note is the result's own note in both languages.
        QCOMPARE(row.note, result.note());
        QCOMPARE(row.copyButtonText, copyButton);
        // Copy IP puts the address alone on the clipboard, whatever the verdict.
        QCOMPARE(row.copy.text, QStringLiteral("185.220.101.7"));
        // The toast language is chosen when the text is asked for, not when the row is built.
        QCOMPARE(row.copy.toastText(language), toast);
    }

    void explanationNamesTheCheckService()
    {
        // Default Inputs carry no result, so the verdict row is hidden and the explanation is what
        // shows.
        const LeakShieldCards en = shieldCards({}, TaviLanguage::en);
        QVERIFY(!en.verdict.shown); // no result yet: the card shows the explanation
        QCOMPARE(en.explanation,
                 QStringLiteral("Queries check.torproject.org/api/ip strictly through Tor with remote DNS resolution to confirm anonymity."));
        QCOMPARE(shieldCards({}, TaviLanguage::tr).explanation,
                 QStringLiteral("Anonimliği doğrulamak için check.torproject.org/api/ip adresini yalnızca uzak DNS çözümlemeli Tor tünelinden sorgular."));
    }

    // ProfilesCard builds seven rows from the saved settings with curl first; each row's copy
    // action puts its snippet on the clipboard unchanged.
    void profilesFollowTheSavedSettings()
    {
        const TorSettings saved = withPorts(9250, 9251, 8218, 9253);
        const auto rows = ProfilesCard::build({saved, TaviLanguage::en}).rows;
        QCOMPARE(rows.size(), 7);
        const auto &curl = rows.first();
        QCOMPARE(curl.name, QStringLiteral("curl"));
        QCOMPARE(curl.category, QStringLiteral("· CLI / Verification"));
        // The snippet uses the saved SOCKS port 9250, not a default.
        QVERIFY(curl.snippet.contains(QStringLiteral("127.0.0.1:9250")));
        QCOMPARE(curl.copy.text, curl.snippet);
        QCOMPARE(curl.copy.toastText(TaviLanguage::en), QStringLiteral("Copied curl profile to clipboard."));
        QCOMPARE(curl.copy.toastText(TaviLanguage::tr), QStringLiteral("curl profili panoya kopyalandı."));

        // A multi-line recipe keeps its line feeds on screen and on the clipboard.
        const auto shell = std::find_if(rows.cbegin(), rows.cend(), [](const auto &r) { return r.id == QLatin1String("shell-env"); });
        // find_if returns cend when no row has the id shell-env, so this check guards the
        // dereferences below.
        QVERIFY(shell != rows.cend());
        // The HTTP bridge port 8218 is followed by a closing quote and a line feed character.
        QVERIFY(shell->snippet.contains(QStringLiteral("127.0.0.1:8218\"\n")));
        QCOMPARE(shell->copy.text, shell->snippet);

        // Turkish changes category and summary, never name or snippet.
        const auto tr = ProfilesCard::build({saved, TaviLanguage::tr}).rows;
        // The Turkish build changes the category of the same first row.
        QCOMPARE(tr.first().category, QStringLiteral("· Komut Satırı / Doğrulama"));
        QCOMPARE(tr.first().name, curl.name);
        QCOMPARE(tr.first().snippet, curl.snippet);
        // copyButton is a card-level label, localized along with the rows.
        QCOMPARE(ProfilesCard::build({saved, TaviLanguage::tr}).copyButton, QStringLiteral("Kopyala"));
    }
};

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication, so no GUI is created.
QTEST_GUILESS_MAIN(TestLeakShieldPresenters)
#include "tst_LeakShieldPresenters.moc"
