/*
 * Table-driven checks for the quillon command-line front end. QuillonCLIInvocation::parse turns an
 * argument list into a command, its normalised word and its flags. QuillonCLIText builds the fixed
 * human-readable lines. Each payload's toJson, passed through QuillonCLIJson::encode, must give
 * compact JSON, byte for byte, with keys in sorted order, and must read back through fromJson.
 * Each _data slot fills rows that its partner slot fetches by column name, so column names and
 * types must agree between the two.
 */
#include "QuillonCLI/CountryPayload.h"
#include "QuillonCLI/Err.h"
#include "QuillonCLI/NewIdentityPayload.h"
#include "QuillonCLI/QuillonCLIInvocation.h"
#include "QuillonCLI/QuillonCLIJson.h"
#include "QuillonCLI/QuillonCLIText.h"
#include "QuillonCLI/StatusPayload.h"
#include "QuillonCLI/VerifyPayload.h"

#include <QJsonDocument>
#include <QTest>

using Command = QuillonCLIInvocation::Command;
// Lets QTest::addColumn<Command> and QFETCH store the enum in a data row; without it the Command
// column does not compile.
Q_DECLARE_METATYPE(Command)

// Command-line reading, the texts and the JSON forms of `quillon`.
class tst_QuillonCLIOutput : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin the parse rules: the command word is lower-cased (STATUS gives status,
    // New-Identity gives new-identity), while flags match only exactly, so --JSON is not json
    // mode. -V folds to -v, and arguments after verify are ignored.
    void parsesCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("countryArg"); // "<none>" when absent
        QTest::addColumn<bool>("strict");

        // The sentinel must equal the value_or text in parsesCommandLine, since a data column
        // cannot hold an empty optional.
        const QString none = QStringLiteral("<none>");
        // With no arguments the word stays a null QString and the command is usage.
        QTest::newRow("no arguments") << QStringList{} << Command::usage << QString() << false << none << false;
        // --json sets jsonMode even when the command is help.
        QTest::newRow("help ignores json") << QStringList{"help", "--json"} << Command::help << "help" << true << none << false;
        QTest::newRow("-h") << QStringList{"-h"} << Command::help << "-h" << false << none << false;
        QTest::newRow("--version") << QStringList{"--version"} << Command::version << "--version" << false << none << false;
        QTest::newRow("-V is -v") << QStringList{"-V"} << Command::version << "-v" << false << none << false;
        QTest::newRow("STATUS in capitals") << QStringList{"STATUS"} << Command::status << "status" << false << none << false;
        QTest::newRow("--JSON does not count") << QStringList{"status", "--JSON"} << Command::status << "status" << false << none << false;
        QTest::newRow("json before") << QStringList{"newnym", "--json"} << Command::newIdentity << "newnym" << true << none << false;
        QTest::newRow("new-identity") << QStringList{"New-Identity"} << Command::newIdentity << "new-identity" << false << none << false;
        QTest::newRow("verify") << QStringList{"verify", "extra"} << Command::verify << "verify" << false << none << false;
        // The first argument is taken as the command word even when it is a flag, and it still
        // counts toward jsonMode.
        QTest::newRow("--json alone is unknown") << QStringList{"--json"} << Command::unknown << "--json" << true << none << false;
        QTest::newRow("unknown") << QStringList{"Frobnicate"} << Command::unknown << "frobnicate" << false << none << false;
        // The country code is kept as given, spaces included; trimming is left to whoever uses it.
        QTest::newRow("country code") << QStringList{"country", " de "} << Command::country << "country" << false << " de " << false;
        // --strict is recognised before the code; the first non-option argument becomes the code.
        QTest::newRow("country strict first") << QStringList{"country", "--strict", "nl"} << Command::country << "country" << false << "nl"
                                              << true;
        // A second code (us) is dropped, and --json between country and its code still sets json
        // mode.
        QTest::newRow("country first code wins") << QStringList{"country", "--json", "ch", "us"} << Command::country << "country" << true
                                                 << "ch" << false;
        // Unknown options such as -x are skipped, not taken as the code, so the argument stays
        // absent.
        QTest::newRow("country only options") << QStringList{"country", "--strict", "-x"} << Command::country << "country" << false << none
                                              << true;
        QTest::newRow("country alone") << QStringList{"country"} << Command::country << "country" << false << none << false;
    }

    void parsesCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(Command, command);
        QFETCH(QString, word);
        QFETCH(bool, json);
        QFETCH(QString, countryArg);
        QFETCH(bool, strict);
        const auto inv = QuillonCLIInvocation::parse(args);
        QCOMPARE(inv.command, command);
        QCOMPARE(inv.commandWord, word);
        QCOMPARE(inv.jsonMode, json);
        // An absent countryArgument maps onto the same sentinel the rows use, so a row expecting
        // none still differs from a parse that found " de ".
        QCOMPARE(inv.countryArgument.value_or(QStringLiteral("<none>")), countryArg);
        QCOMPARE(inv.strict, strict);
    }

    void usageText()
    {
        const QByteArray usage = QuillonCLIText::usage().toUtf8();
        // The size is counted in UTF-8 bytes, so the dash in the first line counts as three bytes;
        // any change to the usage wording must update 231 and the newline count.
        QCOMPARE(usage.size(), 231);
        QVERIFY(usage.startsWith("Quillon CLI (quillon) \xE2\x80\x94 Headless"));
        // Seven inner newlines and no trailing one make eight lines.
        QVERIFY(!usage.endsWith('\n'));
        QCOMPARE(usage.count('\n'), 7);
        // versionLine puts the given version text between the program name and a fixed product
        // tag.
        QCOMPARE(QuillonCLIText::versionLine(QStringLiteral("v1.0.0 (100)")),
                 QStringLiteral("quillon v1.0.0 (100) (Brimstead Headless Tor Control CLI)"));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Not running gives IDLE even with 100 and 3; progress and circuit count appear only in
        // the running case below.
        QTest::newRow("idle status") << QuillonCLIText::statusSummary(QuillonCLIText::statusState(false, 100, 3), "AUTO", 9150, 9151)
                                     << QString::fromUtf8("Quillon: IDLE · Exit=AUTO · SOCKS: 9150 · Control: 9151");
        // The ports are printed as given, so 19150/19151 show that nothing is hard-coded to the
        // defaults.
        QTest::newRow("connected status") << QuillonCLIText::statusSummary(QuillonCLIText::statusState(true, 100, 3), "DE", 19150, 19151)
                                          << QString::fromUtf8("Quillon: CONNECTED (100%, 3 circuit(s)) · Exit=DE · SOCKS: 19150 · Control: 19151");
        QTest::newRow("newnym") << QuillonCLIText::newIdentitySummary(9151)
                                << QString::fromUtf8("Sent SIGNAL NEWNYM to Tor ControlPort 127.0.0.1:9151 — fresh circuit requested.");
        QTest::newRow("not reachable") << QuillonCLIText::daemonNotReachable(9151, "Tor control cookie file not found at /x")
                                       << "Tor daemon is not reachable on 127.0.0.1:9151 (Tor control cookie file not found at /x).";
        // The two flags map to YES/NO and CLEAN/SUSPECTED; the IP text is passed through
        // unchanged.
        QTest::newRow("verify tor") << QuillonCLIText::verifySummary("127.0.0.31", true, false)
                                    << QString::fromUtf8("Exit IP 127.0.0.31 · Tor=YES · DNSLeak=CLEAN");
        QTest::newRow("verify not tor") << QuillonCLIText::verifySummary("10.0.0.1", false, true)
                                        << QString::fromUtf8("Exit IP 10.0.0.1 · Tor=NO · DNSLeak=SUSPECTED");
        // Only the live flag adds the " [applied live]" suffix.
        QTest::newRow("country auto") << QuillonCLIText::countrySummary("AUTO", "Automatic (Fastest)", false)
                                      << "Tor exit country set to AUTO (Automatic (Fastest)).";
        QTest::newRow("country live") << QuillonCLIText::countrySummary("DE", "Germany", true)
                                      << "Tor exit country set to DE (Germany) [applied live].";
        // The unknown word is quoted as given, here a flag.
        QTest::newRow("unknown") << QuillonCLIText::unknownCommand("--json") << "Unknown command '--json'. Run `quillon --help`.";
        QTest::newRow("country usage") << QuillonCLIText::countryUsage()
                                       << "Usage: quillon country <AUTO|DE|NL|CH|US|...> [--strict] [--json]";
    }

    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // The expected bytes also show the fields left unset: StatusPayload defaults to ok true,
    // running false, and zero progress and circuits.
    void jsonForms_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");

        StatusPayload status;
        status.socksPort = 9150;
        status.controlPort = 9151;
        status.httpBridgePort = 8118;
        status.exitCountryCode = QStringLiteral("AUTO");
        status.bridgeMode = QStringLiteral("disabled");
        status.summary = QStringLiteral("Quillon: IDLE");
        status.torBinaryInstalled = true;
        // Keys come out in alphabetical order, not the order the fields were set.
        QTest::newRow("status") << QuillonCLIJson::encode(status.toJson())
                                << QByteArray("{\"bootstrapProgress\":0,\"bridgeMode\":\"disabled\",\"builtCircuits\":0,\"controlPort\":9151,"
                                              "\"exitCountryCode\":\"AUTO\",\"httpBridgePort\":8118,\"ok\":true,\"running\":false,"
                                              "\"socksPort\":9150,\"summary\":\"Quillon: IDLE\",\"torBinaryInstalled\":true}");
        QTest::newRow("newnym") << QuillonCLIJson::encode(NewIdentityPayload{true, 9151, QStringLiteral("Sent")}.toJson())
                                << QByteArray("{\"controlPort\":9151,\"ok\":true,\"summary\":\"Sent\"}");
        // Positional init with std::nullopt for the country; the key is then left out of the JSON
        // entirely rather than written as null.
        VerifyPayload verify{true, true, QStringLiteral("1.2.3.4"), std::nullopt, false, QString::fromUtf8("Verified — ok"), QStringLiteral("s")};
        QTest::newRow("verify without country")
            << QuillonCLIJson::encode(verify.toJson())
            << QByteArray("{\"dnsLeakSuspected\":false,\"exitIP\":\"1.2.3.4\",\"isUsingTor\":true,\"note\":\"Verified \xE2\x80\x94 ok\",\"ok\":true,"
                          "\"summary\":\"s\"}");
        // Once set, exitCountry appears in its sorted place between dnsLeakSuspected and exitIP.
        verify.exitCountry = QStringLiteral("DE");
        QTest::newRow("verify with country")
            << QuillonCLIJson::encode(verify.toJson())
            << QByteArray("{\"dnsLeakSuspected\":false,\"exitCountry\":\"DE\",\"exitIP\":\"1.2.3.4\",\"isUsingTor\":true,"
                          "\"note\":\"Verified \xE2\x80\x94 ok\",\"ok\":true,\"summary\":\"s\"}");
        QTest::newRow("country") << QuillonCLIJson::encode(CountryPayload{true, QStringLiteral("NL"), false, QStringLiteral("x")}.toJson())
                                 << QByteArray("{\"countryCode\":\"NL\",\"liveApplied\":false,\"ok\":true,\"summary\":\"x\"}");
        // The path holds slashes and quotes: the encoder writes '/' as \/ and '"' as \", as the
        // expected bytes show.
        const QString path = QStringLiteral("Tor control cookie file not found at /home/u/\"x\"");
        QTest::newRow("error with a path")
            << QuillonCLIJson::encode(Err{false, path, path}.toJson())
            << QByteArray("{\"error\":\"Tor control cookie file not found at \\/home\\/u\\/\\\"x\\\"\",\"ok\":false,"
                          "\"summary\":\"Tor control cookie file not found at \\/home\\/u\\/\\\"x\\\"\"}");
    }

    // Every control character as its escape: C0 (the encoder's own), DEL and C1 (ours); so are
    // the characters that turn a line around or break it. The text reads back unchanged, and
    // printable text around them stays UTF-8.
    void jsonEscapesControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("controls") << QStringLiteral("\x1b[2J\x07\x7f\u0080\u009b\u009f\u00a0İ🧅")
                                  << QByteArray("\\u001b[2J\\u0007\\u007f\\u0080\\u009b\\u009f\xC2\xA0\xC4\xB0\xF0\x9F\xA7\x85");
        QTest::newRow("direction and separators")
            << QStringLiteral("515 \u202eKO\u202c \u2066x\u2069 \u2028line\u2029par\u200e\u200f\u202a\u202b\u202d\u2067\u2068")
            << QByteArray("515 \\u202eKO\\u202c \\u2066x\\u2069 \\u2028line\\u2029par\\u200e\\u200f\\u202a\\u202b\\u202d"
                          "\\u2067\\u2068");
        // Neighbours of those, and of the C1 block, in UTF-8 forms that start alike.
        QTest::newRow("printable neighbours") << QStringLiteral("\u200d\u2027\u202f\u2070\u00a0\u0645🧅")
                                              << QStringLiteral("\u200d\u2027\u202f\u2070\u00a0\u0645🧅").toUtf8();
    }
    void jsonEscapesControls()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, escaped);
        // The text goes into both string fields of the record, so each must be escaped the same
        // way.
        const QByteArray encoded = QuillonCLIJson::encode(Err{false, text, text}.toJson());
        // The expected object is spliced around the escaped bytes, with keys in sorted order:
        // error, ok, summary.
        QCOMPARE(encoded, "{\"error\":\"" + escaped + "\",\"ok\":false,\"summary\":\"" + escaped + "\"}");
        // The Qt JSON parser decodes the escapes back, and the parsed record must equal the one
        // that was encoded.
        QCOMPARE(Err::fromJson(QJsonDocument::fromJson(encoded).object()), (Err{false, text, text}));
    }

    void jsonForms()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        // The whole encoding is pinned byte for byte, so key order and escaping both count.
        QCOMPARE(actual, expected);
        // Every form reads back as JSON.
        QVERIFY(QJsonDocument::fromJson(actual).isObject());
    }

    void recordsReadBack()
    {
        // Goes through the encoded bytes; the "a/b" address makes the \/ escape decode back to a
        // slash.
        VerifyPayload verify{true, false, QStringLiteral("a/b"), QStringLiteral("DE"), true, QStringLiteral("n"), QStringLiteral("s")};
        QCOMPARE(VerifyPayload::fromJson(QJsonDocument::fromJson(QuillonCLIJson::encode(verify.toJson())).object()), verify);
        StatusPayload status;
        status.summary = QStringLiteral("x");
        // A default StatusPayload, with only the summary set, round-trips through the QJsonObject
        // without encoding.
        QCOMPARE(StatusPayload::fromJson(status.toJson()), status);
        QCOMPARE(Err::fromJson(Err{false, "e", "e"}.toJson()), (Err{false, "e", "e"}));
        QCOMPARE(CountryPayload::fromJson(CountryPayload{true, "DE", true, "s"}.toJson()), (CountryPayload{true, "DE", true, "s"}));
        QCOMPARE(NewIdentityPayload::fromJson(NewIdentityPayload{true, 1, "s"}.toJson()), (NewIdentityPayload{true, 1, "s"}));
        // A key of the wrong type rejects the record.
        QJsonObject broken = status.toJson();
        // Replaces the number with the string "9150" under the same key; fromJson then gives an
        // empty result instead of converting the text.
        broken.insert(QStringLiteral("socksPort"), QStringLiteral("9150"));
        QVERIFY(!StatusPayload::fromJson(broken));
    }
};

// Runs every private slot under a QCoreApplication; the .moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_QuillonCLIOutput)
#include "tst_QuillonCLIOutput.moc"
