#include "QuillonApp/Views/BridgesLogsTabPresenter.h"

#include "QuillonApp/Presenters/BridgesCardPresenter.h"
#include "QuillonApp/Presenters/DaemonConsolePresenter.h"
#include "QuillonApp/Presenters/PreferencesCardPresenter.h"
#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

using PreferencesCardPresenter::PreferenceSwitch;

BridgesLogsTabPresenter::BridgesLogsTabPresenter(QObject *parent)
    : StudioViewPresenter(parent)
{
    rebuildAll();
}

BridgesLogsTabPresenter::~BridgesLogsTabPresenter() = default;

void BridgesLogsTabPresenter::attach(TorStudioViewModel &vm)
{
    using VM = TorStudioViewModel;
    follow(vm, {&VM::languageChanged}, [this] { rebuildAll(); });
    follow(vm, {&VM::torBinaryPathChanged, &VM::obfs4BinaryPathChanged, &VM::snowflakeBinaryPathChanged},
           [this] { rebuildChips(); });
    follow(vm, {&VM::settingsChanged}, [this] { rebuildPreferenceRows(); });
    follow(vm, {&VM::liveDaemonLogsChanged}, [this] { rebuildConsole(); });
}

void BridgesLogsTabPresenter::rebuildAll()
{
    rebuildModeTiles();
    rebuildChips();
    rebuildPreferenceRows();
    rebuildConsole();
    rebuildVersionLogs();
    Q_EMIT textsChanged();
}

void BridgesLogsTabPresenter::setSelectedMode(const QString &mode)
{
    if (mode == m_selectedMode)
        return;
    m_selectedMode = mode;
    Q_EMIT selectedModeChanged();
    rebuildModeTiles();
}

void BridgesLogsTabPresenter::rebuildModeTiles()
{
    const TorBridgeMode selected = TorBridgeMode::fromRaw(m_selectedMode).value_or(TorBridgeMode::disabled);
    QVariantList tiles;
    for (const BridgesCardPresenter::ModeTile &tile : BridgesCardPresenter::modeTiles(selected, language())) {
        tiles << QVariantMap{{QStringLiteral("id"), tile.id},
                             {QStringLiteral("title"), tile.title},
                             {QStringLiteral("subtitle"), tile.subtitle},
                             {QStringLiteral("selected"), tile.selected}};
    }
    if (store(m_modeTiles, tiles))
        Q_EMIT modeTilesChanged();
}

void BridgesLogsTabPresenter::rebuildChips()
{
    QVariantList chips;
    const TorStudioViewModel *vm = viewModel();
    const auto none = std::optional<QString>();
    for (const BridgesCardPresenter::BinaryChip &chip :
         BridgesCardPresenter::binaryChips(vm ? vm->torBinaryPath() : none, vm ? vm->obfs4BinaryPath() : none,
                                           vm ? vm->snowflakeBinaryPath() : none, language())) {
        chips << QVariantMap{{QStringLiteral("name"), chip.name},
                             {QStringLiteral("statusText"), chip.statusText},
                             {QStringLiteral("tone"), StudioTones::toRaw(chip.tone)},
                             {QStringLiteral("found"), chip.found}};
    }
    if (store(m_chips, chips))
        Q_EMIT chipsChanged();
}

void BridgesLogsTabPresenter::rebuildPreferenceRows()
{
    QVariantList rows;
    const TorSettings settings = viewModel() ? viewModel()->settings() : TorSettings();
    for (const PreferencesCardPresenter::SwitchRow &row : PreferencesCardPresenter::switchRows(settings, language())) {
        rows << QVariantMap{{QStringLiteral("id"), row.id},
                            {QStringLiteral("title"), row.title},
                            {QStringLiteral("isOn"), row.isOn}};
    }
    if (store(m_preferenceRows, rows))
        Q_EMIT preferenceRowsChanged();
}

void BridgesLogsTabPresenter::rebuildConsole()
{
    const QStringList all = viewModel() ? viewModel()->liveDaemonLogs() : QStringList();
    const bool linesMoved = store(m_consoleLines, DaemonConsolePresenter::visibleLines(all));
    const bool copyMoved = store(m_consoleCopyEnabled, DaemonConsolePresenter::copyEnabled(all));
    if (linesMoved || copyMoved)
        Q_EMIT consoleChanged();
}

