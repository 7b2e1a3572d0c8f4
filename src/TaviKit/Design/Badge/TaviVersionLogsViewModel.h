#pragma once

#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Design/Badge/TaviFeedbackButtonModel.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviLogLevel.h"
#include "TaviKit/Utilities/TaviReleaseLogRecord.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The state and texts of the version and logs screen of one application: its
// version card, the release history from the release log in the application
// bundle, and the newest entries of its runtime log with a level filter and
// the Refresh, Copy, Folder and Clear actions. One instance lives as long as
// one showing of the screen; a fresh one starts at "All" with the "Copy" label.
class TaviVersionLogsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its host")

    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString paletteName READ paletteName CONSTANT)
    Q_PROPERTY(QString language READ languageCode CONSTANT)
    Q_PROPERTY(bool hasClose READ hasClose CONSTANT)
    // The identity whose emblem the header shows; empty: the running program's mark.
    Q_PROPERTY(QString emblemApp READ emblemApp CONSTANT)
    // The labelled feedback button of the version card.
    Q_PROPERTY(TaviFeedbackButtonModel *feedback READ feedback CONSTANT)

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString versionCardTitle READ versionCardTitle CONSTANT)
    Q_PROPERTY(QString versionCardDescription READ versionCardDescription CONSTANT)
    Q_PROPERTY(QString badgeText READ badgeText CONSTANT)
    Q_PROPERTY(QString versionChipTitle READ versionChipTitle CONSTANT)
    Q_PROPERTY(QString versionChipValue READ versionChipValue CONSTANT)
    Q_PROPERTY(QString buildChipTitle READ buildChipTitle CONSTANT)
    Q_PROPERTY(QString buildChipValue READ buildChipValue CONSTANT)
    Q_PROPERTY(QString shortVersion READ shortVersion CONSTANT)
    Q_PROPERTY(QString logFileName READ logFileName CONSTANT)
    Q_PROPERTY(QString releaseCardTitle READ releaseCardTitle CONSTANT)
    Q_PROPERTY(QString releasesEmptyText READ releasesEmptyText CONSTANT)
    Q_PROPERTY(QString logsCardTitle READ logsCardTitle CONSTANT)
    Q_PROPERTY(QString logsEmptyText READ logsEmptyText CONSTANT)
    Q_PROPERTY(QStringList levelSegments READ levelSegments CONSTANT)
    Q_PROPERTY(QString refreshTooltip READ refreshTooltip CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
    Q_PROPERTY(QString folderLabel READ folderLabel CONSTANT)
    Q_PROPERTY(QString clearLabel READ clearLabel CONSTANT)

    Q_PROPERTY(int selectedLevelIndex READ selectedLevelIndex WRITE setSelectedLevelIndex NOTIFY selectedLevelChanged)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY copyStatusChanged)
    Q_PROPERTY(QVariantList entries READ entryRows NOTIFY entriesChanged)
    Q_PROPERTY(QVariantList releases READ releaseRows NOTIFY releasesChanged)

public:
    static constexpr int displayLimit = 120;
    static constexpr int exportLimit = 250;

    // What the last Copy did.
    enum class CopyStatus { idle, copied, nothingToCopy };

    TaviVersionLogsViewModel(const QString &appName, const TaviAppVersion &version, TaviAppLogger &logger,
                             const QString &paletteName, TaviLanguage language,
                             const QList<TaviReleaseLogRecord> &fallbackReleases, bool hasClose,
                             QObject *parent = nullptr);

    // Where the release log is read from (the main bundle unless set).
    void setReleaseBundle(const TaviBundle &bundle) { m_bundle = bundle; }

    QString appName() const { return m_appName; }
    QString paletteName() const { return m_paletteName; }
    QString languageCode() const { return m_language.rawValue(); }
    bool hasClose() const { return m_hasClose; }
    TaviAppLogger &logger() const { return m_logger; }
    QString emblemApp() const;
    TaviFeedbackButtonModel *feedback() const { return m_feedback; }

    QString title() const;
    QString versionCardTitle() const;
    QString versionCardDescription() const;
    QString badgeText() const;
    QString versionChipTitle() const;
    QString versionChipValue() const;
    QString buildChipTitle() const;
    QString buildChipValue() const;
    QString shortVersion() const { return m_version.shortVersion; }
    QString logFileName() const;
    QString releaseCardTitle() const;
    QString releasesEmptyText() const;
    QString logsCardTitle() const;
    QString logsEmptyText() const;
    QStringList levelSegments() const;
    QString refreshTooltip() const;
    // The sheet's close button, which shows its symbol alone.
    QString closeLabel() const;
    QString copyLabel() const;
    QString folderLabel() const;
    QString clearLabel() const;

    TaviLogLevel selectedMinLevel() const { return m_selectedMinLevel; }
    void setSelectedMinLevel(TaviLogLevel level);
    int selectedLevelIndex() const { return int(m_selectedMinLevel); }
    void setSelectedLevelIndex(int index);
    CopyStatus copyStatus() const { return m_copyStatus; }

    const QList<TaviLogEntry> &entries() const { return m_entries; }
    const QList<TaviReleaseLogRecord> &releases() const { return m_releases; }
    // One map a row: id, time, level, levelLabel, category, message.
    QVariantList entryRows() const;
    // One map a row: id, version, meta, date, summary, details.
    QVariantList releaseRows() const;

    // The time of day of a log timestamp: up to eight characters after the
    // first "T", or the first eight characters when there is none.
    static QString timeOfDay(const QString &timestamp);

    // Loads the release records and the entries (each showing of the screen).
    Q_INVOKABLE void reloadAll();
    Q_INVOKABLE void reloadEntries();
    // Puts the filtered export, oldest first, on the clipboard. With nothing
    // to copy the clipboard keeps what it holds and the label says so.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void revealFolder();
    Q_INVOKABLE void clearLogs();
    Q_INVOKABLE void requestClose();

Q_SIGNALS:
    void selectedLevelChanged();
    void copyStatusChanged();
    void entriesChanged();
    void releasesChanged();
    void closeRequested();

private:
    QString text(const char *en, const char *tr) const;

    QString m_appName;
    TaviAppVersion m_version;
    TaviAppLogger &m_logger;
    QString m_paletteName;
    TaviLanguage m_language;
    QList<TaviReleaseLogRecord> m_fallbackReleases;
    bool m_hasClose;
    TaviBundle m_bundle;
    TaviFeedbackButtonModel *m_feedback;

    TaviLogLevel m_selectedMinLevel = TaviLogLevel::debug;
    QList<TaviLogEntry> m_entries;
    QList<TaviReleaseLogRecord> m_releases;
    CopyStatus m_copyStatus = CopyStatus::idle;
};
