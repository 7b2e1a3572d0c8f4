// How Quillon's views are drawn, on an X server (Xvfb, whose OpenGL is Mesa's software
// rasteriser): the renderer decision as a table (the user's environment first, then the OpenGL
// renderer or its failure), the probe on this display, and the cost of a window at rest: once
// shown and drawn, the Studio window (every tab, in every state) and the tray popover draw no
// further frame and run no timer while nothing changes, and a hidden window costs nothing even
// while a spinner would turn in it. Frames and timer events are counted; nothing is timed.
#include "ShellLaunch.h"
#include "StudioViewModelProbe.h"

#include "QuillonApp/App/QuillonApp.h"
#include "QuillonApp/App/QuillonRenderer.h"
#include "QuillonApp/Controllers/MenuBarTorController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)
Q_IMPORT_QML_PLUGIN(QuillonViewsPlugin)

using QuillonRenderer::Choice;

namespace {

// Frames drawn by the watched windows and timer events anywhere in the application.
class ActivityCounter : public QObject
{
public:
    ActivityCounter() { qApp->installEventFilter(this); }
    ~ActivityCounter() override { qApp->removeEventFilter(this); }

    void watch(QQuickWindow *window)
    {
        QObject::connect(window, &QQuickWindow::afterRendering, this, [this] { ++frames; }, Qt::DirectConnection);
    }
    int total() const { return frames + timers; }
    QByteArray text() const { return QByteArray::number(frames) + " frames, " + QByteArray::number(timers) + " timers"; }
    // Nothing happened while the event loop ran for `ms` (a slow machine only makes this
    // easier: it is never a limit).
    bool quietFor(int ms)
    {
        const int before = total();
        QTest::qWait(ms);
        return total() == before;
    }
    // Waits for such a quiet stretch; false when none came within `limitMs` (something keeps
    // drawing or ticking).
    bool settles(int quietMs, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limitMs) {
            if (quietFor(quietMs))
                return true;
        }
        return false;
    }

    int frames = 0;
    int timers = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            ++timers;
            if (qEnvironmentVariableIsSet("QUILLON_TRACE_TIMERS"))
                qInfo("timer %d on %s %s", static_cast<QTimerEvent *>(event)->timerId(), watched->metaObject()->className(),
                      qPrintable(watched->objectName()));
        }
        return QObject::eventFilter(watched, event);
    }
};

constexpr int kQuietMs = 600;
constexpr int kSettleLimitMs = 60000;

TorCircuit threeHops(const QString &id)
{
    TorCircuit circuit(id, QStringLiteral("BUILT"), {}, QStringLiteral("GENERAL"), std::nullopt);
    const TorRelayRole roles[] = {TorRelayRole::guard, TorRelayRole::middle, TorRelayRole::exit};
    for (int i = 0; i < 3; ++i)
        circuit.hops.append(TorRelayHop(QLatin1Char('$') + QString(40, QLatin1Char(char('A' + i))),
                                        QStringLiteral("relay%1").arg(i), roles[i]));
    return circuit;
}

} // namespace

