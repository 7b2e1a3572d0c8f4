/*
 * Data-driven QTest cases for the torrc generator. They cover port checks, exit country code
 * checks and normalisation, bridge line cleaning, path quoting, the localised error texts and the
 * full generated torrc, including which failure generateTorrc reports first. Each table-driven
 * slot pairs a _data method that builds rows with a slot that fetches them. errorOf turns a thrown
 * TorConfigValidationError into an optional, so expected failures compare as plain values. The
 * last test writes each generated file to disk and runs the tor binary with --verify-config, and
 * it is skipped when TorEngineTestDaemon finds no tor executable.
 */
#include "QuillonCore/Engine/TorConfigGenerator.h"
#include "TorEngineTestDaemon.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace TorConfigGenerator;

namespace {

// Builds default settings with only the four ports replaced, so each row varies nothing but the
// port values under test.
TorSettings ports(qint64 socks, qint64 control, qint64 http, qint64 dns)
{
    TorSettings s;
    s.socksPort = socks;
    s.controlPort = control;
    s.httpBridgePort = http;
    s.dnsPort = dns;
    return s;
}

// Runs f and returns the TorConfigValidationError it throws, or nullopt when f returns normally.
// Any other exception type passes straight through and fails the test.
template<typename F>
std::optional<TorConfigValidationError> errorOf(F &&f)
{
    try {
        f();
    } catch (const TorConfigValidationError &e) {
        return e;
    }
    return std::nullopt;
}

// An obfs4 bridge line in full form, used wherever a line must both pass sanitizeBridgeLine and be
// accepted by tor in the verify-config test.
const QString kObfs4Line = QStringLiteral(
    "obfs4 192.0.2.1:443 2B280B23E1107BB62ABFC40DDCC8824814F80A72 "
    "cert=ssH+9rP8dG2NLDN2XuFw63hIO/9MNNinLmxQDpVa+7kTOa9/m+tGWT1SmSYpQ9uTBGa6Hw iat-mode=0");

} // namespace

