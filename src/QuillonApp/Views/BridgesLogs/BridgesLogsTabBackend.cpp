#include "QuillonApp/Views/BridgesLogs/BridgesLogsTabBackend.h"

#include "QuillonApp/Presenters/BridgesCardPresenter.h"
#include "QuillonApp/Presenters/DaemonConsolePresenter.h"
#include "QuillonApp/Presenters/PreferencesCardPresenter.h"
#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

using PreferencesCardPresenter::PreferenceSwitch;

BridgesLogsTabBackend::BridgesLogsTabBackend(QObject *parent)
    : StudioViewBackend(parent)
{
    rebuildAll();
}

BridgesLogsTabBackend::~BridgesLogsTabBackend() = default;

void BridgesLogsTabBackend::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    follow(vm, {&VM::languageChanged}, [this] { rebuildAll(); });
    follow(vm, {&VM::torBinaryPathChanged, &VM::obfs4BinaryPathChanged, &VM::snowflakeBinaryPathChanged},
           [this] { rebuildChips(); });
    follow(vm, {&VM::settingsChanged}, [this] { rebuildPreferenceRows(); });
    follow(vm, {&VM::liveDaemonLogsChanged}, [this] { rebuildConsole(); });
}

void BridgesLogsTabBackend::rebuildAll()
{
    rebuildModeTiles();
    rebuildChips();
    rebuildPreferenceRows();
    rebuildConsole();
    rebuildVersionLogs();
    Q_EMIT textsChanged();
}

void BridgesLogsTabBackend::setSelectedMode(const QString &mode)
{
    if (mode == m_selectedMode)
        return;
    m_selectedMode = mode;
    Q_EMIT selectedModeChanged();
    rebuildModeTiles();
}

void BridgesLogsTabBackend::rebuildModeTiles()
{
    const TorBridgeMode selected = TorBridgeMode::fromRaw(m_selectedMode).value_or(TorBridgeMode::disabled);
    if (store(m_modeTiles, BridgesCardPresenter::modeTiles(selected, language())))
        Q_EMIT modeTilesChanged();
}

void BridgesLogsTabBackend::rebuildChips()
{
    const TorStudioViewModel *vm = viewModel();
    const auto none = std::optional<QString>();
    const QList<BridgesCardPresenter::BinaryChip> chips = BridgesCardPresenter::binaryChips(vm ? vm->torBinaryPath() : none, vm ? vm->obfs4BinaryPath() : none,
                                           vm ? vm->snowflakeBinaryPath() : none, language());
    if (store(m_chips, chips))
        Q_EMIT chipsChanged();
}

void BridgesLogsTabBackend::rebuildPreferenceRows()
{
    const TorSettings settings = viewModel() ? viewModel()->settings() : TorSettings();
    if (store(m_preferenceRows, PreferencesCardPresenter::switchRows(settings, language())))
        Q_EMIT preferenceRowsChanged();
}

void BridgesLogsTabBackend::rebuildConsole()
{
    const QStringList all = viewModel() ? viewModel()->liveDaemonLogs() : QStringList();
    const bool linesMoved = store(m_consoleLines, DaemonConsolePresenter::visibleLines(all));
    const bool copyMoved = store(m_consoleCopyEnabled, DaemonConsolePresenter::copyEnabled(all));
    if (linesMoved || copyMoved)
        Q_EMIT consoleChanged();
}

void BridgesLogsTabBackend::rebuildVersionLogs()
{
    TaviVersionLogsViewModel *footer = nullptr;
    if (TorStudioViewModel *vm = viewModel()) {
        footer = new TaviVersionLogsViewModel(DaemonConsolePresenter::footerAppName(),
                                              DaemonConsolePresenter::footerVersion(), vm->logger(),
                                              QStringLiteral("deepCobalt"), language(), {}, /*hasClose*/ false, this);
        footer->reloadAll();
    }
    replace(m_versionLogs, footer, this, &BridgesLogsTabBackend::versionLogsChanged);
}

QList<PreferencesCardPresenter::ShortcutChip> BridgesLogsTabBackend::shortcutChips() const
{
    return PreferencesCardPresenter::shortcutChips(language());
}

BridgesCardPresenter::TileGrid BridgesLogsTabBackend::tileGrid(double width) const
{
    return BridgesCardPresenter::tileGrid(width);
}

void BridgesLogsTabBackend::setPreferenceSwitch(const QString &id, bool on)
{
    using VM = TorStudioViewModel;
    flipSwitch(id, on,
               {{PreferencesCardPresenter::switchId(PreferenceSwitch::hideDockIcon), &VM::setHideDockIcon},
                {PreferencesCardPresenter::switchId(PreferenceSwitch::startInMenuBarOnly), &VM::setStartInMenuBarOnly}});
}

void BridgesLogsTabBackend::copyConsole()
{
    const TorStudioViewModel *vm = viewModel();
    if (vm && DaemonConsolePresenter::copyEnabled(vm->liveDaemonLogs()))
        copyToClipboard(DaemonConsolePresenter::copyRequest(vm->liveDaemonLogs()));
}
