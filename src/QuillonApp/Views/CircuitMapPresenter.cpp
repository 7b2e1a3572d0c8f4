/*
 * Presents the circuit map tab to QML as plain QVariantMaps. Each rebuild method reads the view
 * model into a presenter's Inputs, builds the card, and copies its fields into a map keyed by the
 * names QML binds to. Tones and the route control become strings, and nested lists become lists of
 * maps. The constructor runs rebuildAll with no view model, and attach routes each group of
 * view-model signals to the rebuild that reads them. A map signals only when store reports a
 * change. Presses from QML go straight to view-model calls.
 */
#include "QuillonApp/Views/CircuitMapPresenter.h"

#include "QuillonApp/Presenters/CircuitTopologyCard.h"
#include "QuillonApp/Presenters/ConnectionHeroCard.h"
#include "QuillonApp/Presenters/ExitCountryGrid.h"
#include "QuillonApp/Presenters/MissingTorBanner.h"
#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

#include <QVariantList>

namespace {

// Tones reach QML as the raw string from StudioTones::toRaw.
QString tone(StudioTone value)
{
    return StudioTones::toRaw(value);
}

// Returns the first of the banner's buttons with this action. When none has it, returns a map with
// shown false and an empty title and symbol, so QML always finds the three keys.
QVariantMap bannerButton(const MissingTorBanner &banner, MissingTorBanner::Action action)
{
    for (const MissingTorBanner::Button &button : banner.buttons) {
        if (button.action == action) {
            return {{QStringLiteral("shown"), true},
                    {QStringLiteral("title"), button.title},
                    {QStringLiteral("symbol"), button.symbol}};
        }
    }
    return {{QStringLiteral("shown"), false}, {QStringLiteral("title"), QString()}, {QStringLiteral("symbol"), QString()}};
}

// Flattens one relay of the topology card into the map that each relay slot in QML reads.
QVariantMap relayMap(const CircuitTopologyCard::RelayCard &relay)
{
    return {{QStringLiteral("roleLabel"), relay.roleLabel},
            {QStringLiteral("lit"), relay.lit},
            {QStringLiteral("name"), relay.name},
            {QStringLiteral("fingerprintLine"), relay.fingerprintLine},
            {QStringLiteral("showsHopCountry"), relay.showsHopCountry},
            {QStringLiteral("hopCountryCode"), relay.hopCountryCode},
            {QStringLiteral("hopCountryFlag"), relay.hopCountryFlag},
            {QStringLiteral("chosenExitFlag"), relay.chosenExitFlag}};
}

} // namespace

CircuitMapPresenter::CircuitMapPresenter(QObject *parent)
    : StudioViewPresenter(parent)
{
    // Runs with no view model, so QML starts from the maps each presenter builds from default
    // inputs, with the banner hidden.
    rebuildAll();
}

void CircuitMapPresenter::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    // Each list names the view-model signals whose values the rebuild reads. Language is in all
    // four lists because every card holds translated text.
    follow(vm, {&VM::torBinaryPathChanged, &VM::homebrewBinaryPathChanged, &VM::isInstallingTorChanged,
                &VM::installerLogLinesChanged, &VM::languageChanged},
           [this] { rebuildBanner(); });
    follow(vm, {&VM::connectionStateChanged, &VM::settingsChanged, &VM::appliedPortsChanged,
                &VM::trafficSnapshotChanged, &VM::isHTTPBridgeRunningChanged, &VM::isSystemSOCKSActiveChanged,
                &VM::systemProxyPendingChanged,
                &VM::activeNetworkServiceNameChanged, &VM::leakCheckResultChanged, &VM::homebrewBinaryPathChanged,
                &VM::languageChanged},
           [this] { rebuildHero(); });
    follow(vm, {&VM::connectionStateChanged, &VM::settingsChanged, &VM::appliedPortsChanged, &VM::circuitsChanged,
                &VM::selectedCircuitIDChanged, &VM::hopCountriesChanged, &VM::languageChanged},
           [this] { rebuildTopology(); });
    follow(vm, {&VM::settingsChanged, &VM::languageChanged}, [this] { rebuildExitGrid(); });
}

void CircuitMapPresenter::rebuildAll()
{
    rebuildBanner();
    rebuildHero();
    rebuildTopology();
    rebuildExitGrid();
}

int CircuitMapPresenter::exitColumns(double width) const
{
    return ExitCountryGrid::columns(width);
}

// The tile width comes from the column count at the same width and ExitCountryGrid's tile spacing.
double CircuitMapPresenter::exitTileWidth(double width) const
{
    return StudioAdaptiveGrid::columnWidth(width, exitColumns(width), ExitCountryGrid::tileSpacing);
}

