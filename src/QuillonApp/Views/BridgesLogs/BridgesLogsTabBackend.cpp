/*
 * Keeps the Bridges & Logs tab's four display values (bridges card, preferences card, daemon
 * console and version footer), each rebuilt from its presenter by its own rebuild method. The
 * constructor builds them all with no view model, so QML sees defaults at once. attach then links
 * view-model signals to the rebuild that reads them, and a language change rebuilds everything.
 * The selected mode comes from QML, not from the view model. Each card signals only when store
 * reports a new value.
 */
#include "QuillonApp/Views/BridgesLogs/BridgesLogsTabBackend.h"

#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

using Switch = PreferencesCard::Switch;

BridgesLogsTabBackend::BridgesLogsTabBackend(QObject *parent)
    : StudioViewBackend(parent)
{
    rebuildAll();
}

BridgesLogsTabBackend::~BridgesLogsTabBackend() = default;

void BridgesLogsTabBackend::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    // Every card holds translated text, so a language change rebuilds all four, the footer
    // included.
    follow(vm, {&VM::languageChanged}, [this] { rebuildAll(); });
    follow(vm, {&VM::torBinaryPathChanged, &VM::obfs4BinaryPathChanged, &VM::snowflakeBinaryPathChanged},
           [this] { rebuildBridges(); });
    follow(vm, {&VM::settingsChanged}, [this] { rebuildPreferences(); });
    follow(vm, {&VM::liveDaemonLogsChanged}, [this] { rebuildDaemonConsole(); });
}

void BridgesLogsTabBackend::rebuildAll()
{
    rebuildBridges();
    rebuildPreferences();
    rebuildDaemonConsole();
    rebuildVersionLogs();
}

void BridgesLogsTabBackend::setSelectedMode(const QString &mode)
{
    if (mode == m_selectedMode)
        return;
    m_selectedMode = mode;
    Q_EMIT selectedModeChanged();
    // Only the bridges card reads the mode, so it alone is rebuilt.
    rebuildBridges();
}

void BridgesLogsTabBackend::rebuildBridges()
{
    BridgesCard::Inputs in;
    // The raw string is kept as given. A value fromRaw rejects, e.g. "bogus", draws the tiles as
    // Disabled while selectedMode still reads "bogus".
    in.selectedMode = TorBridgeMode::fromRaw(m_selectedMode).value_or(TorBridgeMode::disabled);
    in.language = language();
    if (const TorStudioViewModel *vm = viewModel()) {
        in.torBinaryPath = vm->torBinaryPath();
        in.obfs4BinaryPath = vm->obfs4BinaryPath();
        in.snowflakeBinaryPath = vm->snowflakeBinaryPath();
    }
    if (store(m_bridges, BridgesCard::build(in)))
        Q_EMIT bridgesChanged();
}

void BridgesLogsTabBackend::rebuildPreferences()
{
    const TorSettings settings = viewModel() ? viewModel()->settings() : TorSettings();
    if (store(m_preferences, PreferencesCard::build({settings, language()})))
        Q_EMIT preferencesChanged();
}

void BridgesLogsTabBackend::rebuildDaemonConsole()
{
    const QStringList all = viewModel() ? viewModel()->liveDaemonLogs() : QStringList();
    if (store(m_daemonConsole, DaemonConsole::build({all, language()})))
        Q_EMIT daemonConsoleChanged();
}

void BridgesLogsTabBackend::rebuildVersionLogs()
{
    // Each call makes a new footer parented to this backend and loads it before handing it to
    // replace. Without a view model, null is handed over instead.
    TaviVersionLogsViewModel *footer = nullptr;
    if (TorStudioViewModel *vm = viewModel()) {
        footer = new TaviVersionLogsViewModel(DaemonConsole::footerAppName(),
                                              DaemonConsole::footerVersion(), vm->logger(),
                                              QStringLiteral("deepCobalt"), language(), {}, /*hasClose*/ false, this);
        footer->reloadAll();
    }
    replace(m_versionLogs, footer, this, &BridgesLogsTabBackend::versionLogsChanged);
}

BridgesCardTileGrid BridgesLogsTabBackend::tileGrid(double width) const
{
    return BridgesCard::tileGrid(width);
}

void BridgesLogsTabBackend::setPreferenceSwitch(const QString &id, bool on)
{
    using VM = TorStudioViewModel;
    flipSwitch(id, on,
               {{PreferencesCard::switchId(Switch::hideDockIcon), &VM::setHideDockIcon},
                {PreferencesCard::switchId(Switch::startInMenuBarOnly), &VM::setStartInMenuBarOnly}});
}

void BridgesLogsTabBackend::copyConsole()
{
    const TorStudioViewModel *vm = viewModel();
    // Whether copy is allowed is judged from the logs at the moment of the press, not from the
    // stored m_daemonConsole.
    if (vm && DaemonConsole::build({vm->liveDaemonLogs(), language()}).copyEnabled)
        copyToClipboard(DaemonConsole::copyRequest(vm->liveDaemonLogs()));
}
