/*
 * Holds the state and texts of one showing of the version and logs screen. Static texts go through
 * text(), which picks the English or Turkish string by the language fixed at construction.
 * reloadAll() fills both the release list and the log entries. Changing the level filter or
 * clearing the logs refreshes only the entries. copy() exports with the same filter and records
 * its outcome in the Copy label. entryRows() and releaseRows() flatten the stored lists into maps
 * that QML can read.
 */
#include "TaviKit/Design/Badge/TaviVersionLogsViewModel.h"

#include "TaviKit/Design/Badge/TaviAppLoggerReveal.h"
#include "TaviKit/Design/Emblems/TaviAppIdentity.h"
#include "TaviKit/Localization/TaviGraphemes.h"
#include "TaviKit/Utilities/TaviReleaseLogReader.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeText.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>

// Nothing is loaded here; the lists stay empty until reloadAll(). The feedback pill is a child of
// this object, so it is deleted with it. Release records are read from the main bundle unless
// setReleaseBundle() is called before reloadAll().
TaviVersionLogsViewModel::TaviVersionLogsViewModel(const QString &appName, const TaviAppVersion &version,
                                                   TaviAppLogger &logger, const QString &paletteName,
                                                   TaviLanguage language,
                                                   const QList<TaviReleaseLogRecord> &fallbackReleases,
                                                   bool hasClose, QObject *parent)
    : QObject(parent)
    , m_appName(appName)
    , m_version(version)
    , m_logger(logger)
    , m_paletteName(paletteName)
    , m_language(language)
    , m_fallbackReleases(fallbackReleases)
    , m_hasClose(hasClose)
    , m_bundle(TaviBundle::main())
    , m_feedback(new TaviFeedbackButtonModel(appName, version, TaviFeedbackKind::feature, language,
                                             TaviFeedbackButtonModel::LabeledPill, this))
{
}

QString TaviVersionLogsViewModel::emblemApp() const
{
    // An app name that resolves to no identity gives an empty string, which the header treats as
    // the running program's own mark.
    const std::optional<TaviAppIdentity> identity = TaviAppIdentity::resolve(m_appName);
    return identity ? identity->rawValue() : QString();
}

QString TaviVersionLogsViewModel::text(const char *en, const char *tr) const
{
    // The literals are decoded as UTF-8 because the Turkish strings hold non-ASCII letters.
    return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), m_language);
}

QString TaviVersionLogsViewModel::title() const
{
    // For example, an app named "Notes" in English gives "Notes · Version & Logs".
    return m_appName + QStringLiteral(" · ") + text("Version & Logs", "Sürüm & Loglar");
}

QString TaviVersionLogsViewModel::versionCardTitle() const
{
    return text("Version & Release Info", "Sürüm Bilgileri");
}

QString TaviVersionLogsViewModel::versionCardDescription() const
{
    return text("Application version details, full release changelog from initial release to latest, and runtime logs.",
                "Uygulama sürüm bilgileri, ilk sürümden son sürüme kadar tüm değişiklik geçmişi ve çalışma logları.");
}

QString TaviVersionLogsViewModel::badgeText() const
{
    // Unlike the badge, this always includes the build.
    return TaviVersionBadgeText::label(m_version, true);
}

QString TaviVersionLogsViewModel::versionChipTitle() const
{
    return text("Version", "Sürüm") + QStringLiteral(":");
}

QString TaviVersionLogsViewModel::versionChipValue() const
{
    return QStringLiteral("v") + m_version.shortVersion;
}

QString TaviVersionLogsViewModel::buildChipTitle() const
{
    // The same in every language.
    return QStringLiteral("Build:");
}

QString TaviVersionLogsViewModel::buildChipValue() const
{
    return QStringLiteral("#") + m_version.buildNumber;
}

QString TaviVersionLogsViewModel::logFileName() const
{
    // Only the file name is kept; the log directory is dropped.
    return QFileInfo(m_logger.currentLogFile()).fileName();
}

QString TaviVersionLogsViewModel::releaseCardTitle() const
{
    return text("Release History (CHANGELOG)", "Sürüm Geçmişi (Değişiklik Logu)");
}

QString TaviVersionLogsViewModel::releasesEmptyText() const
{
    return text("No release log records found for this build.", "Bu derleme için sürüm geçmişi kaydı bulunamadı.");
}

QString TaviVersionLogsViewModel::logsCardTitle() const
{
    return text("Rotating Runtime Logs", "Uygulama Çalışma Logları");
}

QString TaviVersionLogsViewModel::logsEmptyText() const
{
    return text("No runtime log entries match the filter yet.", "Filtreye uyan çalışma logu henüz yok.");
}

QStringList TaviVersionLogsViewModel::levelSegments() const
{
    // Only the first segment is translated; the level names stay the same in both languages.
    return {text("All", "Tümü"), QStringLiteral("INFO+"), QStringLiteral("WARN+"), QStringLiteral("ERROR")};
}

QString TaviVersionLogsViewModel::refreshTooltip() const
{
    return text("Refresh logs", "Logları yenile");
}

QString TaviVersionLogsViewModel::closeLabel() const
{
    return text("Close", "Kapat");
}

