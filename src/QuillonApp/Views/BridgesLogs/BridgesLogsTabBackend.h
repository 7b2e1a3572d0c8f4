#pragma once

#include "QuillonApp/Presenters/BridgesCardPresenter.h"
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

    // Bridges card. modeTiles in mode order; chips: tor, obfs4proxy/lyrebird, snowflake-client.
    Q_PROPERTY(QString bridgesTitle READ bridgesTitle NOTIFY textsChanged)
    Q_PROPERTY(QString bridgesSymbol READ bridgesSymbol CONSTANT)
    Q_PROPERTY(QString saveButton READ saveButton NOTIFY textsChanged)
    Q_PROPERTY(QString saveSymbol READ saveSymbol CONSTANT)
    Q_PROPERTY(QString linesCaption READ linesCaption NOTIFY textsChanged)
    Q_PROPERTY(QString selectedSymbol READ selectedSymbol CONSTANT)
    Q_PROPERTY(QList<BridgesCardPresenter::ModeTile> modeTiles READ modeTiles NOTIFY modeTilesChanged)
    Q_PROPERTY(QList<BridgesCardPresenter::BinaryChip> chips READ chips NOTIFY chipsChanged)

    // Preferences card.
    Q_PROPERTY(QString preferencesTitle READ preferencesTitle NOTIFY textsChanged)
    Q_PROPERTY(QString preferencesSymbol READ preferencesSymbol CONSTANT)
    Q_PROPERTY(QString languageRowTitle READ languageRowTitle NOTIFY textsChanged)
    Q_PROPERTY(QList<PreferencesCardPresenter::SwitchRow> preferenceRows READ preferenceRows NOTIFY preferenceRowsChanged)
    Q_PROPERTY(QList<PreferencesCardPresenter::ShortcutChip> shortcutChips READ shortcutChips NOTIFY textsChanged)

    // Console card: the last 40 lines, oldest first.
    Q_PROPERTY(QString consoleTitle READ consoleTitle NOTIFY textsChanged)
    Q_PROPERTY(QString consoleSymbol READ consoleSymbol CONSTANT)
    Q_PROPERTY(QString consoleCopyButton READ consoleCopyButton NOTIFY textsChanged)
    Q_PROPERTY(QString consoleCopySymbol READ consoleCopySymbol CONSTANT)
    Q_PROPERTY(QString consolePlaceholder READ consolePlaceholder NOTIFY textsChanged)
    Q_PROPERTY(QStringList consoleLines READ consoleLines NOTIFY consoleChanged)
    Q_PROPERTY(bool consoleCopyEnabled READ consoleCopyEnabled NOTIFY consoleChanged)

    // The version footer: made anew for each language, over the view model's logger.
    Q_PROPERTY(TaviVersionLogsViewModel *versionLogs READ versionLogs NOTIFY versionLogsChanged)

public:
    explicit BridgesLogsTabBackend(QObject *parent = nullptr);
    ~BridgesLogsTabBackend() override;

    QString selectedMode() const { return m_selectedMode; }
    void setSelectedMode(const QString &mode);

    QString bridgesTitle() const;
    static QString bridgesSymbol();
    QString saveButton() const;
    static QString saveSymbol();
    QString linesCaption() const;
    static QString selectedSymbol();
    QList<BridgesCardPresenter::ModeTile> modeTiles() const { return m_modeTiles; }
    QList<BridgesCardPresenter::BinaryChip> chips() const { return m_chips; }
    QString preferencesTitle() const;
    static QString preferencesSymbol();
    QString languageRowTitle() const;
    QList<PreferencesCardPresenter::SwitchRow> preferenceRows() const { return m_preferenceRows; }
    QList<PreferencesCardPresenter::ShortcutChip> shortcutChips() const;
    QString consoleTitle() const;
    static QString consoleSymbol();
    QString consoleCopyButton() const;
    static QString consoleCopySymbol();
    QString consolePlaceholder() const;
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
