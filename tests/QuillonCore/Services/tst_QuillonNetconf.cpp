// quillon-netconf as the guard meets it: a child process with the networksetup verbs.
#include "QuillonTestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tool path is fixed at build time from QUILLON_BINARY_DIR.
const QString kTool = QStringLiteral(QUILLON_BINARY_DIR "/libexec/quillon/quillon-netconf");

// The defaults, exit code -1 with empty output, are what netconf returns when the run does not
// finish.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Variables set for one run of the tool on top of the test's own environment.
using Variables = QList<QPair<QString, QString>>;

// Starts the tool with the test's own environment plus the given variables, a later pair
// overriding an earlier one of the same name, and waits up to 60 seconds. If the tool does not
// finish in that time, the default Run comes back and exit-code checks fail. Both output streams
// are decoded as UTF-8.
Run netconf(const QStringList &arguments, const Variables &variables = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    p.start(kTool, arguments);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Header row of the Linux /proc/net/route table; the rows written after it use tab-separated hex
// fields.
const QString kRouteHeader = QStringLiteral(
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
// Two ipv6_route rows, one on wlan0 and one on lo, that the rows below expect the tool to skip, so
// the IPv4 table alone decides those cases.
const QString kNoIPv6Default = QStringLiteral(
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 00000001 00000000 00000001 wlan0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n");

} // namespace

class tst_QuillonNetconf : public QObject
{
    Q_OBJECT

private slots:
    void defaultRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("ipv6Route");
        QTest::addColumn<QString>("interface"); // empty: no default route
        QTest::addColumn<QString>("gateway");
        // Addresses are little-endian hex: gateway 0101A8C0 reads as 192.168.1.1. The second row
        // has a nonzero destination, so it is not a default route.
        QTest::newRow("IPv4 default") << kRouteHeader + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                                        "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
                                      << kNoIPv6Default << "wlan0" << "192.168.1.1";
        // Metric 100 on enp3s0 beats 600 on wlan0; gateway 010A000A reads as 10.0.10.1.
        QTest::newRow("lowest metric wins") << kRouteHeader + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                                              "enp3s0\t00000000\t010A000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                            << kNoIPv6Default << "enp3s0" << "10.0.10.1";
        // Flags 0002 lack the up bit, and 0201 is up but also carries the reject bit, so neither
        // row gives a default route.
        QTest::newRow("routes that are down or reject do not count")
            << kRouteHeader + "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                              "wg0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n"
            << kNoIPv6Default << "" << "";
        // The IPv4 table is empty; the IPv6 row with an all-zero destination and prefix length 00
        // on wlan0 is the default, and its next hop is printed in short form as fe80::1.
        QTest::newRow("IPv6 default only")
            << kRouteHeader
            << kNoIPv6Default + "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n"
            << "wlan0" << "fe80::1";
        // An empty QString writes ipv6_route as an empty file.
        QTest::newRow("no routes") << kRouteHeader << QString() << "" << "";
    }
    void defaultRoute()
    {
        QFETCH(QString, route);
        QFETCH(QString, ipv6Route);
        QFETCH(QString, interface);
        QFETCH(QString, gateway);
        QTemporaryDir dir;
        // Writes both texts as Latin-1 into files named like the /proc/net entries;
        // QUILLON_NETCONF_PROC_NET then points the tool at this directory instead.
        for (const auto &[name, text] : {std::pair{QStringLiteral("route"), route}, std::pair{QStringLiteral("ipv6_route"), ipv6Route}}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toLatin1());
        }
        const Variables procNet{{QStringLiteral("QUILLON_NETCONF_PROC_NET"), dir.path()}};
        // A route-style query for the default route.
        const Run run = netconf({"-n", "get", "default"}, procNet);
        const Run order = netconf({"-listnetworkserviceorder"}, procNet);
        QCOMPARE(order.exitCode, 0);
        // Listing the service order succeeds with or without a route, and its Device field names
        // the default interface, left empty when there is none.
        QVERIFY(order.out.contains("(1) GNOME Proxy\n(Hardware Port: GNOME Proxy, Device: " + interface + ")\n"));
        if (interface.isEmpty()) {
            // With no default route the tool exits 1 and explains on stderr.
            QCOMPARE(run.exitCode, 1);
            QVERIFY(run.err.contains("no default route"));
            return;
        }
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("\n  interface: " + interface + "\n"));
        QVERIFY(run.out.contains("\n    gateway: " + gateway + "\n"));
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Exit code 2 marks a malformed request; 4 is kept for a well-formed request that names a
        // service other than "GNOME Proxy". Every refusal writes nothing to stdout and prefixes
        // stderr with the tool name.
        QTest::newRow("nothing") << QStringList() << 2;
        QTest::newRow("unknown verb") << QStringList{"-setairportpower", "GNOME Proxy", "on"} << 2;
        QTest::newRow("unknown service") << QStringList{"-getwebproxy", "Wi-Fi"} << 4;
        // Server values that start with '-', contain or end with a space, or look like a URL or
        // host:port are refused.
        QTest::newRow("option as server") << QStringList{"-setsocksfirewallproxy", "GNOME Proxy", "--help", "9050"} << 2;
        QTest::newRow("spaced server") << QStringList{"-setwebproxy", "GNOME Proxy", "a b", "80"} << 2;
        QTest::newRow("server with a trailing space") << QStringList{"-setwebproxy", "GNOME Proxy", "proxy.corp ", "80"} << 2;
        QTest::newRow("URL as server") << QStringList{"-setwebproxy", "GNOME Proxy", "http://proxy.corp", "80"} << 2;
        QTest::newRow("address with a port") << QStringList{"-setwebproxy", "GNOME Proxy", "10.0.0.1:3128", "80"} << 2;
        // An IPv6 zone holding shell characters is refused.
        QTest::newRow("odd IPv6 zone") << QStringList{"-setsocksfirewallproxy", "GNOME Proxy", "fe80::1%$(id)", "1080"} << 2;
        // 65536 is one past the largest 16-bit port.
        QTest::newRow("FTP port beyond range") << QStringList{"-setftpproxy", "GNOME Proxy", "ftp.corp", "65536"} << 2;
        QTest::newRow("FTP state neither on nor off") << QStringList{"-setftpproxystate", "GNOME Proxy", "1"} << 2;
        QTest::newRow("port beyond range") << QStringList{"-setwebproxy", "GNOME Proxy", "127.0.0.1", "70000"} << 2;
        QTest::newRow("negative port") << QStringList{"-setwebproxy", "GNOME Proxy", "127.0.0.1", "-1"} << 2;
        // A request with more arguments than the verb takes is refused.
        QTest::newRow("extra arguments") << QStringList{"-setwebproxy", "GNOME Proxy", "127.0.0.1", "80", "on", "user"} << 2;
        QTest::newRow("state neither on nor off") << QStringList{"-setwebproxystate", "GNOME Proxy", "yes"} << 2;
        // Bypass entries may not start with '-', hold control characters or be empty.
        QTest::newRow("option in bypass list") << QStringList{"-setproxybypassdomains", "GNOME Proxy", "localhost", "-x"} << 2;
        QTest::newRow("control character in bypass list") << QStringList{"-setproxybypassdomains", "GNOME Proxy", "a\tb"} << 2;
        QTest::newRow("empty bypass entry") << QStringList{"-setproxybypassdomains", "GNOME Proxy", "localhost", ""} << 2;
        QTest::newRow("unknown mode") << QStringList{"-setproxymode", "GNOME Proxy", "direct"} << 2;
        // The route query accepts only "default".
        QTest::newRow("other route query") << QStringList{"-n", "get", "10.0.0.1"} << 2;
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QuillonTestEnvironment env;
        const Run run = netconf(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith("quillon-netconf: "));
    }

    void unusualValuesRoundTrip()
    {
        // Values pass through gsettings' own text syntax; quotes and backslashes must survive.
        QuillonTestEnvironment env;
        // A bracketed IPv6 server is stored and read back with its brackets.
        QCOMPARE(netconf({"-setsocksfirewallproxy", "GNOME Proxy", "[::1]", "1080"}).exitCode, 0);
        QCOMPARE(netconf({"-setsocksfirewallproxystate", "GNOME Proxy", "on"}).exitCode, 0);
        QCOMPARE(netconf({"-getsocksfirewallproxy", "GNOME Proxy"}).out,
                 QStringLiteral("Enabled: Yes\nServer: [::1]\nPort: 1080\nAuthenticated Proxy Enabled: 0\n"));
        QCOMPARE(netconf({"-setproxybypassdomains", "GNOME Proxy", "*.corp", "10.0.0.0/8", "<local>"}).exitCode, 0);
        QCOMPARE(netconf({"-getproxybypassdomains", "GNOME Proxy"}).out, QStringLiteral("*.corp\n10.0.0.0/8\n<local>\n"));
        // The single word "Empty" clears the list, and the read then reports that none are set.
        QCOMPARE(netconf({"-setproxybypassdomains", "GNOME Proxy", "Empty"}).exitCode, 0);
        QCOMPARE(netconf({"-getproxybypassdomains", "GNOME Proxy"}).out,
                 QStringLiteral("There aren't any bypass domains set on GNOME Proxy.\n"));
        // The value is in gsettings text syntax: the C++ literal gives 'we\'ird\\host', stored as
        // we'ird\host, which the tool must print unescaped.
        gsettingsSet("org.gnome.system.proxy.http", "host", "'we\\'ird\\\\host'");
        QCOMPARE(netconf({"-getwebproxy", "GNOME Proxy"}).out,
                 QStringLiteral("Enabled: Yes\nServer: we'ird\\host\nPort: 8080\nAuthenticated Proxy Enabled: 0\n"));

        // Host names outside ASCII and bypass entries of any form are kept as they are.
        QCOMPARE(netconf({"-setwebproxy", "GNOME Proxy", "proxy.bücher.de", "3128"}).exitCode, 0);
        QCOMPARE(netconf({"-getwebproxy", "GNOME Proxy"}).out,
                 QStringLiteral("Enabled: Yes\nServer: proxy.bücher.de\nPort: 3128\nAuthenticated Proxy Enabled: 0\n"));
        // Bypass entries with spaces or non-ASCII letters are accepted, unlike server values.
        QCOMPARE(netconf({"-setproxybypassdomains", "GNOME Proxy", "*.bücher.de", "intranet host", "fe80::/10"}).exitCode, 0);
        QCOMPARE(netconf({"-getproxybypassdomains", "GNOME Proxy"}).out, QStringLiteral("*.bücher.de\nintranet host\nfe80::/10\n"));
    }

    void ftpProxyVerbs()
    {
        QuillonTestEnvironment env;
        // In a fresh environment the FTP proxy is off, with an empty server and port 0.
        QCOMPARE(netconf({"-getftpproxy", "GNOME Proxy"}).out,
                 QStringLiteral("Enabled: No\nServer: \nPort: 0\nAuthenticated Proxy Enabled: 0\n"));
        QCOMPARE(netconf({"-setftpproxy", "GNOME Proxy", "ftp.corp", "2121"}).exitCode, 0);
        QCOMPARE(netconf({"-setftpproxystate", "GNOME Proxy", "on"}).exitCode, 0);
        QCOMPARE(netconf({"-getftpproxy", "GNOME Proxy"}).out,
                 QStringLiteral("Enabled: Yes\nServer: ftp.corp\nPort: 2121\nAuthenticated Proxy Enabled: 0\n"));
        // Turning the FTP proxy on also left the proxy mode at manual.
        QCOMPARE(netconf({"-getproxymode", "GNOME Proxy"}).out, QStringLiteral("Mode: manual\n"));
        QCOMPARE(netconf({"-setftpproxystate", "GNOME Proxy", "off"}).exitCode, 0);
        // Once off, the server reads as empty but the port keeps 2121.
        QCOMPARE(netconf({"-getftpproxy", "GNOME Proxy"}).out,
                 QStringLiteral("Enabled: No\nServer: \nPort: 2121\nAuthenticated Proxy Enabled: 0\n"));
    }

    // gsettings exits 0 when the settings store does not take the change (dconf without a
    // session bus reports it only as a warning); the tool reads every value back.
    void changesTheStoreDidNotTakeFail_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Each verb runs with the dconf backend and a session bus address pointing at a socket
        // that does not exist under the environment root, so the write is lost and the read-back
        // check must catch it.
        QTest::newRow("mode") << QStringList{"-setproxymode", "GNOME Proxy", "manual"};
        QTest::newRow("server and port") << QStringList{"-setsocksfirewallproxy", "GNOME Proxy", "127.0.0.1", "9050"};
        QTest::newRow("state on") << QStringList{"-setsocksfirewallproxystate", "GNOME Proxy", "on"};
        QTest::newRow("bypass list") << QStringList{"-setproxybypassdomains", "GNOME Proxy", "localhost"};
    }
    void changesTheStoreDidNotTakeFail()
    {
        QFETCH(QStringList, arguments);
        QuillonTestEnvironment env;
        const Run run = netconf(arguments, {{QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf")},
                                            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                             QStringLiteral("unix:path=") + env.root() + QStringLiteral("/no-bus")}});
        // Exit code 5 is kept for a change that the store did not keep.
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(run.err.contains("quillon-netconf: the GNOME settings did not take the change"), qPrintable(run.err));
    }

    // Values the networksetup output format cannot carry as they are make the read fail
    // instead of reaching the caller changed.
    void valuesThatCannotBeListedFail_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("verb");
        // In gsettings text '\\n' from the C++ literal becomes a real line break in the stored
        // host, which would add a false "Port: 1" line to the listing.
        QTest::newRow("line break in a host") << "org.gnome.system.proxy.socks" << "host" << "'proxy\\nPort: 1'"
                                              << "-getsocksfirewallproxy";
        // A trailing space in a host, a leading space in a bypass entry and an empty entry cannot
        // be printed unchanged either.
        QTest::newRow("host with a trailing space") << "org.gnome.system.proxy.ftp" << "host" << "'ftp.corp '" << "-getftpproxy";
        QTest::newRow("bypass entry with a leading space") << "org.gnome.system.proxy" << "ignore-hosts" << "['localhost', ' x']"
                                                           << "-getproxybypassdomains";
        QTest::newRow("empty bypass entry") << "org.gnome.system.proxy" << "ignore-hosts" << "['']" << "-getproxybypassdomains";
    }
    void valuesThatCannotBeListedFail()
    {
        QFETCH(QString, schema);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, verb);
        QuillonTestEnvironment env;
        gsettingsSet(schema, key, value);
        const Run run = netconf({verb, "GNOME Proxy"});
        // Exit code 6 with no partial output on stdout.
        QCOMPARE(run.exitCode, 6);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("cannot be listed"), qPrintable(run.err));
    }

private:
    // Writes one key through the gsettings command, with the value in gsettings text syntax, waits
    // for QProcess's default timeout and requires exit code 0.
    static void gsettingsSet(const QString &schema, const QString &key, const QString &value)
    {
        QProcess gs;
        gs.start("gsettings", {"set", schema, key, value});
        QVERIFY(gs.waitForFinished());
        QCOMPARE(gs.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_QuillonNetconf)
#include "tst_QuillonNetconf.moc"
