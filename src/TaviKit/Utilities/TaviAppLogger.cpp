/*
 * Writes log entries as JSON lines to a per-application file after scrubbing secrets with a fixed
 * set of regular expressions, and mirrors each redacted message to syslog when its priority is not
 * masked. Loggers are created directly or through a process-wide registry keyed by application
 * name. File writes, rotation, reads and clearing run under m_lock. Before each write the folder
 * is created with mode 0700 if missing and the file is rotated once it reaches the size limit.
 * Reading returns the newest matching entries of the current file only.
 */
#include "TaviKit/Utilities/TaviAppLogger.h"

#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // Loops because write may store fewer bytes than asked; an interrupted call (EINTR) is
    // retried, and any other error stops with false and errno left for the caller.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

struct RedactionRule
{
    QRegularExpression expression;
    QString replacement;
};

const std::vector<RedactionRule> &redactionRules()
{
    // Compiled once on first use (a function-local static is initialised once even with concurrent
    // callers); a pattern that does not compile is left out of the list.
    static const std::vector<RedactionRule> rules = [] {
        const std::pair<const char *, const char *> sources[] = {
            // Bearer tokens: keep the word, replace the token.
            {R"((?i)(bearer\s+)[A-Za-z0-9._\-]{8,})", R"(\1[REDACTED])"},
            // OpenAI-style secret keys.
            {R"(\b(sk-[A-Za-z0-9_\-]{10,})\b)", "[REDACTED_KEY]"},
            // Google API keys.
            {R"(\b(AIza[0-9A-Za-z\-_]{16,})\b)", "[REDACTED_KEY]"},
            // key=value and key: value with a bare value.
            {R"((?i)((?:api[_-]?key|token|secret|password)\s*[=:]\s*)[^\s,;"']+)", R"(\1[REDACTED])"},
            // Quoted values, JSON included: password="…", "token": "…", secret='…'.
            // An unterminated quote hides everything up to the end of the text.
            {R"((?i)((?:api[_-]?key|token|secret|password)["']?\s*[=:]\s*)(["'])(?:\\.|(?!\2)[^\\])*(?:\2|$))",
             R"(\1\2[REDACTED]\2)"},
            // Authorization headers of every scheme (Basic, Digest, a bare token).
            {R"((?i)\b(authorization["']?\s*[=:]\s*["']?)((?:[A-Za-z]+\s+)?)[^\s,;"']+)", R"(\1\2[REDACTED])"},
        };
        std::vector<RedactionRule> compiled;
        for (const auto &[pattern, replacement] : sources) {
            QRegularExpression expression(QString::fromUtf8(pattern));
            if (expression.isValid())
                compiled.push_back({expression, QString::fromUtf8(replacement)});
        }
        return compiled;
    }();
    return rules;
}

// Creates every missing folder of `path` with mode 0700.
bool makePrivatePath(const QString &path, int *error)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    // An existing directory ends the recursion; an existing non-directory fails with ENOTDIR.
    if (::stat(encoded.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        *error = ENOTDIR;
        return false;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Parents come first: for /a/b/logs with only /a present, the call recurses to /a/b and then
    // to /a (found), creates /a/b, then /a/b/logs; slash > 0 stops at the root and at relative
    // names without a slash.
    if (slash > 0 && !makePrivatePath(path.left(slash), error))
        return false;
    // EEXIST is accepted because another thread or process may create the folder between the stat
    // and the mkdir.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        *error = errno;
        return false;
    }
    return true;
}

} // namespace

