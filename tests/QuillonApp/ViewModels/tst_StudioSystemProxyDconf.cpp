// The Studio view model's switch of the desktop proxy over the production proxy guard on GNOME's
// own settings store (dconf on a session bus of the test's own, PrivateDconfSession), with a
// company proxy already named for web, secure web and FTP traffic. While the desktop is switched
// to Tor no other proxy carries traffic: the web proxies point at the HTTP bridge when it runs
// and are cleared otherwise, the FTP proxy is cleared; every way back (disconnect, the kill
// switch, the next launch after a crash) puts every key back exactly. The daemon, its control
// port and the bridge are recording fakes: only the proxy switch is real.
#include "PrivateDconfSession.h"
#include "QuillonSystemProbes.h"
#include "StudioFakeControlPort.h"
#include "StudioFakeDaemonSupervisor.h"
#include "StudioFakeExitVerifier.h"
#include "StudioFakeHTTPBridge.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using QuillonSystemProbes::gsettings;
using QuillonSystemProbes::proxySettings;
using QuillonSystemProbes::resetProxySettings;
using Fault = PrivateDconfSession::Fault;

PrivateDconfSession *session = nullptr;

constexpr int kSocksPort = 9350;
constexpr int kBridgePort = 8318;

// What the company's IT set: one proxy for web, secure web and FTP traffic, used with a
// password, in manual mode, with its own bypass list.
void companyProxy()
{
    gsettings({"set", "org.gnome.system.proxy", "mode", "'manual'"});
    gsettings({"set", "org.gnome.system.proxy", "ignore-hosts", "['*.corp', 'localhost']"});
    for (const char *kind : {"http", "https", "ftp"}) {
        const QString schema = QStringLiteral("org.gnome.system.proxy.") + QLatin1String(kind);
        gsettings({"set", schema, "host", "'proxy.corp'"});
        gsettings({"set", schema, "port", "3128"});
    }
    gsettings({"set", "org.gnome.system.proxy.http", "use-authentication", "true"});
    gsettings({"set", "org.gnome.system.proxy.http", "authentication-user", "'jdoe'"});
}

// One proxy of the desktop as "host:port".
QString endpoint(const char *kind)
{
    const QString schema = QStringLiteral("org.gnome.system.proxy.") + QLatin1String(kind);
    return gsettings({"get", schema, "host"}) + QLatin1Char(':') + gsettings({"get", schema, "port"});
}

} // namespace

