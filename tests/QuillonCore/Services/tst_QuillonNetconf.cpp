// quillon-netconf as the guard meets it: a child process with the networksetup verbs.
#include "QuillonTestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTool = QStringLiteral(QUILLON_BINARY_DIR "/libexec/quillon/quillon-netconf");

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run netconf(const QStringList &arguments, const QString &procNet = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!procNet.isEmpty())
        env.insert(QStringLiteral("QUILLON_NETCONF_PROC_NET"), procNet);
    p.setProcessEnvironment(env);
    p.start(kTool, arguments);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

const QString kRouteHeader = QStringLiteral(
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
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
        QTest::newRow("IPv4 default") << kRouteHeader + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                                        "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
                                      << kNoIPv6Default << "wlan0" << "192.168.1.1";
        QTest::newRow("lowest metric wins") << kRouteHeader + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                                              "enp3s0\t00000000\t010A000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                            << kNoIPv6Default << "enp3s0" << "10.0.10.1";
        QTest::newRow("routes that are down or reject do not count")
            << kRouteHeader + "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                              "wg0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n"
            << kNoIPv6Default << "" << "";
        QTest::newRow("IPv6 default only")
            << kRouteHeader
            << kNoIPv6Default + "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n"
            << "wlan0" << "fe80::1";
        QTest::newRow("no routes") << kRouteHeader << QString() << "" << "";
    }
    void defaultRoute()
    {
        QFETCH(QString, route);
        QFETCH(QString, ipv6Route);
        QFETCH(QString, interface);
        QFETCH(QString, gateway);
        QTemporaryDir dir;
        for (const auto &[name, text] : {std::pair{QStringLiteral("route"), route}, std::pair{QStringLiteral("ipv6_route"), ipv6Route}}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toLatin1());
        }
        const Run run = netconf({"-n", "get", "default"}, dir.path());
        const Run order = netconf({"-listnetworkserviceorder"}, dir.path());
        QCOMPARE(order.exitCode, 0);
        QVERIFY(order.out.contains("(1) GNOME Proxy\n(Hardware Port: GNOME Proxy, Device: " + interface + ")\n"));
        if (interface.isEmpty()) {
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
        QTest::newRow("nothing") << QStringList() << 2;
        QTest::newRow("unknown verb") << QStringList{"-setairportpower", "GNOME Proxy", "on"} << 2;
        QTest::newRow("unknown service") << QStringList{"-getwebproxy", "Wi-Fi"} << 4;
        QTest::newRow("option as server") << QStringList{"-setsocksfirewallproxy", "GNOME Proxy", "--help", "9050"} << 2;
        QTest::newRow("spaced server") << QStringList{"-setwebproxy", "GNOME Proxy", "a b", "80"} << 2;
        QTest::newRow("port beyond range") << QStringList{"-setwebproxy", "GNOME Proxy", "127.0.0.1", "70000"} << 2;
        QTest::newRow("negative port") << QStringList{"-setwebproxy", "GNOME Proxy", "127.0.0.1", "-1"} << 2;
        QTest::newRow("extra arguments") << QStringList{"-setwebproxy", "GNOME Proxy", "127.0.0.1", "80", "on", "user"} << 2;
        QTest::newRow("state neither on nor off") << QStringList{"-setwebproxystate", "GNOME Proxy", "yes"} << 2;
        QTest::newRow("option in bypass list") << QStringList{"-setproxybypassdomains", "GNOME Proxy", "localhost", "-x"} << 2;
        QTest::newRow("unknown mode") << QStringList{"-setproxymode", "GNOME Proxy", "direct"} << 2;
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
        QCOMPARE(netconf({"-setsocksfirewallproxy", "GNOME Proxy", "[::1]", "1080"}).exitCode, 0);
        QCOMPARE(netconf({"-setsocksfirewallproxystate", "GNOME Proxy", "on"}).exitCode, 0);
        QCOMPARE(netconf({"-getsocksfirewallproxy", "GNOME Proxy"}).out,
                 QStringLiteral("Enabled: Yes\nServer: [::1]\nPort: 1080\nAuthenticated Proxy Enabled: 0\n"));
        QCOMPARE(netconf({"-setproxybypassdomains", "GNOME Proxy", "*.corp", "10.0.0.0/8", "<local>"}).exitCode, 0);
        QCOMPARE(netconf({"-getproxybypassdomains", "GNOME Proxy"}).out, QStringLiteral("*.corp\n10.0.0.0/8\n<local>\n"));
        QCOMPARE(netconf({"-setproxybypassdomains", "GNOME Proxy", "Empty"}).exitCode, 0);
        QCOMPARE(netconf({"-getproxybypassdomains", "GNOME Proxy"}).out,
                 QStringLiteral("There aren't any bypass domains set on GNOME Proxy.\n"));
        QProcess gs;
        gs.start("gsettings", {"set", "org.gnome.system.proxy.http", "host", "'we\\'ird\\\\host'"});
        QVERIFY(gs.waitForFinished());
        QCOMPARE(netconf({"-getwebproxy", "GNOME Proxy"}).out,
                 QStringLiteral("Enabled: Yes\nServer: we'ird\\host\nPort: 8080\nAuthenticated Proxy Enabled: 0\n"));
    }
};

QTEST_GUILESS_MAIN(tst_QuillonNetconf)
#include "tst_QuillonNetconf.moc"
