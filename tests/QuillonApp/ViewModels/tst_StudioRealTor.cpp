// The Studio view model's connection over the production services and a real tor, kept off the
// network (DisableNetwork 1): connect attaches with SAFECOOKIE and polls the bootstrap, disconnect
// leaves no tor and no tile, and a quick connect/disconnect/connect leaves one tor, attached. A
// tor that stalls (SIGSTOP) makes its commands fail, not the connection, and everything heals
// once it runs again; a tor that never bootstraps ends in error; a port in use and a full disk
// name themselves. The proxy guard works on GNOME's keyfile settings backend; the exit check is a
// fake (it would only fail against a tor off the network).
#include "QuillonFullDisk.h"
#include "QuillonSystemProbes.h"
#include "QuillonTestEnvironment.h"
#include "StudioFakeExitVerifier.h"
#include "StudioViewModelProbe.h"
#include "StudioVirtualClock.h"
#include "TaviSuiteTestFiles.h"
#include "TorEngineTestDaemon.h"

#include "QuillonApp/ViewModels/StudioControlPortAdapter.h"
#include "QuillonApp/ViewModels/StudioDaemonSupervisorAdapter.h"
#include "QuillonApp/ViewModels/TorStudioServices.h"
#include "QuillonApp/ViewModels/TorStudioViewModel.h"
#include "QuillonCore/Models/TorExitCountry.h"
#include "QuillonCore/Services/SystemSOCKSProxyGuard.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QTest>

#include <csignal>
#include <functional>

namespace {

// The control port of production, counting the bootstrap polls and the calls still running.
class CountingControlPort final : public StudioControlPort
{
public:
    int bootstrapPolls = 0;
    int running = 0;
    // Exit choices tor accepted ("DE 0"), and polls of the map answered, in order.
    QStringList acceptedExitChoices;
    int answeredCircuitPolls = 0;
    // Runs once the connection is closed, before disconnect() returns.
    std::function<void()> afterDisconnect;

    bool isReady() const override { return m_inner.isReady(); }
    QCoro::Task<> connect(int port, QString cookieFile, double timeoutSeconds) override
    {
        return counted(m_inner.connect(port, std::move(cookieFile), timeoutSeconds));
    }
    void disconnect() override
    {
        m_inner.disconnect();
        if (afterDisconnect)
            afterDisconnect();
    }
    QCoro::Task<std::optional<TorControlProtocol::BootstrapStatus>> fetchBootstrapStatus() override
    {
        ++bootstrapPolls;
        return counted(m_inner.fetchBootstrapStatus());
    }
    QCoro::Task<QList<TorCircuit>> fetchCircuits() override { return countedPoll(m_inner.fetchCircuits()); }
    QCoro::Task<QList<TorStream>> fetchStreams() override { return counted(m_inner.fetchStreams()); }
    QCoro::Task<TrafficCounters> fetchTrafficCounters() override { return counted(m_inner.fetchTrafficCounters()); }
    QCoro::Task<> signalNewIdentity() override { return counted(m_inner.signalNewIdentity()); }
    QCoro::Task<> setExitCountry(QString code, bool strictNodes) override
    {
        const QString choice = code + (strictNodes ? " 1" : " 0");
        return countedChoice(m_inner.setExitCountry(std::move(code), strictNodes), choice);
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
    QCoro::Task<QList<TorCircuit>> countedPoll(QCoro::Task<QList<TorCircuit>> call)
    {
        const Running running(this->running);
        QList<TorCircuit> circuits = co_await std::move(call);
        ++answeredCircuitPolls;
        co_return circuits;
    }
    QCoro::Task<> countedChoice(QCoro::Task<> call, QString choice)
    {
        const Running running(this->running);
        co_await std::move(call);
        acceptedExitChoices << choice;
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
    // Set when the view model runs on virtual time.
    StudioVirtualClock *virtualClock = nullptr;
    TorSettings settings;
    std::unique_ptr<TorStudioViewModel> viewModel;

    enum class Time { real, virtualTime };
    explicit RealTor(Time time = Time::real, bool proxySwitch = false)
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
        services.exitVerifier = std::make_unique<StudioFakeExitVerifier>();
        if (time == Time::virtualTime) {
            auto clock = std::make_unique<StudioVirtualClock>();
            virtualClock = clock.get();
            services.clock = std::move(clock);
        }

        settings.socksPort = TorEngineTestDaemon::freePort();
        settings.controlPort = TorEngineTestDaemon::freePort();
        settings.httpBridgePort = TorEngineTestDaemon::freePort();
        settings.dnsPort = TorEngineTestDaemon::freePort();
        settings.enableHTTPBridge = false;
        settings.autoEnableSystemSOCKSProxy = proxySwitch;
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
    QString cookie() const { return supervisor->supervisor().runtimePaths().cookieAuthFile; }
    // Connected and attached, with the map polled: the lifecycle goes live as when tor reports
    // 100 % (it never does off the network).
    bool connectAndGoLive()
    {
        viewModel->connect();
        if (!QTest::qWaitFor([this] { return controlPort->isReady() && controlPort->bootstrapPolls > 0; }, 60000))
            return false;
        StudioViewModelProbe::setConnectionState(*viewModel, TorConnectionState::makeConnected());
        const int polls = controlPort->answeredCircuitPolls;
        return QTest::qWaitFor([&] { return controlPort->answeredCircuitPolls > polls; }, 30000);
    }
    // A second controller, to see what tor applies.
    QString getConf(const QString &key) const
    {
        TorControlClient other;
        taviWaitFor(other.connect(int(settings.controlPort), cookie(), 15.0));
        const TorControlProtocol::ControlReply reply = taviWaitFor(other.sendCommand("GETCONF " + key, 15.0));
        return reply.lines.join('\n');
    }
    QString liveTile() const { return environment.root() + "/telemetry/LiveTile/quillon.json"; }
};

} // namespace

class TestStudioRealTor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TaviLanguage::setCurrent(TaviLanguage::en); }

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