class tst_QuillonRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QuillonApp::setApplicationIdentity();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    // MARK: The decision

    void decision_data()
    {
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<QString>("libglSoftware");
        QTest::addColumn<QString>("renderer"); // "" : OpenGL did not start
        QTest::addColumn<Choice>("expected");
        QTest::addColumn<bool>("probed");
        const QString nvidia = "NVIDIA GeForce RTX 3060/PCIe/SSE2";
        const QString llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
        QTest::newRow("hardware") << "" << "" << "" << nvidia << Choice::hardware << true;
        QTest::newRow("Intel") << "" << "" << "" << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << Choice::hardware << true;
        QTest::newRow("llvmpipe") << "" << "" << "" << llvmpipe << Choice::software << true;
        QTest::newRow("softpipe") << "" << "" << "" << "softpipe" << Choice::software << true;
        QTest::newRow("swrast") << "" << "" << "" << "Mesa DRI swrast" << Choice::software << true;
        QTest::newRow("old software rasterizer") << "" << "" << "" << "Software Rasterizer" << Choice::software << true;
        QTest::newRow("upper case") << "" << "" << "" << "LLVMPIPE" << Choice::software << true;
        QTest::newRow("OpenGL fails") << "" << "" << "" << "" << Choice::software << true;
        QTest::newRow("user: software") << "software" << "" << "" << nvidia << Choice::userChoice << false;
        QTest::newRow("user: OpenGL on llvmpipe") << "" << "opengl" << "" << llvmpipe << Choice::userChoice << false;
        QTest::newRow("user: rhi over missing GL") << "" << "vulkan" << "" << "" << Choice::userChoice << false;
        QTest::newRow("user: quick backend wins over Mesa") << "rhi" << "" << "1" << "" << Choice::userChoice << false;
        QTest::newRow("blank is no choice") << "  " << "" << "" << nvidia << Choice::hardware << true;
        QTest::newRow("Mesa forced software") << "" << "" << "1" << nvidia << Choice::software << false;
        QTest::newRow("Mesa software off") << "" << "" << "0" << nvidia << Choice::hardware << true;
        QTest::newRow("Mesa software false") << "" << "" << "false" << llvmpipe << Choice::software << true;
    }
    void decision()
    {
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(QString, libglSoftware);
        QFETCH(QString, renderer);
        QFETCH(Choice, expected);
        QFETCH(bool, probed);
        int probes = 0;
        const QuillonRenderer::Decision decision = QuillonRenderer::decide(
            {.quickBackend = quickBackend, .rhiBackend = rhiBackend, .libglAlwaysSoftware = libglSoftware},
            [&]() -> std::optional<QString> {
                ++probes;
                return renderer.isEmpty() ? std::nullopt : std::optional<QString>(renderer);
            });
        QCOMPARE(decision.choice, expected);
        QCOMPARE(probes, probed ? 1 : 0);
        QVERIFY(!decision.reason.isEmpty());
        if (probed && !renderer.isEmpty())
            QVERIFY(decision.reason.contains(renderer));
    }

    // Xvfb's OpenGL is Mesa's software rasteriser, when it has any; the probe in a child
    // process (this executable in probe mode, as Quillon runs its own) reads the same.
    void thisDisplayGetsTheSoftwareSceneGraph()
    {
        const std::optional<QString> renderer = QuillonRenderer::probeOpenGLRenderer();
        qInfo("OpenGL renderer on this display: %s", renderer ? qPrintable(*renderer) : "none");
        QCOMPARE(QuillonRenderer::decide({}, [&] { return renderer; }).choice, Choice::software);
        QCOMPARE(QuillonRenderer::probeOpenGLRendererInChild(QCoreApplication::applicationFilePath(), 60000), renderer);
        // A program that says nothing: as if OpenGL did not start.
        QCOMPARE(QuillonRenderer::probeOpenGLRendererInChild(QStringLiteral("/bin/true")), std::nullopt);
    }

    // MARK: At rest

    void studioWindowAtRestDrawsNothing_data()
    {
        QTest::addColumn<TorConnectionState>("state");
        QTest::addColumn<QString>("tab");
        QTest::newRow("stopped, map") << TorConnectionState::makeStopped() << "circuitMap";
        QTest::newRow("missing tor, map") << TorConnectionState::makeMissingBinary() << "circuitMap";
        QTest::newRow("bootstrapping, map") << TorConnectionState::makeBootstrapping(40, "Loading") << "circuitMap";
        QTest::newRow("connected, map") << TorConnectionState::makeConnected() << "circuitMap";
        QTest::newRow("connected, streams") << TorConnectionState::makeConnected() << "streamsTraffic";
        QTest::newRow("connected, leak shield") << TorConnectionState::makeConnected() << "leakShield";
        QTest::newRow("connected, bridges and logs") << TorConnectionState::makeConnected() << "bridgesLogs";
        QTest::newRow("error, map") << TorConnectionState::makeError("exit code 1") << "circuitMap";
    }
    void studioWindowAtRestDrawsNothing()
    {
        QFETCH(TorConnectionState, state);
        QFETCH(QString, tab);
        ShellLaunch launch;
        StudioViewModelFixture &f = launch.fixture;
        // An idle connection: the same circuit and the same byte counts at every poll.
        f.controlPort.circuits.setFallback({threeHops("7")});
        f.controlPort.trafficCounters.setFallback({.read = 123456, .written = 65432});
        launch.launch();
        TorStudioViewModel &vm = launch.vm();
        StudioViewModelProbe::setConnectionState(vm, state);
        if (state.isConnected()) {
            StudioViewModelProbe::setLiveDaemonLogs(vm, {"[notice] Bootstrapped 100% (done): Done"});
            f.attachControl(vm);
            // Polled until the graph's history is full.
            StudioViewModelProbe::startTelemetryPolling(vm);
            for (int poll = 0; poll < 61; ++poll)
                f.advance(1.5);
            QCOMPARE(vm.trafficHistory().size(), 60);
        }
        vm.setProperty("selectedTab", tab);

        ActivityCounter activity;
        QQuickWidget *view = launch.delegate->studioWindowController()->rootView();
        activity.watch(view->quickWindow());
        QVERIFY(QTest::qWaitForWindowExposed(launch.window(), 60000));
        QVERIFY2(activity.settles(kQuietMs, kSettleLimitMs), activity.text().constData());

        // Polls that find nothing new draw nothing.
        int frames = activity.frames;
        for (int poll = 0; poll < 3; ++poll)
            f.advance(1.5);
        QVERIFY2(activity.settles(kQuietMs, kSettleLimitMs), activity.text().constData());
        QCOMPARE(activity.frames, frames);

        // A change is drawn, and then it is quiet again.
        vm.showToast("Ports saved.", false);
        QTRY_VERIFY_WITH_TIMEOUT(activity.frames > frames, kSettleLimitMs);
        QVERIFY2(activity.settles(kQuietMs, kSettleLimitMs), activity.text().constData());
    }

    // A spinner turns in the shown window; hidden, the window draws and ticks nothing.
    void hiddenStudioWindowCostsNothing()
    {
        ShellLaunch launch;
        launch.fixture.supervisor.setExecutable(StudioDaemonSupervisor::Executable::tor, std::nullopt);
        launch.fixture.supervisor.setExecutable(StudioDaemonSupervisor::Executable::homebrew, "/opt/quillon-test/bin/brew");
        launch.launch();
        TorStudioViewModel &vm = launch.vm();
        QCOMPARE(vm.connectionState(), TorConnectionState::makeMissingBinary());
        StudioViewModelProbe::setIsInstallingTor(vm, true);
        StudioViewModelProbe::setInstallerLogLines(vm, {"$ brew install tor"});

        ActivityCounter activity;
        activity.watch(launch.delegate->studioWindowController()->rootView()->quickWindow());
        QVERIFY(QTest::qWaitForWindowExposed(launch.window(), 60000));
        // The spinner keeps the shown window drawing.
        QTRY_VERIFY2_WITH_TIMEOUT(activity.frames > 10, activity.text().constData(), kSettleLimitMs);

        launch.window()->hide();
        QVERIFY2(activity.settles(kQuietMs, kSettleLimitMs), activity.text().constData());
        launch.delegate->openStudioWindow();
        QVERIFY(QTest::qWaitForWindowExposed(launch.window(), 60000));
        const int frames = activity.frames;
        QTRY_VERIFY_WITH_TIMEOUT(activity.frames > frames + 10, kSettleLimitMs);
    }

    // The tray popover: drawn when it opens, quiet while open, and quiet once closed.
    void popoverAtRestAndClosedCostsNothing()
    {
        ShellLaunch launch;
        launch.launch();
        TorStudioViewModel &vm = launch.vm();
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeConnected());
        MenuBarTorController *tray = launch.delegate->menuBarController();
        launch.window()->hide();

        ActivityCounter activity;
        tray->showPopover();
        QQuickWindow *popover = tray->popover();
        QVERIFY(popover);
        activity.watch(popover);
        QVERIFY(QTest::qWaitForWindowExposed(popover, 60000));
        QVERIFY2(activity.settles(kQuietMs, kSettleLimitMs), activity.text().constData());
        tray->closePopover();
        QVERIFY2(activity.settles(kQuietMs, kSettleLimitMs), activity.text().constData());
        // Changes while it is closed draw nothing.
        const int frames = activity.frames;
        StudioViewModelProbe::setConnectionState(vm, TorConnectionState::makeBootstrapping(60, "Loading"));
        QVERIFY2(activity.settles(kQuietMs, kSettleLimitMs), activity.text().constData());
        QCOMPARE(activity.frames, frames);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(QuillonRenderer::probeVariable))
        QuillonRenderer::runProbe(argc, argv);
    QApplication app(argc, argv);
    tst_QuillonRendering test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuillonRendering.moc"
