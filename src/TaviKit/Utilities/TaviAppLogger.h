#pragma once

#include "TaviKit/Utilities/TaviAppVersion.h"
#include "TaviKit/Utilities/TaviLogEntry.h"
#include "TaviKit/Utilities/TaviLogLevel.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>

// One application's log: JSON lines in
//   $XDG_DATA_HOME/Brimstead/<app name>/logs/<slug>.log
// rotated by size into <slug>.log.1 ... <slug>.log.N (".1" newest), every
// message redacted before it is stored, every entry mirrored to syslog.
// Any thread may log. Logging never throws: a failed write is reported on
// standard error and the program carries on.
class TaviAppLogger
{
public:
    // Gives the version and build stamped on every entry; called once per entry.
    using VersionProvider = std::function<TaviAppVersion()>;

    // The running program's version and build ("1.0.0" and "100" when unknown).
    static TaviAppVersion currentVersion();

    // The logger registered for this exact name (case matters), created on first
    // use with the default directory, 2 MiB files and five numbered files. A
    // provider passed once the logger exists is ignored.
    static TaviAppLogger &shared(const QString &appName, const VersionProvider &versionProvider = {});

    // A logger outside the registry. An empty directory means the default one.
    // maxFileBytes is at least 4096, maxRotatedFiles at least 1.
    TaviAppLogger(const QString &appName, const QString &directory, quint64 maxFileBytes,
                  int maxRotatedFiles, VersionProvider versionProvider);
    TaviAppLogger(const TaviAppLogger &) = delete;
    TaviAppLogger &operator=(const TaviAppLogger &) = delete;

    const QString &appName() const { return m_appName; }
    const QString &logDirectory() const { return m_logDirectory; }
    QString currentLogFile() const { return m_currentLogFile; }
    quint64 maxFileBytes() const { return m_maxFileBytes; }
    int maxRotatedFiles() const { return m_maxRotatedFiles; }
    // "com.brimstead." + slug: the tag of the syslog mirror.
    QString systemLogSubsystem() const { return QStringLiteral("com.brimstead.") + m_slug; }

    void log(TaviLogLevel level, const QString &category, const QString &message);
    void debug(const QString &message, const QString &category = QStringLiteral("general"));
    void info(const QString &message, const QString &category = QStringLiteral("general"));
    void warn(const QString &message, const QString &category = QStringLiteral("general"));
    void error(const QString &message, const QString &category = QStringLiteral("general"));

    // Entries of the current file, newest first, at most `limit` (none for a
    // limit of zero or less); undecodable lines are skipped.
    QList<TaviLogEntry> recentEntries(int limit, TaviLogLevel minimumLevel = TaviLogLevel::debug) const;
    // The same entries oldest first, one "[time] [LEVEL] [vX#B] [category] message" line each.
    QString exportPlainText(int limit, TaviLogLevel minimumLevel = TaviLogLevel::debug) const;
    // Deletes the current and the numbered files.
    void clear();
    // Creates the log folder (and missing parents, mode 0700); true when it exists afterwards.
    bool ensureLogDirectory() const;

    // Replaces bearer tokens, API keys and secret-looking values.
    static QString redactSecrets(const QString &text);
    // The file-name form of an application name: lower-cased, spaces as "-".
    static QString slug(const QString &appName);
    static QString defaultDirectory(const QString &appName);

private:
    void rotateIfNeededLocked();
    bool ensureDirectoryLocked(QString *errorText);
    bool writeLocked(const QByteArray &bytes, QString *errorText);
    void mirrorToSystemLog(TaviLogLevel level, const QString &category, const QString &message) const;

    QString m_appName;
    QString m_slug;
    QString m_logDirectory;
    QString m_currentLogFile;
    quint64 m_maxFileBytes;
    int m_maxRotatedFiles;
    VersionProvider m_versionProvider;
    mutable std::mutex m_lock;
};
