#pragma once

#include "QuillonApp/Presenters/BridgesCard.h"
#include "QuillonApp/Presenters/DaemonConsole.h"
#include "QuillonApp/Presenters/PreferencesCard.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

// The Bridges & Logs tab as QML reads it: the bridges card (tiles for the editor's mode, the
// executable chips, the tile grid), the preferences card, the daemon console and the version
// footer's model, each rebuilt from its presenter whenever a view-model value it reads changes.
// In BridgesAndLogsView.qml:
//     BridgesLogsTabBackend { id: backend; viewModel: root.viewModel; selectedMode: editor.selectedMode }
class BridgesLogsTabBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    // The editor's mode (raw value); selects a tile.
    Q_PROPERTY(QString selectedMode READ selectedMode WRITE setSelectedMode NOTIFY selectedModeChanged)

    Q_PROPERTY(BridgesCard bridges READ bridges NOTIFY bridgesChanged)
    Q_PROPERTY(PreferencesCard preferences READ preferences NOTIFY preferencesChanged)
    Q_PROPERTY(DaemonConsole daemonConsole READ daemonConsole NOTIFY daemonConsoleChanged)

    // The version footer: made anew for each language, over the view model's logger.
    Q_PROPERTY(TaviVersionLogsViewModel *versionLogs READ versionLogs NOTIFY versionLogsChanged)

public:
    explicit BridgesLogsTabBackend(QObject *parent = nullptr);
    ~BridgesLogsTabBackend() override;

    QString selectedMode() const { return m_selectedMode; }
    void setSelectedMode(const QString &mode);

    BridgesCard bridges() const { return m_bridges; }
    PreferencesCard preferences() const { return m_preferences; }
    DaemonConsole daemonConsole() const { return m_daemonConsole; }
    TaviVersionLogsViewModel *versionLogs() const { return m_versionLogs; }

    // The tile grid for a width.
    Q_INVOKABLE BridgesCardTileGrid tileGrid(double width) const;
    // The preference switch with this id ("hideDockIcon", "startInMenuBarOnly") was flipped.
    Q_INVOKABLE void setPreferenceSwitch(const QString &id, bool on);
    // Copy on the console: every kept line, joined by line feeds.
    Q_INVOKABLE void copyConsole();

Q_SIGNALS:
    void selectedModeChanged();
    void bridgesChanged();
    void preferencesChanged();
    void daemonConsoleChanged();
    void versionLogsChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    void rebuildAll() override;

private:
    void rebuildBridges();
    void rebuildPreferences();
    void rebuildDaemonConsole();
    void rebuildVersionLogs();

    QString m_selectedMode = QStringLiteral("disabled");
    BridgesCard m_bridges;
    PreferencesCard m_preferences;
    DaemonConsole m_daemonConsole;
    TaviVersionLogsViewModel *m_versionLogs = nullptr;
};