TaviAppVersion TaviAppLogger::currentVersion()
{
    return TaviAppVersion::current(TaviBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100"));
}

TaviAppLogger &TaviAppLogger::shared(const QString &appName, const VersionProvider &versionProvider)
{
    static std::mutex registryLock;
    // Never freed: a registered logger lives as long as the process.
    static auto *registry = new std::map<QString, std::unique_ptr<TaviAppLogger>>();
    std::lock_guard guard(registryLock);
    auto it = registry->find(appName);
    // The first call for a name fixes the logger: later calls get the existing one, whatever
    // versionProvider they pass. New loggers use the default folder (empty directory), 2 MiB files
    // and 5 rotated files.
    if (it == registry->end()) {
        auto logger = std::make_unique<TaviAppLogger>(appName, QString(), 2 * 1024 * 1024, 5,
                                                      versionProvider ? versionProvider : VersionProvider(&currentVersion));
        it = registry->emplace(appName, std::move(logger)).first;
    }
    return *it->second;
}

TaviAppLogger::TaviAppLogger(const QString &appName, const QString &directory, quint64 maxFileBytes,
                             int maxRotatedFiles, VersionProvider versionProvider)
    : m_appName(appName),
      m_slug(slug(appName)),
      m_logDirectory(directory.isEmpty() ? defaultDirectory(appName) : directory),
      m_maxFileBytes(maxFileBytes <= 4096 ? 4096 : maxFileBytes),
      m_maxRotatedFiles(maxRotatedFiles <= 1 ? 1 : maxRotatedFiles),
      m_versionProvider(versionProvider ? std::move(versionProvider) : VersionProvider(&currentVersion))
{
    m_currentLogFile = m_logDirectory + QLatin1Char('/') + m_slug + QStringLiteral(".log");
}

QString TaviAppLogger::slug(const QString &appName)
{
    // Lower-cased with spaces turned into hyphens: "My App" becomes "my-app"; other characters
    // stay as they are.
    QString result = appName.toLower();
    result.replace(QLatin1Char(' '), QLatin1Char('-'));
    return result;
}

QString TaviAppLogger::defaultDirectory(const QString &appName)
{
    return TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/Brimstead/") + appName
        + QStringLiteral("/logs");
}

QString TaviAppLogger::redactSecrets(const QString &text)
{
    QString result = text;
    // Rules run in list order, each on the previous rule's output.
    for (const RedactionRule &rule : redactionRules())
        result.replace(rule.expression, rule.replacement);
    return result;
}

void TaviAppLogger::debug(const QString &message, const QString &category) { log(TaviLogLevel::debug, category, message); }
void TaviAppLogger::info(const QString &message, const QString &category) { log(TaviLogLevel::info, category, message); }
void TaviAppLogger::warn(const QString &message, const QString &category) { log(TaviLogLevel::warn, category, message); }
void TaviAppLogger::error(const QString &message, const QString &category) { log(TaviLogLevel::error, category, message); }

void TaviAppLogger::log(TaviLogLevel level, const QString &category, const QString &message)
{
    try {
        // The version is asked for on every entry; a provider that throws a std::exception ends in
        // the stderr message below.
        const TaviAppVersion version = m_versionProvider();
        TaviLogEntry entry;
        entry.message = redactSecrets(message);
        entry.timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        entry.level = level;
        entry.category = category;
        entry.version = version.shortVersion;
        entry.build = version.buildNumber;

        // Mirrored before the lock is taken and before the file write, so syslog gets the message
        // even when the write later fails.
        mirrorToSystemLog(level, category, entry.message);

        std::lock_guard guard(m_lock);
        QString failure;
        if (ensureDirectoryLocked(&failure)) {
            // Rotation comes before the write, so once the old file has reached the limit, the new
            // line starts a fresh file.
            rotateIfNeededLocked();
            QByteArray line = entry.toJsonLine();
            line.append('\n');
            if (writeLocked(line, &failure))
                return;
        }
        std::fprintf(stderr, "[TaviAppLogger:%s] write failed: %s\n", qUtf8Printable(m_appName),
                     qUtf8Printable(failure));
    } catch (const std::exception &exception) {
        std::fprintf(stderr, "[TaviAppLogger:%s] write failed: %s\n", qUtf8Printable(m_appName), exception.what());
    }
}

void TaviAppLogger::mirrorToSystemLog(TaviLogLevel level, const QString &category, const QString &message) const
{
    // Only debug and info get their own priorities; warn and error both go out as LOG_ERR.
    int priority = LOG_ERR;
    if (level == TaviLogLevel::debug)
        priority = LOG_DEBUG;
    else if (level == TaviLogLevel::info)
        priority = LOG_INFO;
    // setlogmask(0) reads the mask without changing it, so priorities the process filters out are
    // skipped before formatting.
    if (!(::setlogmask(0) & LOG_MASK(priority)))
        return;
    ::syslog(LOG_USER | priority, "%s/runtime: [%s] %s", qUtf8Printable(systemLogSubsystem()),
             qUtf8Printable(category), qUtf8Printable(message));
}

bool TaviAppLogger::ensureDirectoryLocked(QString *errorText)
{
    int error = 0;
    if (makePrivatePath(m_logDirectory, &error))
        return true;
    *errorText = errnoText(error);
    return false;
}

bool TaviAppLogger::writeLocked(const QByteArray &bytes, QString *errorText)
{
    const QByteArray path = QFile::encodeName(m_currentLogFile);
    struct stat info;
    // An existing file is opened with O_APPEND, so each write lands at the file's current end.
    if (::stat(path.constData(), &info) == 0) {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) {
            *errorText = errnoText(errno);
            return false;
        }
        const bool ok = writeAll(fd, bytes);
        const int error = errno;
        ::close(fd);
        if (!ok)
            *errorText = errnoText(error);
        return ok;
    }

    // A new file appears whole: written aside (mode 0600), then renamed.
    QByteArray temporary = QFile::encodeName(m_logDirectory + QStringLiteral("/.") + m_slug + QStringLiteral(".log.XXXXXX"));
    // mkostemp replaces XXXXXX with a unique suffix and creates the file with mode 0600; the
    // leading dot keeps it hidden beside the log.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *errorText = errnoText(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.constData(), path.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        *errorText = errnoText(error);
    }
    return ok;
}