    // At quit tor is stopped before the control connection that owns it closes: tor ends with that
    // connection, and a main thread slow to go on from there (a busy machine) would otherwise find
    // it gone and log a crash ("exited unexpectedly") instead of its stop.
    void quitStopsTorBeforeItsOwnerConnectionCloses()
    {
        RealTor t;
        TorStudioViewModel &vm = *t.viewModel;
        QVERIFY(t.connectAndGoLive());
        const std::optional<qint64> pid = t.supervisor->supervisor().runningPID();
        QVERIFY(pid);
        t.controlPort->afterDisconnect = [&t] {
            // The main thread held up until the owned tor has ended by itself (or was stopped).
            for (int i = 0; i < 3000 && !torProcesses(t.torrc()).isEmpty(); ++i)
                QThread::msleep(10);
        };
        vm.shutdownSynchronously();
        QVERIFY(torProcesses(t.torrc()).isEmpty());
        QStringList messages;
        for (const TaviLogEntry &entry : vm.logger().recentEntries(50, TaviLogLevel::debug))
            messages << entry.message;
        QVERIFY2(messages.contains(QStringLiteral("Stopped Tor daemon PID %1").arg(*pid)), qPrintable(messages.join(u'\n')));
        QVERIFY2(!messages.join(u'\n').contains(QStringLiteral("exited unexpectedly")), qPrintable(messages.join(u'\n')));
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

    // Tor stalls (SIGSTOP): what is asked meanwhile fails with its error and the previous choice
    // comes back; the connection stays. Once tor runs again (SIGCONT) its late replies are
    // dropped, the map is polled again, tor is made to apply the saved choice again (it may have
    // applied the late SETCONF), and a switch reaches tor before it says so.
    void stalledTorHeals()
    {
        RealTor t;
        TorStudioViewModel &vm = *t.viewModel;
        QVERIFY(t.connectAndGoLive());
        const qint64 pid = *t.supervisor->supervisor().runningPID();
        QStringList toasts;
        QObject::connect(&vm, &TorStudioViewModel::toastMessageChanged, &vm, [&] {
            if (vm.toastMessage())
                toasts << *vm.toastMessage();
        });

        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        vm.selectExitCountry("DE");
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains("Exit country switch failed: Tor ControlPort request timed out."), 90000);
        QCOMPARE(vm.settings().exitCountryCode, QString("AUTO"));
        vm.requestNewIdentity();
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains("Could not rotate identity: Tor ControlPort request timed out."), 90000);
        QVERIFY(vm.isConnected());
        QVERIFY(!toasts.filter("Switched").size());
        const int polls = t.controlPort->answeredCircuitPolls;
        const qsizetype choices = t.controlPort->acceptedExitChoices.size();
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);

        QTRY_VERIFY_WITH_TIMEOUT(t.controlPort->answeredCircuitPolls > polls, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(t.controlPort->acceptedExitChoices.mid(choices).contains("AUTO 0"), 60000);
        QCOMPARE(t.getConf("ExitNodes").remove('='), QString("250 ExitNodes"));
        QVERIFY(t.controlPort->isReady());
        QCOMPARE(t.supervisor->supervisor().runningPID(), std::optional<qint64>(pid));

        vm.selectExitCountry("DE");
        const TorExitCountry germany = TorExitCountry::find("DE");
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains("Switched exit country to " + germany.flag + " " + germany.nameEN + "."),
                                 60000);
        QCOMPARE(t.getConf("ExitNodes").toUpper(), QString("250 EXITNODES={DE}"));
        QCOMPARE(vm.settings().exitCountryCode, QString("DE"));
    }

    // A tor that cannot bootstrap (its network is off) is not live after the last poll: the
    // error with tor's last report, tor stopped, the system proxy never switched. On virtual
    // time, so the 180 polls do not take 90 s.
    void neverBootstrapsEndsInError()
    {
        RealTor t(RealTor::Time::virtualTime, true);
        TorStudioViewModel &vm = *t.viewModel;
        const QString proxyBefore = QuillonSystemProbes::proxySettings();
        vm.connect();
        // Tor writes its cookie in real time; only then may the lifecycle's pauses pass.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(t.cookie()), 60000);
        // Until the bootstrap phase is over, one way or the other.
        const auto over = [&] { return !vm.connectionState().isBootstrapping(); };
        for (int step = 0; step < 20000 && !over(); ++step) {
            QVERIFY(QTest::qWaitFor([&] { return over() || t.virtualClock->nextWakeUp(); }, 30000));
            if (const std::optional<std::chrono::milliseconds> next = t.virtualClock->nextWakeUp())
                t.virtualClock->advance(*next);
        }
        QCOMPARE(vm.connectionState(),
                 TorConnectionState::makeError("Tor did not finish bootstrapping (last status: 0%, Starting)."));
        QVERIFY(t.controlPort->bootstrapPolls >= 180);
        QVERIFY(torProcesses(t.torrc()).isEmpty());
        QVERIFY(!vm.isSystemSOCKSActive());
        QVERIFY(!QFile::exists(t.environment.root() + "/product/" + SystemSOCKSProxyGuard::markerFileName));
        QCOMPARE(QuillonSystemProbes::proxySettings(), proxyBefore);
        QVERIFY(!vm.connectedSince());
    }

    // Tor ending before it is live names its cause: a control port that another program holds.
    void portInUseNamesTheBind()
    {
        RealTor t;
        TorStudioViewModel &vm = *t.viewModel;
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, quint16(t.settings.controlPort)));
        vm.connect();
        QTRY_VERIFY_WITH_TIMEOUT((vm.connectionState().kind() == TorConnectionState::error), 60000);
        QCOMPARE(vm.connectionState().message(),
                 QStringLiteral("Tor stopped unexpectedly (exit code 1): Could not bind to 127.0.0.1:%1: Address already in "
                                "use. Is Tor already running?")
                     .arg(t.settings.controlPort));
    }

    // A full disk is named as such: the torrc cannot be written and tor is not started (it was
    // started on an empty torrc, without a control port: "Could not authenticate").
    void fullDiskNamesTheWrite()
    {
        RealTor t;
        TorStudioViewModel &vm = *t.viewModel;
        {
            QuillonFullDisk full;
            vm.connect();
        }
        QCOMPARE(vm.connectionState(), TorConnectionState::makeError("Could not write " + t.torrc() + ": File too large"));
        QVERIFY(!t.supervisor->isRunning());
        QVERIFY(torProcesses(t.torrc()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStudioRealTor)
#include "tst_StudioRealTor.moc"
