/*
 * Backs the circuit map tab with four values: the missing-tor banner, the connection hero card,
 * the circuit topology card and the exit-country grid. Each is built by its presenter from
 * view-model reads in its own rebuild method. The constructor builds them with no view model.
 * attach then lists, for each value, the view-model signals it reads, so a change rebuilds only
 * what depends on it. The remaining methods forward QML presses to view-model calls, and the two
 * layout helpers size the exit grid for a width.
 */
#include "QuillonApp/Views/CircuitMap/CircuitMapBackend.h"

#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

CircuitMapBackend::CircuitMapBackend(QObject *parent)
    : StudioViewBackend(parent)
{
    rebuildAll();
}

void CircuitMapBackend::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    // Language appears in every list because each card holds translated text. homebrewBinaryPath
    // feeds both the banner and the hero's homebrewFound.
    follow(vm, {&VM::torBinaryPathChanged, &VM::homebrewBinaryPathChanged, &VM::isInstallingTorChanged,
                &VM::installerLogLinesChanged, &VM::languageChanged},
           [this] { rebuildBanner(); });
    follow(vm, {&VM::connectionStateChanged, &VM::settingsChanged, &VM::appliedPortsChanged,
                &VM::trafficSnapshotChanged, &VM::isHTTPBridgeRunningChanged, &VM::isSystemSOCKSActiveChanged,
                &VM::systemProxyPendingChanged, &VM::exitSwitchChanged,
                &VM::activeNetworkServiceNameChanged, &VM::leakCheckResultChanged, &VM::homebrewBinaryPathChanged,
                &VM::languageChanged},
           [this] { rebuildHero(); });
    follow(vm, {&VM::connectionStateChanged, &VM::settingsChanged, &VM::appliedPortsChanged, &VM::circuitsChanged,
                &VM::selectedCircuitIDChanged, &VM::hopCountriesChanged, &VM::exitSwitchChanged, &VM::languageChanged},
           [this] { rebuildTopology(); });
    follow(vm, {&VM::settingsChanged, &VM::exitSwitchChanged, &VM::languageChanged}, [this] { rebuildExitGrid(); });
}

void CircuitMapBackend::rebuildAll()
{
    rebuildBanner();
    rebuildHero();
    rebuildTopology();
    rebuildExitGrid();
}

int CircuitMapBackend::exitColumns(double width) const
{
    return ExitCountryGrid::columns(width);
}

double CircuitMapBackend::exitTileWidth(double width) const
{
    // The column count comes first from ExitCountryGrid::columns. The width per column is then
    // derived from that count and the tile spacing.
    return StudioAdaptiveGrid::columnWidth(width, exitColumns(width), ExitCountryGrid::tileSpacing);
}

void CircuitMapBackend::pressBannerButton(const QString &action)
{
    TorStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // An action string other than these three, or a missing view model, does nothing.
    if (action == QLatin1String("install"))
        vm->installTorViaHomebrew();
    else if (action == QLatin1String("cancel"))
        vm->cancelTorInstall();
    else if (action == QLatin1String("recheck"))
        vm->refreshEnvironment();
}

void CircuitMapBackend::pressRouteButton()
{
    // Decided by the proxy's state at the press, not by what the button showed.
    if (TorStudioViewModel *vm = viewModel())
        vm->toggleSystemSOCKSProxy(!vm->isSystemSOCKSActive());
}

void CircuitMapBackend::selectCircuit(const QString &circuitID)
{
    // The topology card follows selectedCircuitIDChanged, so it rebuilds once the view model takes
    // the new id.
    if (TorStudioViewModel *vm = viewModel())
        vm->setSelectedCircuitID(circuitID);
}

void CircuitMapBackend::rebuildBanner()
{
    MissingTorBanner::Inputs in;
    if (const TorStudioViewModel *vm = viewModel()) {
        in.torBinaryPath = vm->torBinaryPath();
        in.homebrewBinaryPath = vm->homebrewBinaryPath();
        in.isInstallingTor = vm->isInstallingTor();
        in.installerLogLines = vm->installerLogLines();
        in.language = vm->language();
    }
    MissingTorBanner banner = MissingTorBanner::build(in);
    // Nothing is known to be missing before the view model is there.
    banner.visible = banner.visible && viewModel() != nullptr;
    if (store(m_banner, banner))
        Q_EMIT bannerChanged();
}

void CircuitMapBackend::rebuildHero()
{
    ConnectionHeroCard::Inputs in;
    // readConnectionSummary fills its part of the inputs first. The remaining inputs come straight
    // from the view model and stay at their defaults without one.
    readConnectionSummary(in);
    if (const TorStudioViewModel *vm = viewModel()) {
        in.isSystemSOCKSActive = vm->isSystemSOCKSActive();
        in.systemProxyPending = vm->systemProxyPending();
        in.activeNetworkServiceName = vm->activeNetworkServiceName();
        in.leakCheckResult = vm->leakCheckResult();
        // A path that is present but empty counts as no Homebrew, as does no path at all.
        in.homebrewFound = vm->homebrewBinaryPath().has_value() && !vm->homebrewBinaryPath()->isEmpty();
        in.exitSwitch = vm->exitSwitch();
        in.torStarted = vm->torStartedForConnection();
    }
    if (store(m_hero, ConnectionHeroCard::build(in)))
        Q_EMIT heroChanged();
}

void CircuitMapBackend::rebuildTopology()
{
    CircuitTopologyCard::Inputs in;
    if (const TorStudioViewModel *vm = viewModel()) {
        in.state = vm->connectionState();
        in.settings = vm->settings();
        in.appliedPorts = vm->appliedPorts();
        in.circuits = vm->circuits();
        in.selectedCircuitID = vm->selectedCircuitID();
        in.hopCountries = vm->hopCountries();
        in.exitSwitch = vm->exitSwitch();
        in.language = vm->language();
    }
    if (store(m_topology, CircuitTopologyCard::build(in)))
        Q_EMIT topologyChanged();
}

void CircuitMapBackend::rebuildExitGrid()
{
    const TorStudioViewModel *vm = viewModel();
    // Without a view model, the grid is built from default settings, English and no exit switch.
    const ExitCountryGrid grid =
        ExitCountryGrid::build(vm ? vm->settings() : TorSettings(), vm ? vm->language() : TaviLanguage(TaviLanguage::en),
                               vm ? vm->exitSwitch() : std::nullopt);
    if (store(m_exitGrid, grid))
        Q_EMIT exitGridChanged();
}
