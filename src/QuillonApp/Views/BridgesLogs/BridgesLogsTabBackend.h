#pragma once

#include "QuillonApp/Presenters/BridgesCardPresenter.h"
#include "QuillonApp/Presenters/DaemonConsolePresenter.h"
#include "QuillonApp/Presenters/PreferencesCardPresenter.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

// The Bridges & Logs tab as QML reads it: the bridges card (tiles for the editor's mode, the
// executable chips, the tile grid), the preferences card, the daemon console and the version
// footer's model, rebuilt from the presenters whenever a view-model value they read changes.
// In BridgesAndLogsView.qml:
//     BridgesLogsTabBackend { id: backend; viewModel: root.viewModel; selectedMode: editor.selectedMode }
class BridgesLogsTabBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    // The editor's mode (raw value); selects a tile.
    Q_PROPERTY(QString selectedMode READ selectedMode WRITE setSelectedMode NOTIFY selectedModeChanged)

    // The cards' fixed texts and header symbols, in the view model's language.
    Q_PROPERTY(BridgesCardPresenter::Texts bridgesTexts READ bridgesTexts NOTIFY textsChanged)
    Q_PROPERTY(PreferencesCardPresenter::Texts preferencesTexts READ preferencesTexts NOTIFY textsChanged)
    Q_PROPERTY(DaemonConsolePresenter::Texts consoleTexts READ consoleTexts NOTIFY textsChanged)

    // Bridges card. modeTiles in mode order; chips: tor, obfs4proxy/lyrebird, snowflake-client.
    Q_PROPERTY(QList<BridgesCardPresenter::ModeTile> modeTiles READ modeTiles NOTIFY modeTilesChanged)
    Q_PROPERTY(QList<BridgesCardPresenter::BinaryChip> chips READ chips NOTIFY chipsChanged)

    // Preferences card.
    Q_PROPERTY(QList<PreferencesCardPresenter::SwitchRow> preferenceRows READ preferenceRows NOTIFY preferenceRowsChanged)
    Q_PROPERTY(QList<PreferencesCardPresenter::ShortcutChip> shortcutChips READ shortcutChips NOTIFY textsChanged)

    // Console card: the last 40 lines, oldest first.
    Q_PROPERTY(QStringList consoleLines READ consoleLines NOTIFY consoleChanged)
    Q_PROPERTY(bool consoleCopyEnabled READ consoleCopyEnabled NOTIFY consoleChanged)

    // The version footer: made anew for each language, over the view model's logger.
    Q_PROPERTY(TaviVersionLogsViewModel *versionLogs READ versionLogs NOTIFY versionLogsChanged)

public:
    explicit BridgesLogsTabBackend(QObject *parent = nullptr);
    ~BridgesLogsTabBackend() override;

    QString selectedMode() const { return m_selectedMode; }
    void setSelectedMode(const QString &mode);

    BridgesCardPresenter::Texts bridgesTexts() const { return BridgesCardPresenter::texts(language()); }
    PreferencesCardPresenter::Texts preferencesTexts() const { return PreferencesCardPresenter::texts(language()); }
    DaemonConsolePresenter::Texts consoleTexts() const { return DaemonConsolePresenter::texts(language()); }
    QList<BridgesCardPresenter::ModeTile> modeTiles() const { return m_modeTiles; }
    QList<BridgesCardPresenter::BinaryChip> chips() const { return m_chips; }
    QList<PreferencesCardPresenter::SwitchRow> preferenceRows() const { return m_preferenceRows; }
    QList<PreferencesCardPresenter::ShortcutChip> shortcutChips() const;
    QStringList consoleLines() const { return m_consoleLines; }
    bool consoleCopyEnabled() const { return m_consoleCopyEnabled; }
    TaviVersionLogsViewModel *versionLogs() const { return m_versionLogs; }

    // The tile grid for a width.
    Q_INVOKABLE BridgesCardPresenter::TileGrid tileGrid(double width) const;
    // The preference switch with this id ("hideDockIcon", "startInMenuBarOnly") was flipped.
    Q_INVOKABLE void setPreferenceSwitch(const QString &id, bool on);
    // Copy on the console: every kept line, joined by line feeds.
    Q_INVOKABLE void copyConsole();

Q_SIGNALS:
    void selectedModeChanged();
    void textsChanged();
    void modeTilesChanged();
    void chipsChanged();
    void preferenceRowsChanged();
    void consoleChanged();
    void versionLogsChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    // Every part, then every text announced.
    void rebuildAll() override;

private:
    void rebuildModeTiles();
    void rebuildChips();
    void rebuildPreferenceRows();
    void rebuildConsole();
    void rebuildVersionLogs();

    QString m_selectedMode = QStringLiteral("disabled");
    QList<BridgesCardPresenter::ModeTile> m_modeTiles;
    QList<BridgesCardPresenter::BinaryChip> m_chips;
    QList<PreferencesCardPresenter::SwitchRow> m_preferenceRows;
    QStringList m_consoleLines;
    bool m_consoleCopyEnabled = false;
    TaviVersionLogsViewModel *m_versionLogs = nullptr;
};
