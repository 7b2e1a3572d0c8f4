/*
 * Tests the pure parts of the SOCKS proxy guard: the parsers of the proxy tool's text output
 * (SOCKS status, service list, device order, bypass list and mode), the JSON marker that
 * TorProxyGuardSnapshot encodes and decodes, the server check of TorServiceProxyBackup, the error
 * texts and the /proc stat parsing of TorProcessStartTime. Marker cases start from one complete
 * marker, snapshotJson with backupJson as its only service. Each row changes one value by path
 * through patched, so it shows whether that single change alone makes the marker unreadable. Each
 * _data function feeds rows to the test of the same name without the suffix, and QTest runs that
 * test once per row.
 */
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "QuillonCore/Platform/TorProcessStartTime.h"
#include "QuillonCore/Services/TorProxyGuardSnapshot.h"
#include "QuillonCore/Services/SystemSOCKSProxyError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using OptString = std::optional<QString>;
// QTest data columns and QFETCH need a registered metatype, so std::optional<QString> is declared
// here before any row can hold an expected service that may be absent.
Q_DECLARE_METATYPE(OptString)

namespace {

// One per-service backup with every field filled, FTP included, so a row that removes or replaces
// a single field tests that field alone.
QJsonObject backupJson()
{
    return QJsonObject{
        {"serviceName", "Wi-Fi"},       {"socksEnabled", false},       {"socksServer", "socks.corp"},
        {"socksPort", 1080},            {"webEnabled", true},          {"webServer", "proxy.corp"},
        {"webPort", 3128},              {"secureWebEnabled", true},    {"secureWebServer", "10.0.0.8"},
        {"secureWebPort", 3129},        {"bypassDomains", QJsonArray{"*.corp", "localhost"}},
        {"proxyMode", "manual"},        {"ftpEnabled", false},         {"ftpServer", "ftp.corp"},
        {"ftpPort", 2121},
    };
}

// A complete marker whose appliedAt is in whole seconds with a trailing Z, the form that encode
// writes and decode accepts.
QJsonObject snapshotJson()
{
    return QJsonObject{
        {"serviceName", "Wi-Fi"}, {"wasEnabled", false}, {"previousServer", "socks.corp"}, {"previousPort", 1080},
        {"appliedPort", 9050},    {"appliedHTTPPort", 8118}, {"services", QJsonArray{backupJson()}},
        {"ownerPID", 4242},       {"appliedAt", "2025-01-31T12:00:00Z"}, {"ownerStartTime", 123456},
    };
}

// Replaces (or, for an undefined value, removes) the value at a path such as "services/0/socksPort".
QJsonValue patched(const QJsonValue &node, QStringList path, const QJsonValue &value)
{
    // path is taken by value, so consuming its head here leaves the caller's list alone; for
    // "services/0/socksPort" the object branch takes "services", the array branch takes "0", and
    // the last object branch sets "socksPort".
    const QString head = path.takeFirst();
    if (node.isArray()) {
        QJsonArray a = node.toArray();
        // The segment is read as an array index; an existing entry is replaced there, never
        // removed, even for an undefined value.
        const int i = head.toInt();
        a[i] = path.isEmpty() ? value : patched(a.at(i), path, value);
        return a;
    }
    QJsonObject o = node.toObject();
    if (path.isEmpty()) {
        // An undefined value is the marker for removing a key, since null is a real JSON value
        // that a row may want to store.
        if (value.isUndefined())
            o.remove(head);
        else
            o.insert(head, value);
    } else {
        // A missing key reads as undefined, and its toObject() is an empty object, so a path
        // through a missing key creates the nested object.
        o.insert(head, patched(o.value(head), path, value));
    }
    return o;
}

} // namespace