void BridgesLogsTabPresenter::rebuildVersionLogs()
{
    TaviVersionLogsViewModel *footer = nullptr;
    if (TorStudioViewModel *vm = viewModel()) {
        footer = new TaviVersionLogsViewModel(DaemonConsolePresenter::footerAppName(),
                                              DaemonConsolePresenter::footerVersion(), vm->logger(),
                                              QStringLiteral("deepCobalt"), language(), {}, /*hasClose*/ false, this);
        footer->reloadAll();
    }
    replace(m_versionLogs, footer, this, &BridgesLogsTabPresenter::versionLogsChanged);
}

QString BridgesLogsTabPresenter::bridgesTitle() const
{
    return BridgesCardPresenter::texts(language()).title;
}

QString BridgesLogsTabPresenter::bridgesSymbol()
{
    return BridgesCardPresenter::texts(TaviLanguage::en).titleSymbol;
}

QString BridgesLogsTabPresenter::saveButton() const
{
    return BridgesCardPresenter::texts(language()).saveButton;
}

QString BridgesLogsTabPresenter::saveSymbol()
{
    return BridgesCardPresenter::texts(TaviLanguage::en).saveSymbol;
}

QString BridgesLogsTabPresenter::linesCaption() const
{
    return BridgesCardPresenter::texts(language()).linesCaption;
}

QString BridgesLogsTabPresenter::selectedSymbol()
{
    return BridgesCardPresenter::texts(TaviLanguage::en).selectedSymbol;
}

QString BridgesLogsTabPresenter::preferencesTitle() const
{
    return PreferencesCardPresenter::texts(language()).title;
}

QString BridgesLogsTabPresenter::preferencesSymbol()
{
    return PreferencesCardPresenter::texts(TaviLanguage::en).titleSymbol;
}

QString BridgesLogsTabPresenter::languageRowTitle() const
{
    return PreferencesCardPresenter::texts(language()).languageRow;
}

QVariantList BridgesLogsTabPresenter::shortcutChips() const
{
    QVariantList chips;
    for (const PreferencesCardPresenter::ShortcutChip &chip : PreferencesCardPresenter::shortcutChips(language()))
        chips << QVariantMap{{QStringLiteral("keys"), chip.keys}, {QStringLiteral("label"), chip.label}};
    return chips;
}

QString BridgesLogsTabPresenter::consoleTitle() const
{
    return DaemonConsolePresenter::texts(language()).title;
}

QString BridgesLogsTabPresenter::consoleSymbol()
{
    return DaemonConsolePresenter::texts(TaviLanguage::en).titleSymbol;
}

QString BridgesLogsTabPresenter::consoleCopyButton() const
{
    return DaemonConsolePresenter::texts(language()).copyButton;
}

QString BridgesLogsTabPresenter::consoleCopySymbol()
{
    return DaemonConsolePresenter::texts(TaviLanguage::en).copySymbol;
}

QString BridgesLogsTabPresenter::consolePlaceholder() const
{
    return DaemonConsolePresenter::texts(language()).placeholder;
}

QVariantMap BridgesLogsTabPresenter::tileGrid(double width) const
{
    const BridgesCardPresenter::TileGrid grid = BridgesCardPresenter::tileGrid(width);
    return {{QStringLiteral("columns"), grid.columns}, {QStringLiteral("columnWidth"), grid.columnWidth}};
}

void BridgesLogsTabPresenter::setPreferenceSwitch(const QString &id, bool on)
{
    using VM = TorStudioViewModel;
    flipSwitch(id, on,
               {{PreferencesCardPresenter::switchId(PreferenceSwitch::hideDockIcon), &VM::setHideDockIcon},
                {PreferencesCardPresenter::switchId(PreferenceSwitch::startInMenuBarOnly), &VM::setStartInMenuBarOnly}});
}

void BridgesLogsTabPresenter::copyConsole()
{
    const TorStudioViewModel *vm = viewModel();
    if (vm && DaemonConsolePresenter::copyEnabled(vm->liveDaemonLogs()))
        copyToClipboard(DaemonConsolePresenter::copyRequest(vm->liveDaemonLogs()));
}