void CircuitMapPresenter::pressBannerButton(const QString &action)
{
    TorStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // Any other action string, or no view model, leaves everything unchanged.
    if (action == QLatin1String("install"))
        vm->installTorViaHomebrew();
    else if (action == QLatin1String("cancel"))
        vm->cancelTorInstall();
    else if (action == QLatin1String("recheck"))
        vm->refreshEnvironment();
}

void CircuitMapPresenter::pressRouteButton()
{
    // Decided by the proxy's state at the press, not by what the button showed.
    if (TorStudioViewModel *vm = viewModel())
        vm->toggleSystemSOCKSProxy(!vm->isSystemSOCKSActive());
}

void CircuitMapPresenter::selectCircuit(const QString &circuitID)
{
    // The chosen id reaches the topology map through selectedCircuitIDChanged, which attach ties
    // to rebuildTopology.
    if (TorStudioViewModel *vm = viewModel())
        vm->setSelectedCircuitID(circuitID);
}

void CircuitMapPresenter::rebuildBanner()
{
    MissingTorBanner::Inputs in;
    if (const TorStudioViewModel *vm = viewModel()) {
        in.torBinaryPath = vm->torBinaryPath();
        in.homebrewBinaryPath = vm->homebrewBinaryPath();
        in.isInstallingTor = vm->isInstallingTor();
        in.installerLogLines = vm->installerLogLines();
        in.language = vm->language();
    }
    // Each button slot is looked up by action. QML therefore gets the install, recheck and cancel
    // entries whether or not the banner has that button, and reads shown to decide whether to draw
    // it.
    const MissingTorBanner banner = MissingTorBanner::build(in);
    const QVariantMap map{
        // Nothing is known to be missing before the view model is there.
        {QStringLiteral("visible"), viewModel() != nullptr && banner.visible},
        {QStringLiteral("symbol"), banner.symbol},
        {QStringLiteral("title"), banner.title},
        {QStringLiteral("hint"), banner.hint},
        {QStringLiteral("installButton"), bannerButton(banner, MissingTorBanner::Action::install)},
        {QStringLiteral("recheckButton"), bannerButton(banner, MissingTorBanner::Action::recheck)},
        {QStringLiteral("cancelButton"), bannerButton(banner, MissingTorBanner::Action::cancel)},
        {QStringLiteral("showsOutput"), banner.showsOutput},
        {QStringLiteral("showsSpinner"), banner.showsSpinner},
        {QStringLiteral("outputTitle"), banner.outputTitle},
        {QStringLiteral("outputLines"), banner.outputLines},
    };
    if (store(m_banner, map))
        Q_EMIT bannerChanged();
}

void CircuitMapPresenter::rebuildHero()
{
    ConnectionHeroCard::Inputs in;
    // readConnectionSummary fills its part of the inputs first. The lines below add proxy,
    // network, leak check and Homebrew data, which stay at their defaults when there is no view
    // model.
    readConnectionSummary(in);
    if (const TorStudioViewModel *vm = viewModel()) {
        in.isSystemSOCKSActive = vm->isSystemSOCKSActive();
        in.systemProxyPending = vm->systemProxyPending();
        in.activeNetworkServiceName = vm->activeNetworkServiceName();
        in.leakCheckResult = vm->leakCheckResult();
        // An empty Homebrew path counts as not found, just like a missing one.
        in.homebrewFound = vm->homebrewBinaryPath().has_value() && !vm->homebrewBinaryPath()->isEmpty();
    }
    const ConnectionHeroCard card = ConnectionHeroCard::build(in);
    // Badges become a list of maps in the card's order, with each tone turned into its raw string.
    QVariantList badges;
    for (const ConnectionHeroCard::Badge &badge : card.badges) {
        badges << QVariantMap{{QStringLiteral("title"), badge.title},
                              {QStringLiteral("value"), badge.value},
                              {QStringLiteral("active"), badge.active},
                              {QStringLiteral("valueTone"), tone(badge.valueTone)}};
    }
    // Only the button variant maps to "button". Every other route control value is sent as
    // "toggle".
    const bool button = card.routeControl == ConnectionHeroCard::RouteControl::button;
    const QVariantMap map{
        {QStringLiteral("orbTone"), tone(card.orbTone)},
        {QStringLiteral("orbSymbol"), card.orbSymbol},
        {QStringLiteral("title"), card.title},
        {QStringLiteral("pillText"), card.pillText},
        {QStringLiteral("subtitle"), card.subtitle},
        {QStringLiteral("showsProgress"), card.showsProgress},
        {QStringLiteral("progressValue"), card.progressValue},
        {QStringLiteral("progressSummary"), card.progressSummary},
        {QStringLiteral("progressPercentText"), card.progressPercentText},
        {QStringLiteral("badges"), badges},
        {QStringLiteral("routeSymbol"), card.routeSymbol},
        {QStringLiteral("routeSymbolTone"), tone(card.routeSymbolTone)},
        {QStringLiteral("routeText"), card.routeText},
        {QStringLiteral("routeTextTone"), tone(card.routeTextTone)},
        {QStringLiteral("routeTextEmphasized"), card.routeTextEmphasized},
        {QStringLiteral("routeControl"), button ? QStringLiteral("button") : QStringLiteral("toggle")},
        {QStringLiteral("routeButtonTitle"), card.routeButtonTitle},
        {QStringLiteral("routeButtonHighlighted"), card.routeButtonHighlighted},
        {QStringLiteral("routeButtonEnabled"), card.routeButtonEnabled},
        {QStringLiteral("routeToggleOn"), card.routeToggleOn},
    };
    if (store(m_hero, map))
        Q_EMIT heroChanged();
}