class tst_SystemSOCKSProxyGuardParsers : public QObject
{
    Q_OBJECT

private slots:
    void proxyStatus_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        // Lines are split into key and value at the colon, and Yes, on and 1 count as enabled;
        // keys absent from the text keep false, an empty server and port 0, as the later rows
        // show.
        QTest::newRow("tool output") << "Enabled: Yes\nServer: 127.0.0.1\nPort: 9150\nAuthenticated Proxy Enabled: 0\n" << true << "127.0.0.1" << 9150;
        QTest::newRow("on") << "Enabled: on" << true << "" << 0;
        QTest::newRow("capital key, 1") << "ENABLED: 1" << true << "" << 0;
        QTest::newRow("No") << "Enabled: No\nServer: \nPort: 0\n" << false << "" << 0;
        // A port that is not a number leaves 0 while the other lines still count.
        QTest::newRow("port abc") << "Enabled: Yes\nPort: abc" << true << "" << 0;
        QTest::newRow("port without value") << "Port:" << false << "" << 0;
        // A leading plus sign is accepted, giving 8080.
        QTest::newRow("signed port") << "Port: +8080" << false << "" << 8080;
        // The server value is trimmed of its surrounding spaces, but its case is kept.
        QTest::newRow("server case kept") << "Server:  Proxy.Corp " << false << "Proxy.Corp" << 0;
        // Each line overwrites the earlier one, so Port ends at 2 and Enabled at No.
        QTest::newRow("later line wins") << "Port: 1\nPort: 2\nEnabled: Yes\nEnabled: No" << false << "" << 2;
        // Carriage returns are dropped, so Windows-style line ends give the same result as plain
        // ones.
        QTest::newRow("carriage returns") << "Enabled: Yes\r\nPort: 9050\r\n" << true << "" << 9050;
        QTest::newRow("empty") << "" << false << "" << 0;
    }
    void proxyStatus()
    {
        QFETCH(QString, output);
        QFETCH(bool, enabled);
        QFETCH(QString, server);
        QFETCH(int, port);
        // The whole status struct is compared, so enabled, server and port must all match.
        QCOMPARE(SystemSOCKSProxyGuard::parseNetworkSetupSOCKSStatus(output), (SystemSOCKSProxyStatus{enabled, server, port}));
    }

    void primaryService_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<OptString>("expected");
        // The tool's header line comes first and must never be taken as a service name.
        const QString header = "An asterisk (*) denotes that a network service is disabled.\n";
        // A name marked with the asterisk is disabled and skipped, so the enabled Ethernet wins.
        QTest::newRow("disabled Wi-Fi") << header + "*Wi-Fi\nEthernet\n" << OptString("Ethernet");
        QTest::newRow("lower-case wi-fi") << header + "Bluetooth PAN\nwi-fi\n" << OptString("wi-fi");
        // Wi-Fi is preferred over an earlier Ethernet; with no preferred service any enabled one
        // is taken, and the name is returned as written, as in lower-case wi-fi.
        QTest::newRow("preference over order") << header + "Ethernet\nWi-Fi\n" << OptString("Wi-Fi");
        QTest::newRow("only a bridge") << header + "Thunderbolt Bridge\n" << OptString("Thunderbolt Bridge");
        QTest::newRow("our helper") << header + "GNOME Proxy\n" << OptString("GNOME Proxy");
        // With no service lines at all there is no result.
        QTest::newRow("header only") << header << OptString();
    }
    void primaryService()
    {
        QFETCH(QString, output);
        QFETCH(OptString, expected);
        QCOMPARE(SystemSOCKSProxyGuard::selectPrimaryNetworkService(output), expected);
    }

    void deviceToService_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("output");
        QTest::addColumn<OptString>("expected");
        // Each service line "(n) Name" is followed by its hardware port line, which names the
        // device the service belongs to.
        const QString order = "An asterisk (*) denotes that a network service is disabled.\n"
                              "(1) Ethernet\n(Hardware Port: Ethernet, Device: en10)\n\n"
                              "(2) Wi-Fi\n(Hardware Port: Wi-Fi, Device: en0)\n\n";
        // The device is trimmed first, so " en0 " finds Wi-Fi.
        QTest::newRow("match") << " en0 " << order << OptString("Wi-Fi");
        // Device names are matched whole, so en1 does not match inside en10.
        QTest::newRow("shorter name does not match a longer one") << "en1" << order << OptString();
        // The device name may end at a comma as well as at the closing parenthesis.
        QTest::newRow("device followed by a comma") << "en10" << "(1) USB\n(Hardware Port: USB, Device: en10, x)\n" << OptString("USB");
        QTest::newRow("service line without a name") << "en0" << "(1)\n(Hardware Port: Wi-Fi, Device: en0)\n" << OptString();
        // A disabled service gives no result, even when its device matches.
        QTest::newRow("disabled service") << "en0" << "(1) *Wi-Fi\n(Hardware Port: Wi-Fi, Device: en0)\n" << OptString();
        QTest::newRow("our helper") << "eth0" << "(1) GNOME Proxy\n(Hardware Port: GNOME Proxy, Device: eth0)\n" << OptString("GNOME Proxy");
        // A device that is blank after trimming matches nothing.
        QTest::newRow("empty device") << "  " << order << OptString();
    }
    void deviceToService()
    {
        QFETCH(QString, device);
        QFETCH(QString, output);
        QFETCH(OptString, expected);
        QCOMPARE(SystemSOCKSProxyGuard::mapDeviceToNetworkService(device, output), expected);
    }

    void bypassAndMode()
    {
        QCOMPARE(SystemSOCKSProxyGuard::parseBypassDomains("*.corp\nlocalhost\n"), QStringList({"*.corp", "localhost"}));
        // The tool's sentence for an empty list yields an empty list, not one entry.
        QCOMPARE(SystemSOCKSProxyGuard::parseBypassDomains("There aren't any bypass domains set on GNOME Proxy.\n"), QStringList());
        QCOMPARE(SystemSOCKSProxyGuard::parseProxyMode("Mode: auto\n"), OptString("auto"));
        // Only known mode names are accepted; sometimes, like empty text, gives no mode.
        QCOMPARE(SystemSOCKSProxyGuard::parseProxyMode("Mode: sometimes\n"), OptString());
        QCOMPARE(SystemSOCKSProxyGuard::parseProxyMode(""), OptString());
    }

    void markerIsSortedWithWholeSecondDates()
    {
        const auto snapshot = TorProxyGuardSnapshot::decode(QJsonDocument(snapshotJson()).toJson());
        QVERIFY(snapshot);
        TorProxyGuardSnapshot s = *snapshot;
        // The 750 milliseconds show that encode drops fractions rather than rounding: the text
        // holds 12:00:00Z, and decoding it gives back the original snapshot, whose time is
        // 12:00:00.
        s.appliedAt = QDateTime(QDate(2025, 1, 31), QTime(12, 0, 0, 750), Qt::UTC);
        const QByteArray text = s.encode();
        QVERIFY(text.contains("\"appliedAt\": \"2025-01-31T12:00:00Z\""));
        QVERIFY(text.contains("\n    \"")); // indented
        const QList<QByteArray> keys{"appliedAt", "appliedHTTPPort", "appliedPort", "ownerPID", "ownerStartTime",
                                     "previousPort", "previousServer", "serviceName", "services", "wasEnabled"};
        // Each key must come before the next in the text, so the top-level keys are written in
        // sorted order.
        for (int i = 1; i < keys.size(); ++i)
            QVERIFY2(text.indexOf("\"" + keys[i - 1] + "\":") < text.indexOf("\"" + keys[i] + "\":"), keys[i].constData());
        // Keys inside a service backup are sorted as well.
        QVERIFY(text.indexOf("\"bypassDomains\"") < text.indexOf("\"proxyMode\""));
        QVERIFY(text.indexOf("\"proxyMode\"") < text.indexOf("\"secureWebEnabled\""));
        QCOMPARE(TorProxyGuardSnapshot::decode(text), std::optional<TorProxyGuardSnapshot>(*snapshot));
    }

    void markerDecoding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("readable");
        // An undefined value makes patched remove the key.
        const QJsonValue removed = QJsonValue(QJsonValue::Undefined);
        // Writing wasEnabled's own value leaves the marker complete, the readable baseline.
        QTest::newRow("complete") << "wasEnabled" << QJsonValue(false) << true;
        QTest::newRow("without HTTP port") << "appliedHTTPPort" << removed << true;
        QTest::newRow("without services") << "services" << removed << true;
        QTest::newRow("services empty") << "services" << QJsonValue(QJsonArray()) << true;
        QTest::newRow("without start time") << "ownerStartTime" << removed << true;
        QTest::newRow("backup without bypass list") << "services/0/bypassDomains" << removed << true;
        QTest::newRow("backup without mode") << "services/0/proxyMode" << removed << true;
        QTest::newRow("IPv6 server") << "services/0/webServer" << QJsonValue("::1") << true;
        QTest::newRow("fractional seconds") << "appliedAt" << QJsonValue("2025-01-31T12:00:00.5Z") << false;
        // ownerPID is required and must be an integer number; 4294967296 is 2 to the 32nd, one
        // past the 32-bit range.
        QTest::newRow("without ownerPID") << "ownerPID" << removed << false;
        QTest::newRow("ownerPID as text") << "ownerPID" << QJsonValue("4242") << false;
        QTest::newRow("ownerPID beyond 32 bits") << "ownerPID" << QJsonValue(4294967296.0) << false;
        QTest::newRow("backup without webPort") << "services/0/webPort" << removed << false;
        QTest::newRow("port as fraction") << "services/0/webPort" << QJsonValue(80.5) << false;
        // Values that start with a dash are refused; as the test below notes, they would reach the
        // tool as arguments.
        QTest::newRow("option as service") << "services/0/serviceName" << QJsonValue("-setwebproxy") << false;
        QTest::newRow("option as server") << "services/0/socksServer" << QJsonValue("--help") << false;
        QTest::newRow("spaced server") << "services/0/webServer" << QJsonValue("proxy corp") << false;
        QTest::newRow("port above 65535") << "services/0/socksPort" << QJsonValue(70000) << false;
        QTest::newRow("negative port") << "services/0/webPort" << QJsonValue(-1) << false;
        QTest::newRow("option in bypass list") << "services/0/bypassDomains" << QJsonValue(QJsonArray{"-x"}) << false;
        QTest::newRow("unknown mode") << "services/0/proxyMode" << QJsonValue("direct") << false;
        QTest::newRow("host name outside ASCII") << "services/0/socksServer" << QJsonValue("proxy.bücher.de") << true;
        // The explicit length keeps the NUL, giving six characters "11", NUL, "x", space and "y",
        // instead of a string cut off at the NUL.
        QTest::newRow("server with NUL") << "services/0/webServer" << QJsonValue(QString::fromUtf16(u"11\0x y", 6)) << false;
        QTest::newRow("server with a leading space") << "previousServer" << QJsonValue(" 127.0.0.1") << false;
        QTest::newRow("IPv6 zone with other text") << "services/0/webServer" << QJsonValue("fe80::1%eth0 x") << false;
        // Bypass entries may be non-ASCII, contain spaces or use angle brackets; the rows around
        // it refuse a leading dash and control characters.
        QTest::newRow("bypass entries outside ASCII or spaced")
            << "services/0/bypassDomains" << QJsonValue(QJsonArray{"*.bücher.de", "intranet host", "<local>"}) << true;
        QTest::newRow("control character in bypass list") << "services/0/bypassDomains" << QJsonValue(QJsonArray{"a\tb"}) << false;
        // When the FTP fields are there, the port is required too; ftpProxyIsOptional shows that
        // removing all three is accepted.
        QTest::newRow("backup without FTP proxy port") << "services/0/ftpPort" << removed << false;
        QTest::newRow("FTP port above 65535") << "services/0/ftpPort" << QJsonValue(65536) << false;
        QTest::newRow("FTP server as option") << "services/0/ftpServer" << QJsonValue("-x") << false;
        QTest::newRow("option as single service") << "serviceName" << QJsonValue("-x") << true; // unused while services exist
    }
    void markerDecoding()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        // The path is split at each slash, so "services/0/webPort" reaches the first backup's
        // field.
        const QJsonValue json = patched(snapshotJson(), path.split('/'), value);
        // Only whether decoding succeeds is checked, not the decoded values.
        QCOMPARE(TorProxyGuardSnapshot::decode(QJsonDocument(json.toObject()).toJson()).has_value(), readable);
    }

    void byteOrderMarkBeforeAnEntryIsRefused()
    {
        // A process drops a leading U+FEFF from its arguments, so the tool would get other text
        // than the one checked. (Written as an escape: Qt's JSON reader skips a raw one.)
        QByteArray text = QJsonDocument(patched(snapshotJson(), {"services", "0", "bypassDomains"},
                                                QJsonArray{"BOM-HERE-localhost"})
                                            .toObject())
                              .toJson();
        // With the placeholder the marker decodes, so the refusal below comes from the byte order
        // mark alone.
        QVERIFY(TorProxyGuardSnapshot::decode(text).has_value());
        // The six characters of the JSON escape replace the placeholder, so the reader itself
        // produces U+FEFF at the start of the entry.
        text.replace("BOM-HERE-", "\\ufeff");
        QVERIFY(!TorProxyGuardSnapshot::decode(text).has_value());
    }

    void ftpProxyIsOptional()
    {
        QJsonObject backup = backupJson();
        // The services array is replaced by a one-element array of the local copy, which the
        // second decode reuses after its FTP keys are removed.
        auto s = TorProxyGuardSnapshot::decode(QJsonDocument(patched(snapshotJson(), {"services"}, QJsonArray{backup}).toObject()).toJson());
        QVERIFY(s && s->services);
        // The three FTP fields together form the optional FTP status of the backup.
        QCOMPARE(s->services->first().ftpProxy, std::optional<SystemSOCKSProxyStatus>(SystemSOCKSProxyStatus{false, "ftp.corp", 2121}));
        for (const char *key : {"ftpEnabled", "ftpServer", "ftpPort"})
            backup.remove(key);
        s = TorProxyGuardSnapshot::decode(QJsonDocument(patched(snapshotJson(), {"services"}, QJsonArray{backup}).toObject()).toJson());
        QVERIFY(s && s->services);
        QCOMPARE(s->services->first().ftpProxy, std::optional<SystemSOCKSProxyStatus>());
        // With no FTP status, encode writes no FTP key at all.
        QVERIFY(!s->encode().contains("ftp"));
    }

    // What may reach the proxy tool as a server argument: exactly an address or a host name.
    void serverCheck_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("valid");
        // An empty server counts as valid.
        QTest::newRow("none") << "" << true;
        QTest::newRow("IPv4") << "127.0.0.1" << true;
        QTest::newRow("host name") << "socks.corp" << true;
        QTest::newRow("trailing dot") << "socks.corp." << true;
        QTest::newRow("outside ASCII") << "proxy.bücher.de" << true;
        QTest::newRow("IPv6") << "::1" << true;
        QTest::newRow("bracketed IPv6") << "[2001:db8::1]" << true;
        // An IPv6 zone is allowed, but the rows below refuse one that has a space or shell text.
        QTest::newRow("IPv6 with interface zone") << "fe80::1%enp3s0" << true;
        QTest::newRow("NUL") << QString::fromUtf16(u"11\0x y", 6) << false;
        QTest::newRow("leading space") << " 127.0.0.1" << false;
        QTest::newRow("trailing space") << "127.0.0.1 " << false;
        QTest::newRow("no-break space") << "proxy\u00A0corp" << false;
        QTest::newRow("line break") << "proxy\ncorp" << false;
        QTest::newRow("C1 control") << "proxy\u0085corp" << false;
        // A lone high surrogate followed by x is not valid UTF-16 text, so it is refused.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << false;
        QTest::newRow("option") << "-x" << false;
        QTest::newRow("IPv6 zone with a space") << "fe80::1%eth0 x" << false;
        QTest::newRow("IPv6 zone with shell text") << "fe80::1%$(id)" << false;
        // Nine groups are too many for IPv6, and the text is not a host name either.
        QTest::newRow("not an IPv6 address") << "1:2:3:4:5:6:7:8:9" << false;
        QTest::newRow("one bracket") << "[::1" << false;
        // A port suffix is refused; the server must be an address or host name alone.
        QTest::newRow("address with port") << "10.0.0.1:3128" << false;
        QTest::newRow("URL") << "http://proxy.corp" << false;
        QTest::newRow("empty label") << "proxy..corp" << false;
        // A label of 64 characters is refused while 63 are accepted in the next row.
        QTest::newRow("label too long") << QString(64, 'a') + ".corp" << false;
        // Four labels of 63 characters with their dots plus "corp" make 260 characters; every
        // label is within 63, so the overall length alone makes it fail.
        QTest::newRow("name too long") << (QString(63, 'a') + '.').repeated(4) + "corp" << false;
    }
    void serverCheck()
    {
        QFETCH(QString, server);
        QFETCH(bool, valid);
        QCOMPARE(TorServiceProxyBackup::isValidServer(server), valid);
    }

    void errorTexts()
    {
        // The detail text is appended after a colon to the translated opening in both languages.
        const auto failed = SystemSOCKSProxyError::commandFailed("quillon-netconf: gsettings failed");
        QCOMPARE(failed.description(TaviLanguage::en), QStringLiteral("System proxy settings failed: quillon-netconf: gsettings failed"));
        QCOMPARE(failed.description(TaviLanguage::tr),
                 QStringLiteral("Sistem proxy ayarları işlemi başarısız oldu: quillon-netconf: gsettings failed"));
        const auto none = SystemSOCKSProxyError::noActiveNetworkService();
        QCOMPARE(none.description(TaviLanguage::en), QStringLiteral("No active system proxy service (GNOME proxy settings) was detected."));
        QCOMPARE(none.description(TaviLanguage::tr), QStringLiteral("Aktif bir sistem proxy servisi (GNOME proxy ayarları) bulunamadı."));
    }

    // A marker without a services list is decoded from its top-level fields alone.
    void olderMarkerFallsBackToItsSingleService()
    {
        QJsonObject o = snapshotJson();
        o.remove("services");
        // wasEnabled true shows that it becomes socksEnabled of the one backup, with
        // previousServer and previousPort as its SOCKS server and port.
        o.insert("wasEnabled", true);
        auto s = TorProxyGuardSnapshot::decode(QJsonDocument(o).toJson());
        QVERIFY(s);
        TorServiceProxyBackup expected;
        expected.serviceName = "Wi-Fi";
        expected.socksEnabled = true;
        expected.socksServer = "socks.corp";
        expected.socksPort = 1080;
        QCOMPARE(s->effectiveBackups(), QList<TorServiceProxyBackup>{expected});

        // Without a services list the top-level serviceName is used, so a leading dash now makes
        // the marker unreadable, unlike the "option as single service" row.
        o.insert("serviceName", "-x"); // would become an argument now
        QVERIFY(!TorProxyGuardSnapshot::decode(QJsonDocument(o).toJson()));
        // Text that is not JSON decodes to nothing.
        QVERIFY(!TorProxyGuardSnapshot::decode("{not json"));
    }

    void processStartTime_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("expected"); // -1: nothing
        // After the name come the state, field 3, and the numbers 1 to 18 as fields 4 to 21, so
        // 987654 is field 22, the start time in /proc stat.
        const QByteArray tail = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 987654 20 21\n";
        QTest::newRow("plain") << "1234 (cat)" + tail << qint64(987654);
        // The name itself holds spaces and parentheses, so the end of the name must be found at
        // its last closing parenthesis.
        QTest::newRow("spaces and parentheses in the name") << "1234 (a) b (c d))" + tail << qint64(987654);
        // Too few fields after the name give no start time.
        QTest::newRow("truncated") << QByteArray("1234 (cat) S 1 2 3") << qint64(-1);
        QTest::newRow("no name") << QByteArray("garbage") << qint64(-1);
    }
    void processStartTime()
    {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, expected);
        // The -1 rows expect no value; the others expect that exact start time.
        QCOMPARE(TorProcessStartTime::parseStat(stat), expected < 0 ? std::nullopt : std::optional<qint64>(expected));
    }

    void ownStartTimeIsReadable()
    {
        const auto own = TorProcessStartTime::ofCurrentProcess();
        // The running process has a positive start time.
        QVERIFY(own && *own > 0);
        // Process ID 0 gives no start time.
        QCOMPARE(TorProcessStartTime::of(0), std::optional<qint64>());
    }
};

// Creates a QCoreApplication and runs the test class; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_SystemSOCKSProxyGuardParsers)
#include "tst_SystemSOCKSProxyGuardParsers.moc"
