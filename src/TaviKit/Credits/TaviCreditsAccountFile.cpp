#include "TaviKit/Credits/TaviCreditsAccountFile.h"

#include "TaviKit/Platform/TaviOwnFile.h"
#include "TaviKit/Platform/TaviSuiteFileIO.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcAccountFile, "tavi.credits.accountfile")

constexpr mode_t privateFileMode = 0600;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Logs that `what` failed for `path`, with the reason errno gives right now.
void logFailure(const char *what, const QString &path)
{
    const int error = errno;
    qCWarning(lcAccountFile).noquote() << what << path << "-" << QString::fromLocal8Bit(std::strerror(error));
}

// Writes `bytes` to a new file at `path` (which must not exist), mode 0600, flushed to disk.
bool writeNewPrivateFile(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          privateFileMode);
    if (fd < 0) {
        logFailure("cannot create", path);
        return false;
    }
    // The umask may have taken bits away; no other bit is ever added, so a failure here leaves
    // the file no less private.
    if (::fchmod(fd, privateFileMode) != 0)
        logFailure("cannot set the permissions of", path);
    bool ok = true;
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            logFailure("cannot write", path);
            ok = false;
            break;
        }
        written += n;
    }
    if (ok && ::fsync(fd) != 0) {
        logFailure("cannot flush", path);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        logFailure("cannot close", path);
        ok = false;
    }
    return ok;
}

// Writes `bytes` beside `target` and renames the result onto it.
bool replacePrivately(const QString &target, const QByteArray &bytes)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QString temporary = folder + QStringLiteral("/.account.")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".tmp");
    if (!writeNewPrivateFile(temporary, bytes)) {
        ::unlink(nativePath(temporary).constData());
        return false;
    }
    if (::rename(nativePath(temporary).constData(), nativePath(target).constData()) != 0) {
        logFailure("cannot replace", target);
        ::unlink(nativePath(temporary).constData());
        return false;
    }
    // Make the rename itself durable.
    const int folderFd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

} // namespace

namespace TaviCreditsAccountFile {

std::optional<QMap<QString, QString>> read(const QString &path)
{
    const std::optional<QByteArray> bytes = TaviSuiteFileIO::readAll(path);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

std::optional<QMap<QString, QString>> decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QMap<QString, QString> members;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        members.insert(it.key(), it.value().toString());
    }
    return members;
}

QByteArray encode(const QMap<QString, QString> &members)
{
    if (members.isEmpty())
        return QByteArrayLiteral("{\n\n}");
    // "/" never comes out of an escape sequence, so every one left is a literal slash.
    const auto quoted = [](const QString &text) { return TaviJsonObjectWriter::quoted(text).replace("/", "\\/"); };
    QByteArray text = "{\n";
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        text += "  " + quoted(it.key()) + " : " + quoted(it.value());
        text += std::next(it) == members.constEnd() ? "\n" : ",\n";
    }
    text += '}';
    return text;
}

bool writePrivately(const QString &path, const QMap<QString, QString> &members)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!TaviSuiteFileIO::ensurePrivateDirectory(folder)) {
        qCWarning(lcAccountFile).noquote() << "cannot create the folder" << folder;
        return false;
    }
    // Set through the folder itself, or the one the user's own link leads to (TaviOwnFile's
    // private folder rule).
    if (const std::optional<TaviOwnFile::FolderRefusal> problem = TaviOwnFile::makeFolderPrivate(folder)) {
        qCWarning(lcAccountFile).noquote() << "not writing into" << folder + QLatin1Char(':') << problem->reason;
        return false;
    }

    // Another tool's file in a form this one cannot keep: saved aside before it is replaced.
    const QFileInfo existing(path);
    if (existing.exists() && existing.isFile() && !read(path)) {
        const std::optional<QByteArray> previous = TaviSuiteFileIO::readAll(path);
        if (!previous || !replacePrivately(path + QStringLiteral(".bak"), *previous)) {
            qCWarning(lcAccountFile).noquote() << "cannot keep a copy of" << path << "- leaving it as it is";
            return false;
        }
    }
    return replacePrivately(path, encode(members));
}

} // namespace TaviCreditsAccountFile
