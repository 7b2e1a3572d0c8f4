/*
 * Checks TorSettings: its defaults, the initialiser that normalises the exit code, the exact JSON
 * bytes it writes, and how the decoder treats missing, null, mistyped and legacy values. Decoding
 * goes through fromJsonData, which returns an empty optional for any input it refuses and
 * otherwise a settings value whose schema version is replaced by the current one. The bridge-mode
 * enum is checked on its own for its raw names, exact-case parsing and localized text.
 */
#include "QuillonCore/Models/TorSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestTorSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultsAndInitialiser()
    {
        // A default-constructed value holds ports 9150, 9151, 8118 and 9153, the "AUTO" exit code,
        // and bridges disabled.
        const TorSettings s;
        QCOMPARE(s.socksPort, 9150);
        QCOMPARE(s.controlPort, 9151);
        QCOMPARE(s.httpBridgePort, 8118);
        QCOMPARE(s.dnsPort, 9153);
        QCOMPARE(s.exitCountryCode, QString("AUTO"));
        QVERIFY(!s.strictExitNodes && s.enableHTTPBridge && s.autoEnableSystemSOCKSProxy && s.killSwitchAlertEnabled);
        QCOMPARE(s.bridgeMode, TorBridgeMode::disabled);
        QVERIFY(s.customBridgeLines.isEmpty() && !s.hideDockIcon && !s.startInMenuBarOnly);
        QCOMPARE(s.settingsSchemaVersion, 2);

        // The initialiser upper-cases the code without trimming; the field does not.
        TorSettings t(1, 2, 3, 4, " de", true, false, false, false, TorBridgeMode::custom, {"b", "a"}, true, true, 2);
        QCOMPARE(t.exitCountryCode, QString(" DE"));
        t.exitCountryCode = "nl";
        QCOMPARE(t.exitCountryCode, QString("nl"));

        // Equality covers the order of the bridge lines.
        TorSettings u = t;
        QCOMPARE(u, t);
        u.customBridgeLines = {"a", "b"};
        QVERIFY(u != t);
    }

    void roundTripWritesSortedPrettyKeys()
    {
        // Argument order: SOCKS, control, HTTP bridge and DNS ports, exit code, then
        // strictExitNodes, enableHTTPBridge, autoEnableSystemSOCKSProxy, killSwitchAlertEnabled,
        // bridge mode, bridge lines, hideDockIcon, startInMenuBarOnly and schema version; so
        // autoEnableSystemSOCKSProxy is false here, as the first output check expects.
        TorSettings s(9250, 9251, 8218, 9253, "ch", true, false, false, false, TorBridgeMode::obfs4,
                      {"obfs4 192.0.2.1:443 AB"}, true, true, 2);
        const QByteArray data = s.toJsonData();
        // A newline followed by four spaces before the key shows that the output is indented, not
        // compact.
        QVERIFY(data.contains("\n    \"autoEnableSystemSOCKSProxy\": false"));
        // Keys are written in alphabetical order.
        QVERIFY(data.indexOf("\"autoEnableSystemSOCKSProxy\"") < data.indexOf("\"bridgeMode\""));
        QVERIFY(data.indexOf("\"socksPort\"") < data.indexOf("\"startInMenuBarOnly\""));
        // One key for each of the 14 fields, with none dropped.
        QCOMPARE(QJsonDocument::fromJson(data).object().size(), 14);
        // The written bytes decode back to an equal value.
        QCOMPARE(TorSettings::fromJsonData(data), s);
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("httpBridge");
        QTest::addColumn<bool>("autoProxy");
        QTest::addColumn<QString>("exitCode");

        // Missing keys and JSON nulls both take the default values.
        QTest::newRow("empty object gives defaults") << QByteArray("{}") << true << true << true << "AUTO";
        QTest::newRow("nulls give defaults")
            << QByteArray(R"({"socksPort":null,"customBridgeLines":null,"exitCountryCode":null})") << true << true
            << true << "AUTO";
        // With no schema version or a version below 2, enableHTTPBridge and
        // autoEnableSystemSOCKSProxy are forced on whatever the file says; at version 2 the file's
        // values are kept.
        QTest::newRow("version 1 forces both switches on")
            << QByteArray(R"({"settingsSchemaVersion":1,"enableHTTPBridge":false,"autoEnableSystemSOCKSProxy":false})")
            << true << true << true << "AUTO";
        QTest::newRow("no version forces both switches on")
            << QByteArray(R"({"enableHTTPBridge":false,"autoEnableSystemSOCKSProxy":false})") << true << true << true
            << "AUTO";
        QTest::newRow("version 2 keeps the switches")
            << QByteArray(R"({"settingsSchemaVersion":2,"enableHTTPBridge":false,"autoEnableSystemSOCKSProxy":false})")
            << true << false << false << "AUTO";
        // In a legacy file a mistyped autoEnableSystemSOCKSProxy is overridden rather than
        // refused, yet a mistyped enableHTTPBridge still refuses the whole file, as a later row
        // shows.
        QTest::newRow("legacy file ignores a bad auto proxy value")
            << QByteArray(R"({"settingsSchemaVersion":1,"autoEnableSystemSOCKSProxy":"no"})") << true << true << true
            << "AUTO";
        // " nl " becomes " NL ": upper-cased, spaces kept.
        QTest::newRow("exit code upper-cased, blanks kept")
            << QByteArray(R"({"settingsSchemaVersion":2,"exitCountryCode":" nl "})") << true << true << true
            << " NL ";
        // Unknown keys are ignored, and dnsPort 9999 is accepted.
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"foo":[1,2],"dnsPort":9999})") << true << true
                                              << true << "AUTO";
        // Types are strict: ports must be integral JSON numbers and flags JSON booleans. Rows that
        // are refused carry placeholder values the body never fetches.
        QTest::newRow("port as string") << QByteArray(R"({"socksPort":"9150"})") << false << false << false << "";
        QTest::newRow("fractional port") << QByteArray(R"({"socksPort":9150.5})") << false << false << false << "";
        QTest::newRow("flag as number") << QByteArray(R"({"strictExitNodes":1})") << false << false << false << "";
        // Bridge-mode names must match exactly, so "Obfs4" is refused.
        QTest::newRow("unknown bridge mode") << QByteArray(R"({"bridgeMode":"Obfs4"})") << false << false << false
                                             << "";
        // Bridge lines must be an array whose items are all strings.
        QTest::newRow("bridge lines as object") << QByteArray(R"({"customBridgeLines":{}})") << false << false
                                                << false << "";
        QTest::newRow("bridge line not a string") << QByteArray(R"({"customBridgeLines":["a",1]})") << false
                                                  << false << false << "";
        QTest::newRow("bad version type") << QByteArray(R"({"settingsSchemaVersion":"2"})") << false << false
                                          << false << "";
        QTest::newRow("wrong http bridge type in legacy file")
            << QByteArray(R"({"enableHTTPBridge":"yes"})") << false << false << false << "";
        // The top level must be a JSON object; arrays, text that is not JSON and empty input are
        // all refused.
        QTest::newRow("top level array") << QByteArray("[]") << false << false << false << "";
        QTest::newRow("not json") << QByteArray("settings") << false << false << false << "";
        QTest::newRow("empty") << QByteArray() << false << false << false << "";
    }

    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        const std::optional<TorSettings> s = TorSettings::fromJsonData(json);
        QCOMPARE(s.has_value(), accepted);
        // Refused rows end here, before their placeholder columns would be fetched.
        if (!accepted)
            return;
        QFETCH(bool, httpBridge);
        QFETCH(bool, autoProxy);
        QFETCH(QString, exitCode);
        QCOMPARE(s->enableHTTPBridge, httpBridge);
        QCOMPARE(s->autoEnableSystemSOCKSProxy, autoProxy);
        QCOMPARE(s->exitCountryCode, exitCode);
        // Every accepted decode reports the current schema version, whatever the file held.
        QCOMPARE(s->settingsSchemaVersion, TorSettings::currentSchemaVersion);
    }

    void decodingKeepsEveryFieldAndForcesCurrentVersion()
    {
        // Version 7 is newer than the current one, yet it is accepted and replaced; the absent
        // enableHTTPBridge and autoEnableSystemSOCKSProxy take their defaults, and every other
        // field keeps the file's value.
        const QByteArray json = R"({"settingsSchemaVersion":7,"socksPort":19050,"controlPort":19051,
            "httpBridgePort":18118,"dnsPort":19053,"strictExitNodes":true,"killSwitchAlertEnabled":false,
            "bridgeMode":"snowflake","customBridgeLines":["x:1 y","a:2 b"],"hideDockIcon":true,
            "startInMenuBarOnly":true})";
        const TorSettings s = TorSettings::fromJsonData(json).value();
        // The two middle booleans, enableHTTPBridge and autoEnableSystemSOCKSProxy, come from the
        // defaults, not the JSON.
        const TorSettings expected(19050, 19051, 18118, 19053, "AUTO", true, true, true, false,
                                   TorBridgeMode::snowflake, {"x:1 y", "a:2 b"}, true, true, 2);
        QCOMPARE(s, expected);
    }

    void bridgeModes()
    {
        QStringList raw;
        // allCases lists disabled, obfs4, snowflake, custom in that order.
        for (const TorBridgeMode m : TorBridgeMode::allCases())
            raw << m.rawValue();
        QCOMPARE(raw, QStringList({"disabled", "obfs4", "snowflake", "custom"}));
        QCOMPARE(TorBridgeMode::fromRaw("custom"), std::optional<TorBridgeMode>(TorBridgeMode::custom));
        // fromRaw matches the exact case only.
        QVERIFY(!TorBridgeMode::fromRaw("Custom"));
        QCOMPARE(TorBridgeMode(TorBridgeMode::disabled).title(TaviLanguage::tr), QString("Kapalı (Doğrudan Tor)"));
        QCOMPARE(TorBridgeMode(TorBridgeMode::snowflake).title(TaviLanguage::tr), QString("Snowflake"));
        QVERIFY(TorBridgeMode(TorBridgeMode::custom).subtitle(TaviLanguage::en).startsWith("Paste verified bridge lines from "));
        QVERIFY(TorBridgeMode(TorBridgeMode::custom).subtitle(TaviLanguage::tr).endsWith(" adresinden alınan köprü satırlarını yapıştırın."));
    }
};

QTEST_GUILESS_MAIN(TestTorSettings)
#include "tst_TorSettings.moc"