class TestTorConfigGenerator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portChecks_data()
    {
        QTest::addColumn<TorSettings>("settings");
        QTest::addColumn<std::optional<TorConfigValidationError>>("expected");
        using E = TorConfigValidationError;
        // 1024 and 65535 are the edges of the accepted range, so this row expects no error.
        QTest::newRow("bounds pass") << ports(1024, 65535, 2000, 3000) << std::optional<E>();
        QTest::newRow("1023") << ports(9150, 1023, 8118, 9153) << std::optional(E::invalidPort("Control", 1023));
        // SOCKS 80 and DNS 70000 are both out of range, but only the SOCKS error is reported: the
        // check stops at the first bad port, and SOCKS is looked at before DNS.
        QTest::newRow("first bad port wins") << ports(80, 9151, 8118, 70000) << std::optional(E::invalidPort("SOCKS", 80));
        QTest::newRow("http bridge checked") << ports(9150, 9151, 65536, 9153)
                                             << std::optional(E::invalidPort("HTTP Bridge", 65536));
        // The values 9151, 9150, 9151 and 9150 repeat two ports. The error lists each repeated
        // port once and in ascending order, 9150 then 9151.
        QTest::newRow("duplicates sorted") << ports(9151, 9150, 9151, 9150)
                                           << std::optional(E::duplicatePorts({9150, 9151}));
        // Four equal ports still give a single entry, so repeats are reported per value rather
        // than per pair.
        QTest::newRow("four equal") << ports(9000, 9000, 9000, 9000) << std::optional(E::duplicatePorts({9000}));
    }

    void portChecks()
    {
        QFETCH(TorSettings, settings);
        QFETCH(std::optional<TorConfigValidationError>, expected);
        // Wrapping validatePorts in the lambda lets a passing row compare nullopt with an empty
        // expectation.
        QCOMPARE(errorOf([&] { validatePorts(settings); }), expected);
    }

    void exitCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("normalized"); // empty: normalisation throws
        QTest::newRow("AUTO") << "AUTO" << true << "AUTO";
        QTest::newRow("DE") << "DE" << true << "DE";
        // isValidExitCountryCode accepts only the exact stored form, while
        // normalizedExitCountryCode trims and upper-cases first. That is why padded and lower-case
        // codes are invalid and yet still normalise to DE or AUTO.
        QTest::newRow("padded") << " DE" << false << "DE";
        QTest::newRow("lower") << "de" << false << "DE";
        QTest::newRow("padded lower") << " de " << false << "DE";
        QTest::newRow("auto lower") << "auto" << false << "AUTO";
        // Rows with an empty normalized value must make normalisation throw
        // invalidExitCountryCode, and the error must carry the input as given.
        QTest::newRow("one letter") << "D" << false << "";
        QTest::newRow("three letters") << "DEU" << false << "";
        // A non-ASCII letter is refused, even though the code has two letters.
        QTest::newRow("umlaut") << "ÄB" << false << "";
        QTest::newRow("digit") << "D1" << false << "";
        QTest::newRow("line feed inside") << "D\nE" << false << "";
    }

    void exitCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QFETCH(QString, normalized);
        QCOMPARE(isValidExitCountryCode(code), valid);
        // If the QCOMPARE inside the lambda fails, it records the failure and returns from the
        // lambda without throwing, so error stays empty.
        const auto error = errorOf([&] { QCOMPARE(normalizedExitCountryCode(code), normalized); });
        // An empty expectation marks rejection; in those rows the throw happens before the
        // comparison inside the lambda can run.
        if (normalized.isEmpty())
            QCOMPARE(error, std::optional(TorConfigValidationError::invalidExitCountryCode(code)));
        else
            QVERIFY(!error);
    }

    void bridgeLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // empty: rejected
        // A leading Bridge keyword is dropped, runs of spaces collapse to one space, and both ends
        // are trimmed.
        QTest::newRow("normalised") << "  Bridge   obfs4  192.0.2.1:443   ABCD  " << "obfs4 192.0.2.1:443 ABCD";
        // The keyword is matched in any letter case, and only the keyword is removed.
        QTest::newRow("keyword any case") << "bRiDgE 192.0.2.1:443 ABCD" << "192.0.2.1:443 ABCD";
        // A line without the keyword passes through unchanged.
        QTest::newRow("no keyword") << "snowflake 192.0.2.3:80 FP" << "snowflake 192.0.2.3:80 FP";
        // 4 + 1020 = 1024 characters is the longest line accepted; 4 + 1021 = 1025 is rejected.
        QTest::newRow("1024 characters") << "a:1 " + QString(1020, 'x') << "a:1 " + QString(1020, 'x');
        QTest::newRow("1025 characters") << "a:1 " + QString(1021, 'x') << "";
        // Tab, line feed and DEL are refused rather than normalised. The line-feed row shows that
        // a second directive placed after the break rejects the whole line.
        QTest::newRow("tab") << "obfs4\t192.0.2.1:443 A" << "";
        QTest::newRow("line feed") << "obfs4 192.0.2.1:443 A\nUseBridges 0" << "";
        QTest::newRow("delete") << QString("obfs4 192.0.2.1:443 A") + QChar(0x7F) << "";
        // Semicolon, backslash, double quote and backtick are each refused wherever they appear in
        // the line.
        QTest::newRow("semicolon") << "a;b 192.0.2.1:443" << "";
        QTest::newRow("backslash") << "obfs4 192.0.2.1:443 a\\b" << "";
        QTest::newRow("quote") << "obfs4 192.0.2.1:443 \"a\"" << "";
        QTest::newRow("backtick") << "obfs4 192.0.2.1:443 `a`" << "";
        // A line with no colon, or a single piece even when that piece has a colon, is refused.
        QTest::newRow("no colon") << "obfs4 nocolon" << "";
        QTest::newRow("one piece") << "192.0.2.1:443" << "";
        // Blank input, and the keyword followed by nothing but spaces, are rejected instead of
        // yielding an empty line.
        QTest::newRow("spaces only") << "    " << "";
        QTest::newRow("keyword and spaces") << "Bridge    " << "";
    }

    void bridgeLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const auto error = errorOf([&] { QCOMPARE(sanitizeBridgeLine(line), expected); });
        if (expected.isEmpty())
            QCOMPARE(error, std::optional(TorConfigValidationError::invalidBridgeLine(line)));
        else
            QVERIFY(!error);
    }

    void messages()
    {
        const QString longLine = QString(100, 'q');
        const auto e = TorConfigValidationError::invalidBridgeLine(longLine);
        // The description shortens the quoted bridge line: 100 q characters appear as 48.
        QCOMPARE(e.description(TaviLanguage::en),
                 "Rejected unsafe or malformed bridge line: '" + QString(48, 'q') + "'.");
        QCOMPARE(TorConfigValidationError::duplicatePorts({9150, 9151}).description(TaviLanguage::en),
                 QString("Conflicting ports detected (9150, 9151). SOCKS, Control, HTTP Bridge, and DNS ports must be unique."));
        // The tr texts are Turkish. The invalidPort text names the port kind, the port value and
        // the 1024 to 65535 range.
        QCOMPARE(TorConfigValidationError::invalidPort("DNS", 80).description(TaviLanguage::tr),
                 QString("Geçersiz DNS portu '80'. 1024 ile 65535 arasında bir port seçin."));
        QCOMPARE(TorConfigValidationError::missingBridgeLines(TorBridgeMode::obfs4).description(TaviLanguage::tr),
                 QString("'obfs4' köprü modu en az bir geçerli köprü satırı gerektirir."));
        // what() gives the English text as UTF-8 bytes, with the code quoted exactly as given,
        // lower case kept.
        QCOMPARE(QString::fromUtf8(TorConfigValidationError::invalidExitCountryCode("deu").what()),
                 QString("Invalid exit country code 'deu'. Use 'AUTO' or a 2-letter ISO-3166 alpha-2 code (e.g., DE, NL, CH)."));
    }

    void pathEscaping_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // A path with no space, tab, #, quote or backslash is written bare. Any of those
        // characters wraps the whole path in double quotes.
        QTest::newRow("plain") << "/home/a/data" << "/home/a/data";
        QTest::newRow("space") << "/home/a b/data" << "\"/home/a b/data\"";
        QTest::newRow("tab") << "/home/a\tb" << "\"/home/a\tb\"";
        QTest::newRow("hash") << "/home/a#b" << "\"/home/a#b\"";
        // Inside the quotes, a double quote and a backslash are each preceded by a backslash.
        QTest::newRow("quote") << "/home/a\"b" << "\"/home/a\\\"b\"";
        QTest::newRow("backslash") << "/home/a\\b" << "\"/home/a\\\\b\"";
    }

    void pathEscaping()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(escapeTorrcPath(path), expected);
    }

    void defaultTorrc()
    {
        // Default settings give ports 9150, 9151 and 9153 and no exit or bridge lines. The result
        // is exactly twelve lines ending in a single newline, and torrcBlocks relies on that fixed
        // count of twelve.
        const QString text = generateTorrc(TorSettings(), "/var/q/data", "/var/q/control_auth_cookie");
        QCOMPARE(text, QString::fromUtf8("# Generated by Quillon — Brimstead Native Tor Controller\n"
                                         "DataDirectory /var/q/data\n"
                                         "SocksPort 127.0.0.1:9150 IsolateDestAddr IsolateDestPort\n"
                                         "ControlPort 127.0.0.1:9151\n"
                                         "DNSPort 127.0.0.1:9153\n"
                                         "AutomapHostsOnResolve 1\n"
                                         "CookieAuthentication 1\n"
                                         "CookieAuthFile /var/q/control_auth_cookie\n"
                                         "CookieAuthFileGroupReadable 0\n"
                                         "AvoidDiskWrites 1\n"
                                         "SafeLogging 1\n"
                                         "Log notice stdout\n"));
    }

    void torrcBlocks_data()
    {
        QTest::addColumn<TorSettings>("settings");
        QTest::addColumn<std::optional<QString>>("obfs4");
        QTest::addColumn<std::optional<QString>>("snowflake");
        QTest::addColumn<QStringList>("tail"); // lines after the twelve fixed ones

        TorSettings exitNl;
        // The stored code " nl" is written as {NL}. StrictNodes 0 appears because strictExitNodes
        // was left at its default.
        exitNl.exitCountryCode = " nl";
        QTest::newRow("exit nl") << exitNl << std::optional<QString>() << std::optional<QString>()
                                 << QStringList{"ExitNodes {NL}", "StrictNodes 0"};
        TorSettings strict;
        strict.exitCountryCode = "CH";
        strict.strictExitNodes = true;
        QTest::newRow("strict") << strict << std::optional<QString>() << std::optional<QString>()
                                << QStringList{"ExitNodes {CH}", "StrictNodes 1"};
        TorSettings automatic;
        // AUTO, in any case, writes no exit lines even when strictExitNodes is set.
        automatic.exitCountryCode = "auto";
        automatic.strictExitNodes = true;
        QTest::newRow("auto") << automatic << std::optional<QString>() << std::optional<QString>() << QStringList{};

        TorSettings snowflake;
        snowflake.bridgeMode = TorBridgeMode::snowflake;
        // Blank custom lines are dropped. Snowflake mode with no usable line falls back to
        // defaultSnowflakeBridgeLine().
        snowflake.customBridgeLines = {"  ", ""};
        // Snowflake mode writes only the snowflake plugin line; the obfs4 path given in this row
        // is ignored.
        QTest::newRow("snowflake default with plugin")
            << snowflake << std::optional<QString>("/usr/bin/obfs4proxy") << std::optional<QString>("/usr/bin/sf")
            << QStringList{"UseBridges 1", "ClientTransportPlugin snowflake exec /usr/bin/sf",
                           defaultSnowflakeBridgeLine()};
        // An empty snowflake path counts as no plugin, so no ClientTransportPlugin line is
        // written.
        QTest::newRow("snowflake default without plugin")
            << snowflake << std::optional<QString>() << std::optional<QString>("")
            << QStringList{"UseBridges 1", defaultSnowflakeBridgeLine()};

        TorSettings custom;
        custom.bridgeMode = TorBridgeMode::custom;
        // Custom mode keeps each non-blank line and writes it with exactly one Bridge prefix,
        // whether or not the input had one.
        custom.customBridgeLines = {"Bridge " + kObfs4Line, "", "snowflake 192.0.2.3:80 AB"};
        // Both plugin lines write their path literally, quote and backslash included. Paths with a
        // space or # are refused outright rather than quoted, as torrcFailures shows.
        QTest::newRow("custom both plugins")
            << custom << std::optional<QString>("/opt/o\"b\\fs4") << std::optional<QString>("/opt/sf")
            << QStringList{"UseBridges 1", "ClientTransportPlugin obfs4 exec /opt/o\"b\\fs4",
                           "ClientTransportPlugin snowflake exec /opt/sf", "Bridge " + kObfs4Line,
                           "Bridge snowflake 192.0.2.3:80 AB"};

        TorSettings disabled;
        // With bridgeMode at its default, the lines and plugin path write nothing, and the path
        // containing a space is not refused here either.
        disabled.customBridgeLines = {kObfs4Line};
        QTest::newRow("disabled ignores lines and plugins")
            << disabled << std::optional<QString>("/a b/obfs4") << std::optional<QString>() << QStringList{};
    }

    void torrcBlocks()
    {
        QFETCH(TorSettings, settings);
        QFETCH(std::optional<QString>, obfs4);
        QFETCH(std::optional<QString>, snowflake);
        QFETCH(QStringList, tail);
        const QString text = generateTorrc(settings, "/d", "/c", obfs4, snowflake);
        QVERIFY(!text.endsWith("\n\n"));
        QVERIFY(!text.contains('\r'));
        QCOMPARE(text.split('\n').mid(12, tail.size()), tail);
        QCOMPARE(text.count('\n'), 12 + tail.size());
    }

    void torrcFailures_data()
    {
        QTest::addColumn<TorSettings>("settings");
        QTest::addColumn<QString>("dataDirectory");
        QTest::addColumn<std::optional<QString>>("obfs4");
        QTest::addColumn<TorConfigValidationError>("expected");
        using E = TorConfigValidationError;

        // This row combines bad ports with a bad exit code. Ports are validated first, so only the
        // SOCKS error surfaces.
        TorSettings badEverything = ports(80, 9151, 8118, 9153);
        badEverything.exitCountryCode = "xyz";
        QTest::newRow("ports first") << badEverything << "/d" << std::optional<QString>()
                                     << E::invalidPort("SOCKS", 80);
        TorSettings badCode;
        // The error carries the code as stored, " xyz" with its space, and it is raised before the
        // bad bridge line is examined.
        badCode.exitCountryCode = " xyz";
        badCode.customBridgeLines = {"a;b:c"};
        QTest::newRow("exit code as stored") << badCode << "/d" << std::optional<QString>()
                                             << E::invalidExitCountryCode(" xyz");
        TorSettings badLine;
        // Custom lines are sanitised even while bridges are off. Blank lines are skipped, and the
        // first bad line is reported, not the second.
        badLine.customBridgeLines = {"  ", "a;b:c", "also;bad"};
        QTest::newRow("bad line while disabled") << badLine << "/d" << std::optional<QString>()
                                                 << E::invalidBridgeLine("a;b:c");
        TorSettings obfs4;
        // obfs4 mode with no lines fails with missingBridgeLines, whereas snowflake mode falls
        // back to a default line.
        obfs4.bridgeMode = TorBridgeMode::obfs4;
        QTest::newRow("obfs4 needs lines") << obfs4 << "/d" << std::optional<QString>()
                                           << E::missingBridgeLines(TorBridgeMode::obfs4);
        TorSettings custom;
        custom.bridgeMode = TorBridgeMode::custom;
        // A line made only of spaces counts as missing, not as a malformed line.
        custom.customBridgeLines = {" "};
        QTest::newRow("custom needs lines") << custom << "/d" << std::optional<QString>()
                                            << E::missingBridgeLines(TorBridgeMode::custom);
        // A line feed in the data directory is refused as invalidPath rather than quoted, because
        // the text after it would form a second torrc line.
        QTest::newRow("control character in a path") << TorSettings() << "/d\nControlPort 0.0.0.0:1"
                                                     << std::optional<QString>()
                                                     << E::invalidPath("/d\nControlPort 0.0.0.0:1");
        TorSettings withLines = obfs4;
        withLines.customBridgeLines = {kObfs4Line};
        // An obfs4 path with a space or # is refused as unsupportedTransportPath instead of being
        // quoted.
        QTest::newRow("transport path with a space") << withLines << "/d" << std::optional<QString>("/a b/obfs4")
                                                     << E::unsupportedTransportPath("/a b/obfs4");
        QTest::newRow("transport path with a hash") << withLines << "/d" << std::optional<QString>("/a#b/obfs4")
                                                    << E::unsupportedTransportPath("/a#b/obfs4");
    }

    void torrcFailures()
    {
        QFETCH(TorSettings, settings);
        QFETCH(QString, dataDirectory);
        QFETCH(std::optional<QString>, obfs4);
        QFETCH(TorConfigValidationError, expected);
        // The snowflake path is nullopt here, so only the obfs4 path can raise a transport error.
        QCOMPARE(errorOf([&] { generateTorrc(settings, dataDirectory, "/c", obfs4, std::nullopt); }),
                 std::optional(expected));
    }

    // tor itself accepts every torrc we generate, in every bridge mode and with
    // paths that need quoting.
    void torAcceptsGeneratedFiles_data()
    {
        QTest::addColumn<TorSettings>("settings");
        TorSettings plain;
        QTest::newRow("disabled") << plain;
        TorSettings exit = plain;
        exit.exitCountryCode = "de";
        exit.strictExitNodes = true;
        QTest::newRow("exit country") << exit;
        TorSettings obfs4 = plain;
        obfs4.bridgeMode = TorBridgeMode::obfs4;
        // The same obfs4 line is given bare and with the Bridge keyword, and both forms must come
        // out as lines tor accepts.
        obfs4.customBridgeLines = {kObfs4Line, "Bridge " + kObfs4Line};
        QTest::newRow("obfs4") << obfs4;
        TorSettings snowflake = plain;
        snowflake.bridgeMode = TorBridgeMode::snowflake;
        QTest::newRow("snowflake default") << snowflake;
        TorSettings custom = obfs4;
        custom.bridgeMode = TorBridgeMode::custom;
        // Custom mode appends a snowflake line to the two obfs4 lines, so transports are mixed in
        // one file.
        custom.customBridgeLines << "snowflake 192.0.2.3:80 2B280B23E1107BB62ABFC40DDCC8824814F80A72";
        QTest::newRow("custom") << custom;
    }

    void torAcceptsGeneratedFiles()
    {
        QFETCH(TorSettings, settings);
        const QString tor = TorEngineTestDaemon::torExecutable();
        // An empty result means no tor binary was found; the test is skipped in that case rather
        // than failed.
        if (tor.isEmpty())
            QSKIP("tor is not installed");
        QTemporaryDir dir;
        // The runtime path holds a space, #, quote and backslash, so DataDirectory and
        // CookieAuthFile take the quoted form that tor itself must parse.
        const QString runtime = dir.path() + "/run time #1 \"q\" \\x";
        QVERIFY(QDir().mkpath(runtime + "/data"));
        QFile::setPermissions(runtime + "/data", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A transport path with a quote and a backslash is written literally.
        const QString transport = dir.path() + "/bin\"x\\/transport";
        // The same transport path is given for obfs4 and snowflake. It is written only in the
        // bridge modes that use it.
        const QString text = generateTorrc(settings, runtime + "/data", runtime + "/control_auth_cookie", transport,
                                           transport);
        const QString torrc = dir.path() + "/torrc";
        QFile file(torrc);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // DisableNetwork 1 is appended so that tor stays offline while checking the file.
        file.write(text.toUtf8() + "DisableNetwork 1\n");
        file.close();

        QProcess process;
        // --verify-config parses the file and exits. --defaults-torrc points at a file that is
        // never created, so no system defaults file adds to or overrides the generated options.
        process.start(tor, {"--verify-config", "-f", torrc, "--defaults-torrc", dir.path() + "/none"});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        // The combined stdout and stderr is shown when either check fails.
        QVERIFY2(process.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("Configuration was valid"), output.constData());
    }
};

QTEST_GUILESS_MAIN(TestTorConfigGenerator)
#include "tst_TorConfigGenerator.moc"
