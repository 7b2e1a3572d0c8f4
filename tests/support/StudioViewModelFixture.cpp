/*
 * Builds a services bundle for a Studio view model out of fakes and adapters and keeps a reference
 * of the concrete type to each one. install() puts a new object into its service slot and returns
 * that reference, so tests arrange the fakes directly while the view model sees only the
 * interfaces. make() creates the view model on demand. The destructor releases the view model
 * first and then delivers pending events while the services still exist. advance() moves virtual
 * time between two event passes.
 */
#include "StudioViewModelFixture.h"

#include "StudioViewModelProbe.h"

#include "TaviKit/Suite/TaviSuiteApp.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {

// The reference is taken before the move; the object itself does not move, so the reference stays
// valid for as long as `slot` holds it.
template <typename Fake, typename Interface, typename... Args>
Fake &install(std::unique_ptr<Interface> &slot, Args &&...args)
{
    auto fake = std::make_unique<Fake>(std::forward<Args>(args)...);
    Fake &reference = *fake;
    slot = std::move(fake);
    return reference;
}

} // namespace

// The initializers run in declaration order, after `environment` and `services`, so
// environment.root() and every slot are ready when they run.
StudioViewModelFixture::StudioViewModelFixture()
    : clock(install<StudioVirtualClock>(services.clock))
    , supervisor(install<StudioFakeDaemonSupervisor>(services.daemonSupervisor, environment.root() + "/product/runtime"))
    , controlPort(install<StudioFakeControlPort>(services.controlPort))
    , httpBridge(install<StudioFakeHTTPBridge>(services.httpBridge))
    , proxyGuard(install<StudioFakeProxyGuard>(services.proxyGuard))
    , exitVerifier(install<StudioFakeExitVerifier>(services.exitVerifier))
    , clipboard(install<StudioRecordingClipboard>(services.clipboard))
    , settingsStore(install<StudioSettingsStoreAdapter>(services.settingsStore, environment.root() + "/product"))
    , telemetryBus(install<StudioTelemetryBusAdapter>(services.telemetryBus,
                                                      std::optional<QString>(environment.root() + "/telemetry")))
    , logger(QStringLiteral("Quillon"), environment.root() + "/logs", 2 * 1024 * 1024, 5, {})
{
    services.logger = &logger;
    // Stopping the fake daemon calls the exit verifier's roadClosed(), so a test sees both fakes
    // react to one stop.
    supervisor.onStop = [this] { exitVerifier.roadClosed(); };
}

StudioViewModelFixture::~StudioViewModelFixture()
{
    viewModel.reset();
    processEvents();
}

TorStudioViewModel &StudioViewModelFixture::make()
{
    // Later calls return the same view model, so the services must be arranged before the first
    // call.
    if (!viewModel)
        viewModel = std::make_unique<TorStudioViewModel>(services);
    return *viewModel;
}

QString StudioViewModelFixture::productDirectory() const
{
    return environment.root() + "/product";
}

QString StudioViewModelFixture::telemetryDirectory() const
{
    return environment.root() + "/telemetry";
}

QString StudioViewModelFixture::liveTilePath() const
{
    // <live tile directory>/<lowercased raw value of the quillon app>.json.
    return telemetryBus.bus().liveTileDirectory() + "/" + TaviSuiteApp(TaviSuiteApp::quillon).lowercasedRawValue()
        + ".json";
}

void StudioViewModelFixture::installTor(const QString &path)
{
    supervisor.setExecutable(StudioDaemonSupervisor::Executable::tor, path);
}

void StudioViewModelFixture::saveSettings(const TorSettings &settings)
{
    settingsStore.save(settings);
}

void StudioViewModelFixture::processEvents()
{
    // Posted events are sent first, then the remaining pending events are processed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void StudioViewModelFixture::advance(double seconds)
{
    // The first pass lets queued work reach its sleep before time moves; the second runs whatever
    // the move woke. advance(1.5) moves the clock by 1.5 seconds.
    processEvents();
    clock.advanceSeconds(seconds);
    processEvents();
}

QStringList StudioViewModelFixture::logLines() const
{
    QStringList lines;
    QList<TaviLogEntry> entries = logger.recentEntries(10000);
    // The entries are reversed so that the lines come out oldest first.
    std::reverse(entries.begin(), entries.end());
    for (const TaviLogEntry &entry : entries)
        lines << entry.category + QStringLiteral(": ") + entry.message;
    return lines;
}

void StudioViewModelFixture::attachControl(TorStudioViewModel &vm)
{
    // Both halves are needed: the fake port must report ready, and the view model records the
    // attachment for its current connection generation.
    controlPort.ready = true;
    StudioViewModelProbe::markControlAttached(vm);
}

StudioControlPortAdapter &StudioViewModelFixture::useProductionControlPort()
{
    // Swapping the port after make() would leave the view model on the old one; the assertion
    // fires only in debug builds.
    Q_ASSERT_X(!viewModel, "StudioViewModelFixture", "choose the control port before make()");
    // The fake is kept rather than destroyed, so the `controlPort` reference stays valid.
    m_unusedControlPort = std::move(services.controlPort);
    return install<StudioControlPortAdapter>(services.controlPort);
}
