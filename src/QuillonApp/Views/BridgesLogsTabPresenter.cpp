/*
 * Presents the Bridges & Logs tab to QML as separate lists and strings: mode tiles, executable
 * chips, preference rows, console lines with a copy flag, a version footer, and text getters. Each
 * list has a rebuild method that asks a presenter namespace for the value and signals only when
 * store reports a change. The constructor runs rebuildAll with no view model to fill defaults, and
 * attach then routes view-model signals to the matching rebuild. The text getters read the
 * language on each call and share one textsChanged signal, raised at the end of rebuildAll.
 */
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
    // Language touches every list and every text getter, hence rebuildAll, which also emits
    // textsChanged.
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
    // Only the tiles depend on the chosen mode. A raw value fromRaw rejects is kept as set but
    // drawn as Disabled.
    rebuildModeTiles();
}

void BridgesLogsTabPresenter::rebuildModeTiles()
{
    const TorBridgeMode selected = TorBridgeMode::fromRaw(m_selectedMode).value_or(TorBridgeMode::disabled);
    if (store(m_modeTiles, BridgesCardPresenter::modeTiles(selected, language())))
        Q_EMIT modeTilesChanged();
}

void BridgesLogsTabPresenter::rebuildChips()
{
    const TorStudioViewModel *vm = viewModel();
    // With no view model, each of the three paths is passed to binaryChips as an empty optional.
    const auto none = std::optional<QString>();
    const QList<BridgesCardPresenter::BinaryChip> chips = BridgesCardPresenter::binaryChips(vm ? vm->torBinaryPath() : none, vm ? vm->obfs4BinaryPath() : none,
                                           vm ? vm->snowflakeBinaryPath() : none, language());
    if (store(m_chips, chips))
        Q_EMIT chipsChanged();
}

void BridgesLogsTabPresenter::rebuildPreferenceRows()
{
    const TorSettings settings = viewModel() ? viewModel()->settings() : TorSettings();
    if (store(m_preferenceRows, PreferencesCardPresenter::switchRows(settings, language())))
        Q_EMIT preferenceRowsChanged();
}

void BridgesLogsTabPresenter::rebuildConsole()
{
    const QStringList all = viewModel() ? viewModel()->liveDaemonLogs() : QStringList();
    // Both stores run before the test, so each field is updated even when the other also moved.
    // Joining them with || would skip the second store once the first reported a change. One
    // consoleChanged covers both fields.
    const bool linesMoved = store(m_consoleLines, DaemonConsolePresenter::visibleLines(all));
    const bool copyMoved = store(m_consoleCopyEnabled, DaemonConsolePresenter::copyEnabled(all));
    if (linesMoved || copyMoved)
        Q_EMIT consoleChanged();
}

void BridgesLogsTabPresenter::rebuildVersionLogs()
{
    // Each call makes a new footer parented to this presenter and reloaded before replace takes
    // it. With no view model, the footer is null.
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
    // Titles and captions are read in the current language on each call. QML learns of a new
    // language through textsChanged.
    return BridgesCardPresenter::texts(language()).title;
}

QString BridgesLogsTabPresenter::bridgesSymbol()
{
    // Symbols are read from the English texts, so they stay the same in every language.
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

QList<PreferencesCardPresenter::ShortcutChip> BridgesLogsTabPresenter::shortcutChips() const
{
    // Shortcut chips are rebuilt on every call rather than stored.
    return PreferencesCardPresenter::shortcutChips(language());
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

BridgesCardPresenter::TileGrid BridgesLogsTabPresenter::tileGrid(double width) const
{
    return BridgesCardPresenter::tileGrid(width);
}

void BridgesLogsTabPresenter::setPreferenceSwitch(const QString &id, bool on)
{
    using VM = TorStudioViewModel;
    // The id is matched against the two ids from switchId, each paired with the view-model setter
    // it drives.
    flipSwitch(id, on,
               {{PreferencesCardPresenter::switchId(PreferenceSwitch::hideDockIcon), &VM::setHideDockIcon},
                {PreferencesCardPresenter::switchId(PreferenceSwitch::startInMenuBarOnly), &VM::setStartInMenuBarOnly}});
}

void BridgesLogsTabPresenter::copyConsole()
{
    const TorStudioViewModel *vm = viewModel();
    // Whether copy is allowed is checked against the current logs at the press. The copied text is
    // built from the full log list by copyRequest.
    if (vm && DaemonConsolePresenter::copyEnabled(vm->liveDaemonLogs()))
        copyToClipboard(DaemonConsolePresenter::copyRequest(vm->liveDaemonLogs()));
}