void TaviAppLogger::rotateIfNeededLocked()
{
    struct stat info;
    if (::stat(QFile::encodeName(m_currentLogFile).constData(), &info) != 0)
        return;
    // Rotates only once the file has reached m_maxFileBytes; a missing file needs nothing.
    if (quint64(info.st_size) < m_maxFileBytes)
        return;
    auto numbered = [this](int n) { return QFile::encodeName(m_currentLogFile + QLatin1Char('.') + QString::number(n)); };
    ::unlink(numbered(m_maxRotatedFiles).constData());
    for (int i = m_maxRotatedFiles - 1; i >= 1; --i)
        ::rename(numbered(i).constData(), numbered(i + 1).constData());
    ::rename(QFile::encodeName(m_currentLogFile).constData(), numbered(1).constData());
}

QList<TaviLogEntry> TaviAppLogger::recentEntries(int limit, TaviLogLevel minimumLevel) const
{
    QList<TaviLogEntry> result;
    if (limit <= 0)
        return result;
    std::lock_guard guard(m_lock);
    QFile file(m_currentLogFile);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray contents = file.readAll();
    // Decoded only to check the bytes: any invalid UTF-8 anywhere in the file gives an empty list.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(contents);
    Q_UNUSED(decoded);
    if (decoder.hasError())
        return result;
    const QList<QByteArray> lines = contents.split('\n');
    // Walks lines from the end, so the result is newest first; empty lines, lines that do not
    // parse and entries below minimumLevel are skipped.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->isEmpty())
            continue;
        const auto entry = TaviLogEntry::fromJsonLine(*it);
        if (!entry || entry->level < minimumLevel)
            continue;
        result.append(*entry);
        if (result.size() >= limit)
            break;
    }
    return result;
}

QString TaviAppLogger::exportPlainText(int limit, TaviLogLevel minimumLevel) const
{
    const QList<TaviLogEntry> entries = recentEntries(limit, minimumLevel);
    QStringList lines;
    // Reversed so the text reads oldest first, one entry per line, e.g. "[time] [label]
    // [v1.0.0#100] [category] message".
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        lines << QStringLiteral("[%1] [%2] [v%3#%4] [%5] %6")
                     .arg(it->timestamp, it->level.label(), it->version, it->build, it->category, it->message);
    }
    return lines.join(QLatin1Char('\n'));
}

void TaviAppLogger::clear()
{
    std::lock_guard guard(m_lock);
    ::unlink(QFile::encodeName(m_currentLogFile).constData());
    // Removes log.1 to log.N for the current limit; files numbered above it stay.
    for (int i = 1; i <= m_maxRotatedFiles; ++i)
        ::unlink(QFile::encodeName(m_currentLogFile + QLatin1Char('.') + QString::number(i)).constData());
}

bool TaviAppLogger::ensureLogDirectory() const
{
    int ignored = 0;
    // Same folder creation as the write path, but without the lock and with the error dropped;
    // only success is reported.
    return makePrivatePath(m_logDirectory, &ignored);
}