QString TaviVersionLogsViewModel::copyLabel() const
{
    // The label follows the outcome of the last copy(). The idle case falls through to the plain
    // "Copy".
    switch (m_copyStatus) {
    case CopyStatus::copied:
        return text("Copied", "Kopyalandı");
    case CopyStatus::nothingToCopy:
        return text("Nothing to copy", "Kopyalanacak log yok");
    case CopyStatus::idle:
        break;
    }
    return text("Copy", "Kopyala");
}

QString TaviVersionLogsViewModel::folderLabel() const
{
    return text("Folder", "Klasör");
}

QString TaviVersionLogsViewModel::clearLabel() const
{
    return text("Clear", "Temizle");
}

void TaviVersionLogsViewModel::setSelectedMinLevel(TaviLogLevel level)
{
    // The signal fires only on a real change. The entries are reloaded either way, so picking the
    // current level again acts as a refresh.
    if (m_selectedMinLevel != level) {
        m_selectedMinLevel = level;
        Q_EMIT selectedLevelChanged();
    }
    reloadEntries();
}

void TaviVersionLogsViewModel::setSelectedLevelIndex(int index)
{
    // An index outside allCases() is ignored, and the filter and entries stay as they were.
    const QList<TaviLogLevel> levels = TaviLogLevel::allCases();
    if (index >= 0 && index < levels.size())
        setSelectedMinLevel(levels.at(index));
}

QString TaviVersionLogsViewModel::timeOfDay(const QString &timestamp)
{
    // For example, "…T14:03:27.512Z" gives "14:03:27", and "14:03:27.5" with no T gives
    // "14:03:27". The cut counts graphemes rather than UTF-16 units.
    const qsizetype t = timestamp.indexOf(QLatin1Char('T'));
    if (t < 0)
        return TaviGraphemes::left(timestamp, 8);
    return TaviGraphemes::left(timestamp.mid(t + 1), 8);
}

QVariantList TaviVersionLogsViewModel::entryRows() const
{
    QVariantList rows;
    rows.reserve(m_entries.size());
    for (const TaviLogEntry &entry : m_entries) {
        // The category is shown in brackets, so "net" becomes "[net]". The level is sent both as
        // its raw value and as its label.
        rows.append(QVariantMap{
            {QStringLiteral("id"), entry.id},
            {QStringLiteral("time"), timeOfDay(entry.timestamp)},
            {QStringLiteral("level"), entry.level.toRaw()},
            {QStringLiteral("levelLabel"), entry.level.label()},
            {QStringLiteral("category"), QStringLiteral("[") + entry.category + QStringLiteral("]")},
            {QStringLiteral("message"), entry.message},
        });
    }
    return rows;
}

QVariantList TaviVersionLogsViewModel::releaseRows() const
{
    QVariantList rows;
    rows.reserve(m_releases.size());
    for (const TaviReleaseLogRecord &record : m_releases) {
        // "meta" reads, for example, "Build 42 · minor/Added"; the word "Build" is not translated.
        rows.append(QVariantMap{
            {QStringLiteral("id"), record.id()},
            {QStringLiteral("version"), QStringLiteral("v") + record.toVersion},
            {QStringLiteral("meta"), QStringLiteral("Build ") + QString::number(record.toBuild) + QStringLiteral(" · ")
                                         + record.bumpKind + QStringLiteral("/") + record.section},
            {QStringLiteral("date"), record.shortDate()},
            {QStringLiteral("summary"), record.localizedSummary(m_language)},
            {QStringLiteral("details"), record.localizedDetails(m_language)},
        });
    }
    return rows;
}

void TaviVersionLogsViewModel::reloadAll()
{
    QList<TaviReleaseLogRecord> records = TaviReleaseLogReader::loadBundled(m_appName, m_bundle);
    // The fallback list is used only when the bundle yields no record at all; the two lists are
    // never merged.
    m_releases = records.isEmpty() ? m_fallbackReleases : records;
    Q_EMIT releasesChanged();
    reloadEntries();
}

void TaviVersionLogsViewModel::reloadEntries()
{
    // Takes at most displayLimit (120) entries at or above the selected level.
    m_entries = m_logger.recentEntries(displayLimit, m_selectedMinLevel);
    Q_EMIT entriesChanged();
}

void TaviVersionLogsViewModel::copy()
{
    // The export limit (250) is above the display limit, so the clipboard can hold more lines than
    // the list shows.
    const QString exported = m_logger.exportPlainText(exportLimit, m_selectedMinLevel);
    CopyStatus status = CopyStatus::nothingToCopy;
    if (!exported.isEmpty()) {
        // Without a QGuiApplication there is no clipboard, and the status stays nothingToCopy even
        // though the export had text.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QClipboard *clipboard = app->clipboard();
            clipboard->clear();
            clipboard->setText(exported);
            status = CopyStatus::copied;
        }
    }
    // A second successful copy keeps the status at copied and emits nothing new.
    if (m_copyStatus != status) {
        m_copyStatus = status;
        Q_EMIT copyStatusChanged();
    }
}

void TaviVersionLogsViewModel::revealFolder()
{
    TaviAppLoggerReveal::revealInFinder(m_logger);
}

void TaviVersionLogsViewModel::clearLogs()
{
    // The entries are reloaded so the list shows the cleared log at once.
    m_logger.clear();
    reloadEntries();
}

void TaviVersionLogsViewModel::requestClose()
{
    // Only asks the host to close the sheet; this object does not close it.
    Q_EMIT closeRequested();
}