void CircuitMapPresenter::rebuildTopology()
{
    CircuitTopologyCard::Inputs in;
    if (const TorStudioViewModel *vm = viewModel()) {
        in.state = vm->connectionState();
        in.settings = vm->settings();
        in.appliedPorts = vm->appliedPorts();
        in.circuits = vm->circuits();
        in.selectedCircuitID = vm->selectedCircuitID();
        in.hopCountries = vm->hopCountries();
        in.language = vm->language();
    }
    const CircuitTopologyCard card = CircuitTopologyCard::build(in);
    // Chips become maps in the card's order, each keeping its circuitID and selected flag.
    QVariantList chips;
    for (const CircuitTopologyCard::Chip &chip : card.chips) {
        chips << QVariantMap{{QStringLiteral("circuitID"), chip.circuitID},
                             {QStringLiteral("idText"), chip.idText},
                             {QStringLiteral("label"), chip.label},
                             {QStringLiteral("selected"), chip.selected}};
    }
    // arrows holds the first three arrowActive flags in index order, and relays holds guard,
    // middle and exit in that order, so QML can index both by position.
    const QVariantMap map{
        {QStringLiteral("title"), card.title},
        {QStringLiteral("symbol"), card.symbol},
        {QStringLiteral("showsCount"), card.showsCount},
        {QStringLiteral("countText"), card.countText},
        {QStringLiteral("rotateTitle"), card.rotateTitle},
        {QStringLiteral("rotateSymbol"), card.rotateSymbol},
        {QStringLiteral("rotateEnabled"), card.rotateEnabled},
        {QStringLiteral("localNode"),
         QVariantMap{{QStringLiteral("title"), card.localNode.title},
                     {QStringLiteral("address"), card.localNode.address},
                     {QStringLiteral("cipherLine"), card.localNode.cipherLine}}},
        {QStringLiteral("arrows"), QVariantList{card.arrowActive[0], card.arrowActive[1], card.arrowActive[2]}},
        {QStringLiteral("relays"),
         QVariantList{relayMap(card.guardCard), relayMap(card.middleCard), relayMap(card.exitCard)}},
        {QStringLiteral("showsChips"), card.showsChips},
        {QStringLiteral("chipsCaption"), card.chipsCaption},
        {QStringLiteral("chips"), chips},
    };
    if (store(m_topology, map))
        Q_EMIT topologyChanged();
}

void CircuitMapPresenter::rebuildExitGrid()
{
    const TorStudioViewModel *vm = viewModel();
    // Without a view model, the grid is built from default settings in English.
    const ExitCountryGrid grid =
        ExitCountryGrid::build(vm ? vm->settings() : TorSettings(), vm ? vm->language() : TaviLanguage(TaviLanguage::en));
    // Tiles become maps in the grid's order, keeping the code, flag, name, selection and check
    // symbol.
    QVariantList tiles;
    for (const ExitCountryGrid::Tile &tile : grid.tiles) {
        tiles << QVariantMap{{QStringLiteral("code"), tile.code},
                             {QStringLiteral("flag"), tile.flag},
                             {QStringLiteral("name"), tile.name},
                             {QStringLiteral("selected"), tile.selected},
                             {QStringLiteral("checkSymbol"), tile.checkSymbol}};
    }
    const QVariantMap map{
        {QStringLiteral("title"), grid.title},         {QStringLiteral("symbol"), grid.symbol},
        {QStringLiteral("strictTitle"), grid.strictTitle}, {QStringLiteral("strictOn"), grid.strictOn},
        {QStringLiteral("note"), grid.note},           {QStringLiteral("tiles"), tiles},
    };
    // As with every map here, exitGridChanged fires only when store reports a change.
    if (store(m_exitGrid, map))
        Q_EMIT exitGridChanged();
}
