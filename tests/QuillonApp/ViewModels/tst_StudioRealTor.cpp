// The Studio view model's connection over the production services and a real tor, kept off the
// network (DisableNetwork 1): connect attaches with SAFECOOKIE and polls the bootstrap, disconnect
// leaves no tor and no tile, and a quick connect/disconnect/connect leaves one tor, attached.
// The proxy guard works on GNOME's keyfile settings backend (the view model only asks it to detect
// and restore here).
#include "QuillonSystemProbes.h"
#include "QuillonTestEnvironment.h"
#include "TaviSuiteTestFiles.h"
#include "TorEngineTestDaemon.h"

#include "QuillonApp/ViewModels/StudioControlPortAdapter.h"
#include "QuillonApp/ViewModels/StudioDaemonSupervisorAdapter.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The control port of production, counting the bootstrap polls and the calls still running.
class CountingControlPort final : public StudioControlPort
{
public:
    int bootstrapPolls = 0;
    int running = 0;

    bool isReady() const override { return m_inner.isReady(); }
    QCoro::Task<> connect(int port, QString cookieFile, double timeoutSeconds) override
    {
        return counted(m_inner.connect(port, std::move(cookieFile), timeoutSeconds));
    }
    void disconnect() override { m_inner.disconnect(); }
    QCoro::Task<std::optional<TorControlProtocol::BootstrapStatus>> fetchBootstrapStatus() override
    {
        ++bootstrapPolls;
        return counted(m_inner.fetchBootstrapStatus());
    }
    QCoro::Task<QList<TorCircuit>> fetchCircuits() override { return counted(m_inner.fetchCircuits()); }
    QCoro::Task<QList<TorStream>> fetchStreams() override { return counted(m_inner.fetchStreams()); }
    QCoro::Task<TrafficCounters> fetchTrafficCounters() override { return counted(m_inner.fetchTrafficCounters()); }
    QCoro::Task<> signalNewIdentity() override { return counted(m_inner.signalNewIdentity()); }
    QCoro::Task<> setExitCountry(QString code, bool strictNodes) override
    {
        return counted(m_inner.setExitCountry(std::move(code), strictNodes));
    }
    QCoro::Task<std::optional<QString>> fetchRelayAddress(QString fingerprint) override
    {
        return counted(m_inner.fetchRelayAddress(std::move(fingerprint)));
    }
    QCoro::Task<std::optional<QString>> fetchCountryCode(QString address) override
    {
        return counted(m_inner.fetchCountryCode(std::move(address)));
    }

private:
    struct Running
    {
        int &count;
        explicit Running(int &c) : count(c) { ++count; }
        ~Running() { --count; }
    };
    template <typename T>
    QCoro::Task<T> counted(QCoro::Task<T> call)
    {
        const Running running(this->running);
        co_return co_await std::move(call);
    }
    QCoro::Task<> counted(QCoro::Task<> call)
    {
        const Running running(this->running);
        co_await std::move(call);
    }

    StudioControlPortAdapter m_inner;
};

// Live tor processes started with this torrc.
QList<qint64> torProcesses(const QString &torrc)
{
    return QuillonSystemProbes::processesWithArgument(torrc);
}

struct RealTor
{
    QuillonTestEnvironment environment;
    TorStudioServices services;
    CountingControlPort *controlPort = nullptr;
    StudioDaemonSupervisorAdapter *supervisor = nullptr;
    std::unique_ptr<TorStudioViewModel> viewModel;

    RealTor()
    {
        const QString bin = environment.root() + "/bin";
        TaviSuiteTestFiles::writeExecutable(bin + "/tor", "exec /usr/bin/tor \"$@\" DisableNetwork 1\n");
        TorStudioServices::Options options;
        options.productDirectory = environment.root() + "/product";
        options.executableSearchDirectories = {bin};
        options.telemetryDirectory = environment.root() + "/telemetry";
        services = TorStudioServices::makeProduction(options);
        auto counting = std::make_unique<CountingControlPort>();
        controlPort = counting.get();
        services.controlPort = std::move(counting);
        supervisor = static_cast<StudioDaemonSupervisorAdapter *>(services.daemonSupervisor.get());

        TorSettings settings;
        settings.socksPort = TorEngineTestDaemon::freePort();
        settings.controlPort = TorEngineTestDaemon::freePort();
        settings.httpBridgePort = TorEngineTestDaemon::freePort();
        settings.dnsPort = TorEngineTestDaemon::freePort();
        settings.enableHTTPBridge = false;
        settings.autoEnableSystemSOCKSProxy = false;
        services.settingsStore->save(settings);
        viewModel = std::make_unique<TorStudioViewModel>(services);
    }
    ~RealTor()
    {
        if (viewModel)
            viewModel->shutdownSynchronously();
        viewModel.reset();
        // A call still waiting on the closed connection ends from the event loop; the client may
        // go only after it has.
        controlPort->disconnect();
        if (!QTest::qWaitFor([this] { return controlPort->running == 0; }, 30000))
            qWarning("A control-port call did not end");
    }

    QString torrc() const { return supervisor->supervisor().runtimePaths().torrcFile; }
    QString liveTile() const { return environment.root() + "/telemetry/LiveTile/quillon.json"; }
};

} // namespace

class TestStudioRealTor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectAttachPollDisconnect()
    {
        RealTor t;
        TorStudioViewModel &vm = *t.viewModel;
        QCOMPARE(vm.torBinaryPath(), std::optional<QString>(t.environment.root() + "/bin/tor"));
        vm.connect();
        QVERIFY(vm.connectionState().isBootstrapping());
        const std::optional<qint64> pid = t.supervisor->supervisor().runningPID();
        QVERIFY(pid);
        QCOMPARE(torProcesses(t.torrc()), QList<qint64>{*pid});

        // The control client authenticates only with SAFECOOKIE; then the bootstrap is polled.
        QTRY_VERIFY_WITH_TIMEOUT(t.controlPort->isReady(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(t.controlPort->bootstrapPolls >= 2, 30000);
        QVERIFY(vm.connectionState().isBootstrapping());
        QVERIFY(vm.connectionState().progress() < 100);
        QVERIFY(QFile::exists(t.liveTile()));

        vm.disconnect();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeStopped());
        QVERIFY(!t.controlPort->isReady());
        QVERIFY(torProcesses(t.torrc()).isEmpty());
        QVERIFY(!QFile::exists(t.liveTile()));
        QVERIFY(!vm.appliedPorts());
    }

    // In a burst: the first tor is gone, the second one is attached and polled.
    void connectDisconnectConnect()
    {
        RealTor t;
        TorStudioViewModel &vm = *t.viewModel;
        vm.connect();
        const std::optional<qint64> first = t.supervisor->supervisor().runningPID();
        vm.disconnect();
        vm.connect();
        const std::optional<qint64> second = t.supervisor->supervisor().runningPID();
        QVERIFY(first && second && *first != *second);

        QTRY_VERIFY_WITH_TIMEOUT(t.controlPort->isReady(), 60000);
        const int polls = t.controlPort->bootstrapPolls;
        QTRY_VERIFY_WITH_TIMEOUT(t.controlPort->bootstrapPolls >= polls + 2, 30000);
        QVERIFY(t.controlPort->isReady());
        QVERIFY(vm.connectionState().isBootstrapping());
        QCOMPARE(torProcesses(t.torrc()), QList<qint64>{*second});
        QCOMPARE(t.supervisor->currentLaunch(), quint64(2));

        vm.disconnect();
        QVERIFY(torProcesses(t.torrc()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStudioRealTor)
#include "tst_StudioRealTor.moc"