class tst_StudioSystemProxyDconf : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_product;
    std::unique_ptr<TorStudioServices> m_services;
    StudioFakeDaemonSupervisor *m_supervisor = nullptr;
    StudioFakeHTTPBridge *m_bridge = nullptr;
    QString m_before;

    QString markerPath() const { return m_product->filePath(SystemSOCKSProxyGuard::markerFileName); }

    TorStudioServices::Options options() const
    {
        TorStudioServices::Options options;
        options.productDirectory = m_product->path();
        options.telemetryDirectory = m_product->filePath(QStringLiteral("telemetry"));
        return options;
    }

    // The production services over the test's folders, with fakes for tor and the bridge.
    std::unique_ptr<TorStudioServices> makeServices()
    {
        auto services = std::make_unique<TorStudioServices>(TorStudioServices::makeProduction(options()));
        auto supervisor = std::make_unique<StudioFakeDaemonSupervisor>(m_product->filePath(QStringLiteral("runtime")));
        auto bridge = std::make_unique<StudioFakeHTTPBridge>();
        m_supervisor = supervisor.get();
        m_bridge = bridge.get();
        services->daemonSupervisor = std::move(supervisor);
        services->httpBridge = std::move(bridge);
        services->controlPort = std::make_unique<StudioFakeControlPort>();
        services->exitVerifier = std::make_unique<StudioFakeExitVerifier>();
        return services;
    }

    // A view model whose launch has settled, connected to a (fake) tor on the test's ports.
    std::unique_ptr<TorStudioViewModel> connectedViewModel()
    {
        auto vm = std::make_unique<TorStudioViewModel>(*m_services);
        StudioViewModelProbe::startDaemon(*vm, vm->settings());
        StudioViewModelProbe::setAppliedPorts(*vm, StudioPorts::fromSettings(vm->settings()));
        StudioViewModelProbe::setConnectionState(*vm, TorConnectionState::makeConnected());
        return vm;
    }

    // The switch as it must read while Quillon has the desktop on Tor (the caller returns when it
    // does not).
    static void verifySwitched(bool bridge)
    {
        QCOMPARE(gsettings({"get", "org.gnome.system.proxy", "mode"}), QString("'manual'"));
        QCOMPARE(endpoint("socks"), QString("'127.0.0.1':%1").arg(kSocksPort));
        const QString web = bridge ? QString("'127.0.0.1':%1").arg(kBridgePort) : QString("'':0");
        QCOMPARE(endpoint("http"), web);
        QCOMPARE(endpoint("https"), web);
        QCOMPARE(endpoint("ftp"), QString("'':0"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(session && session->error().isEmpty(), session ? qPrintable(session->error()) : "no session"); }

    void init()
    {
        QVERIFY(session->setFault(Fault::none));
        m_product = std::make_unique<QTemporaryDir>();
        resetProxySettings();
        companyProxy();
        m_before = proxySettings();
        m_services = makeServices();
        TorSettings settings;
        settings.socksPort = kSocksPort;
        settings.httpBridgePort = kBridgePort;
        m_services->settingsStore->save(settings);
    }

    void cleanup()
    {
        m_services.reset();
        QVERIFY(session->setFault(Fault::none));
    }

    // Switched with the bridge off or on, then back by each way there is.
    void noProxyAroundTorAndEveryWayBackIsExact_data()
    {
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<QString>("wayBack"); // "disconnect", "kill switch", "launch after a crash"
        for (const bool bridge : {false, true}) {
            for (const char *wayBack : {"disconnect", "kill switch", "launch after a crash"})
                QTest::addRow("bridge %s, %s", bridge ? "on" : "off", wayBack) << bridge << QString(wayBack);
        }
    }
    void noProxyAroundTorAndEveryWayBackIsExact()
    {
        QFETCH(bool, bridge);
        QFETCH(QString, wayBack);
        auto vm = connectedViewModel();
        m_bridge->running = bridge;
        vm->toggleSystemSOCKSProxy(true);
        QTRY_VERIFY_WITH_TIMEOUT(vm->isSystemSOCKSActive(), 30000);
        verifySwitched(bridge);
        if (QTest::currentTestFailed())
            return;

        if (wayBack == QLatin1String("disconnect")) {
            vm->disconnect();
        } else if (wayBack == QLatin1String("kill switch")) {
            m_supervisor->emitUnexpectedTerminationFromThread(1);
            QTRY_COMPARE(vm->connectionState(), TorConnectionState::makeError("Tor stopped unexpectedly (exit code 1)."));
        } else {
            // The run that switched ends without a restore: its backup names a process that is
            // gone, and the next launch finds it.
            QFile file(markerPath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QJsonObject marker = QJsonDocument::fromJson(file.readAll()).object();
            marker.insert(QStringLiteral("ownerPID"), 0);
            marker.remove(QStringLiteral("ownerStartTime"));
            QVERIFY(file.resize(0));
            file.write(QJsonDocument(marker).toJson());
            file.close();
            TorStudioServices next = TorStudioServices::makeProduction(options());
            auto launched = std::make_unique<TorStudioViewModel>(next);
            QTRY_COMPARE(launched->toastMessage().value_or(QString()),
                         QString("Recovered system SOCKS proxy after previous unexpected exit."));
            launched->shutdownSynchronously();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(markerPath()), 30000);
        QCOMPARE(proxySettings(), m_before);
        // The run that crashed stands for a process that is gone: only the others say so.
        if (wayBack != QLatin1String("launch after a crash"))
            QTRY_VERIFY(!vm->isSystemSOCKSActive());
        vm->shutdownSynchronously();
        QCOMPARE(proxySettings(), m_before);
    }

    // The bridge switched on and off while connected: the web proxies follow it (to the bridge,
    // then cleared, never back to the company proxy), and the disconnect still restores exactly.
    void bridgeSwitchedWhileConnectedReappliesTheRule()
    {
        TorSettings settings = m_services->settingsStore->load();
        settings.enableHTTPBridge = false;
        m_services->settingsStore->save(settings);
        auto vm = connectedViewModel();
        vm->toggleSystemSOCKSProxy(true);
        QTRY_VERIFY_WITH_TIMEOUT(vm->isSystemSOCKSActive(), 30000);
        verifySwitched(false);
        if (QTest::currentTestFailed())
            return;

        vm->setHTTPBridgeEnabled(true);
        QVERIFY(m_bridge->running);
        QTRY_COMPARE_WITH_TIMEOUT(endpoint("http"), QString("'127.0.0.1':%1").arg(kBridgePort), 30000);
        verifySwitched(true);
        if (QTest::currentTestFailed())
            return;

        vm->setHTTPBridgeEnabled(false);
        QVERIFY(!m_bridge->running);
        QTRY_COMPARE_WITH_TIMEOUT(endpoint("http"), QString("'':0"), 30000);
        verifySwitched(false);
        if (QTest::currentTestFailed())
            return;

        vm->disconnect();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(markerPath()), 30000);
        QCOMPARE(proxySettings(), m_before);
        vm->shutdownSynchronously();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivateDconfSession dconf;
    session = &dconf;
    tst_StudioSystemProxyDconf test;
    const int status = QTest::qExec(&test, argc, argv);
    session = nullptr;
    return status;
}

#include "tst_StudioSystemProxyDconf.moc"
