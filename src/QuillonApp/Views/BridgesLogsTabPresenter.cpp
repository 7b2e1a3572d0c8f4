#include "QuillonApp/Views/BridgesLogsTabPresenter.h"

#include "QuillonApp/Presenters/BridgesCardPresenter.h"
#include "QuillonApp/Presenters/DaemonConsolePresenter.h"
#include "QuillonApp/Presenters/PreferencesCardPresenter.h"
#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

using PreferencesCardPresenter::PreferenceSwitch;

BridgesLogsTabPresenter::BridgesLogsTabPresenter(QObject *parent)
    : QObject(parent)
{
    rebuildModeTiles();
    rebuildChips();
    rebuildPreferenceRows();
    rebuildConsole();
}

BridgesLogsTabPresenter::~BridgesLogsTabPresenter() = default;

void BridgesLogsTabPresenter::setViewModel(TorStudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_viewModel = viewModel;
    if (viewModel) {
        using VM = TorStudioViewModel;
        m_connections << connect(viewModel, &VM::languageChanged, this, [this] {
            rebuildModeTiles();
            rebuildChips();
            rebuildPreferenceRows();
            rebuildVersionLogs();
            Q_EMIT textsChanged();
        });
        for (auto signal : {&VM::torBinaryPathChanged, &VM::obfs4BinaryPathChanged, &VM::snowflakeBinaryPathChanged})
            m_connections << connect(viewModel, signal, this, &BridgesLogsTabPresenter::rebuildChips);
        m_connections << connect(viewModel, &VM::settingsChanged, this, &BridgesLogsTabPresenter::rebuildPreferenceRows);
        m_connections << connect(viewModel, &VM::liveDaemonLogsChanged, this, &BridgesLogsTabPresenter::rebuildConsole);
    }
    rebuildModeTiles();
    rebuildChips();
    rebuildPreferenceRows();
    rebuildConsole();
    rebuildVersionLogs();
    Q_EMIT viewModelChanged();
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

TaviLanguage BridgesLogsTabPresenter::language() const
{
    return m_viewModel ? m_viewModel->language() : TaviLanguage::current();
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
    if (tiles == m_modeTiles)
        return;
    m_modeTiles = tiles;
    Q_EMIT modeTilesChanged();
}

void BridgesLogsTabPresenter::rebuildChips()
{
    QVariantList chips;
    const auto none = std::optional<QString>();
    for (const BridgesCardPresenter::BinaryChip &chip :
         BridgesCardPresenter::binaryChips(m_viewModel ? m_viewModel->torBinaryPath() : none,
                                           m_viewModel ? m_viewModel->obfs4BinaryPath() : none,
                                           m_viewModel ? m_viewModel->snowflakeBinaryPath() : none, language())) {
        chips << QVariantMap{{QStringLiteral("name"), chip.name},
                             {QStringLiteral("statusText"), chip.statusText},
                             {QStringLiteral("tone"), StudioTones::toRaw(chip.tone)},
                             {QStringLiteral("found"), chip.found}};
    }
    if (chips == m_chips)
        return;
    m_chips = chips;
    Q_EMIT chipsChanged();
}

void BridgesLogsTabPresenter::rebuildPreferenceRows()
{
    QVariantList rows;
    const TorSettings settings = m_viewModel ? m_viewModel->settings() : TorSettings();
    for (const PreferencesCardPresenter::SwitchRow &row : PreferencesCardPresenter::switchRows(settings, language())) {
        rows << QVariantMap{{QStringLiteral("id"), row.id},
                            {QStringLiteral("title"), row.title},
                            {QStringLiteral("isOn"), row.isOn}};
    }
    if (rows == m_preferenceRows)
        return;
    m_preferenceRows = rows;
    Q_EMIT preferenceRowsChanged();
}

void BridgesLogsTabPresenter::rebuildConsole()
{
    const QStringList all = m_viewModel ? m_viewModel->liveDaemonLogs() : QStringList();
    const QStringList lines = DaemonConsolePresenter::visibleLines(all);
    const bool copyEnabled = DaemonConsolePresenter::copyEnabled(all);
    if (lines == m_consoleLines && copyEnabled == m_consoleCopyEnabled)
        return;
    m_consoleLines = lines;
    m_consoleCopyEnabled = copyEnabled;
    Q_EMIT consoleChanged();
}

void BridgesLogsTabPresenter::rebuildVersionLogs()
{
    // The old model goes once the footer has moved to the new one.
    TaviVersionLogsViewModel *previous = m_versionLogs;
    m_versionLogs = nullptr;
    if (m_viewModel) {
        m_versionLogs = new TaviVersionLogsViewModel(DaemonConsolePresenter::footerAppName(),
                                                     DaemonConsolePresenter::footerVersion(), m_viewModel->logger(),
                                                     QStringLiteral("deepCobalt"), language(), {}, /*hasClose*/ false, this);
        m_versionLogs->reloadAll();
    }
    Q_EMIT versionLogsChanged();
    if (previous)
        previous->deleteLater();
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
    if (!m_viewModel)
        return;
    if (id == PreferencesCardPresenter::switchId(PreferenceSwitch::hideDockIcon))
        m_viewModel->setHideDockIcon(on);
    else if (id == PreferencesCardPresenter::switchId(PreferenceSwitch::startInMenuBarOnly))
        m_viewModel->setStartInMenuBarOnly(on);
}

void BridgesLogsTabPresenter::copyConsole()
{
    if (!m_viewModel || !DaemonConsolePresenter::copyEnabled(m_viewModel->liveDaemonLogs()))
        return;
    const StudioClipboardRequest request = DaemonConsolePresenter::copyRequest(m_viewModel->liveDaemonLogs());
    m_viewModel->copyToClipboard(request.text, request.labelEN, request.labelTR);
}
